#pragma once

#include <QString>

namespace NWholechart {

// The head-unit generations: product index 0 is the first ("ZEPH"), 1 the second ("ZEPH21").
class ProductNames
{
public:
    static constexpr const char* kFirstGeneration = "ZEPH";
    static constexpr const char* kSecondGeneration = "ZEPH21";

    // The product name of an index; empty for any other index.
    static QString Of(int productIndex);
};

} // namespace NWholechart
