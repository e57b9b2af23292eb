/*
 * Registers these types by name with Qt's meta-object system, which queued signal connections need
 * in order to copy such arguments into an event.
 */
#include <Lodestar/LodestarMetaTypes.h>

#include <Lodestar/InstalledPackageWithState.h>

#include <QSharedPointer>

namespace LodestarMetaTypes {

void Register()
{
    qRegisterMetaType<NChartfix::TError>("NChartfix::TError");
    qRegisterMetaType<NChartfix::TInstalledPackageSelection>("NChartfix::TInstalledPackageSelection");
    qRegisterMetaType<QSharedPointer<InstalledPackageWithState>>("QSharedPointer<InstalledPackageWithState>");
}

} // namespace LodestarMetaTypes
