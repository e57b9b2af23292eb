#pragma once

#include <Lodestar/LodestarExport.h>

#include <Chartfix/TError.h>
#include <Chartfix/TInstalledPackage.h>

#include <QMetaType>

// The engine's types that travel through the adapter's queued signals and slots.
Q_DECLARE_METATYPE(NChartfix::TError)
Q_DECLARE_METATYPE(NChartfix::TInstalledPackageSelection)

namespace LodestarMetaTypes {

// Registers them under the names the signals and slots use ("NChartfix::TError",
// "NChartfix::TInstalledPackageSelection", "QSharedPointer<InstalledPackageWithState>"), so that
// connections across threads can copy them. Safe to call more than once.
LODESTAR_API void Register();

} // namespace LodestarMetaTypes
