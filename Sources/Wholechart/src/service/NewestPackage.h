#pragma once

#include <Wholechart/MapInfo.h>

#include <QString>

namespace NWholechart {

// Which of the service's packages is offered: the one whose version, read as a date "yyyy.MM",
// is the latest; among equal dates the greatest id. A version that does not read never wins.
class NewestPackage
{
public:
    // The chosen id; empty when no version reads as a date.
    static QString Of(const MapInfoMap& packages);
};

} // namespace NWholechart
