#pragma once

#include <Chartfix/TInstalledPackage.h>
#include <Chartfix/TUpdatePackage.h>

#include <QString>

#include <string>

namespace LodestarPackages {

// Every field equal.
bool SameRecord(const NChartfix::TUpdatePackage& aFirst, const NChartfix::TUpdatePackage& aSecond);
// Every field but the action equal, the candidates element by element.
bool SameRecordIgnoringAction(const NChartfix::TInstalledPackage& aFirst,
                              const NChartfix::TInstalledPackage& aSecond);
// The engine's UTF-8 text; a null QString for an empty one.
QString FromUtf8(const std::string& aText);

} // namespace LodestarPackages
