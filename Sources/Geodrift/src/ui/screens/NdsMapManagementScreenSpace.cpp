// The map management screen's free-space bars and notification banner.
#include "ui/screens/NdsMapManagementScreen.h"

#include "supervisor/ScreenSupervisor.h"
#include "ui/screens/MapScreenConstants.h"

#include <Logger/Logger.h>

#include <QTimer>

void NdsMapManagementScreen::ShowNotificationBanner() {}

void NdsMapManagementScreen::OnDownloadStatusChanged()
{
    ShowNotificationBanner();
}

void NdsMapManagementScreen::OnUpdateMemoryDriveFreeSpace()
{
    if (!iStewardManager)
        return;
    const StickStorage storage = iStewardManager->GetUsbStorageInfo();
    Logger::LogAllowed(tag("OnUpdateMemoryDriveFreeSpace"),
                       QStringLiteral("device location: %1").arg(storage.rootPath), true, Logger::ELogDetail,
                       0);
}

void NdsMapManagementScreen::UpdateNavigationDeviceFreeSpace()
{
    const QString updateTag = tag("UpdateNavigationDeviceFreeSpace");
    Logger::LogAllowed(updateTag, QStringLiteral("Dynamic Update of HeadUnit Free space"), true,
                       Logger::ELogDetail, 0);
    if (!iStewardManager)
        return;
    const qint64 used = iStewardManager->GetProjectedUsedMapSpace();
    const qint64 free = iStewardManager->GetProjectedFreeMapSpace();
    Logger::LogAllowed(updateTag, QStringLiteral("HeadUnit free space: %1").arg(free), true,
                       Logger::ELogDetail, 0);
    Logger::LogAllowed(updateTag, QStringLiteral("HeadUnit used space: %1").arg(used), true,
                       Logger::ELogDetail, 0);
}

void NdsMapManagementScreen::RefreshFreeSpaceBars()
{
    QTimer::singleShot(MapScreen::kStickBarDelayMs, Qt::PreciseTimer, this,
                       &NdsMapManagementScreen::OnUpdateMemoryDriveFreeSpace);
    UpdateNavigationDeviceFreeSpace();
}

int NdsMapManagementScreen::UsedSpaceProgress(quint64, quint64, quint64, quint64)
{
    return 0;
}

QString NdsMapManagementScreen::freeSpaceText(const QString&, qint64, qint64)
{
    return QString();
}
