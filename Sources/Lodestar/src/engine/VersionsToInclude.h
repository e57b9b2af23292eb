#pragma once

#include <Chartfix/TVersionsToInclude.h>

#include <QString>

namespace LodestarEngine {

// Which filtering strategy the stick's catalog requests use: the second one when the first
// content metadata file ("*.xml", by name ignoring case) of the metadata folder starts with the
// head-unit family "ZEPH21" before its first "_"; the first one otherwise (no such file included).
NChartfix::TVersionsToInclude VersionsToIncludeFor(const QString& aMetaDataRoot);

} // namespace LodestarEngine
