/*
 * Answers for the engine and the full-map manager from values a test sets, and writes requests
 * down as short texts in call order. The engine fake has plain fields and no lock. The manager
 * fake guards its call list and the values behind its getters with one mutex, because requests may
 * arrive on another thread than the one the test reads from.
 */
#include "SupervisorFakes.h"

namespace {

QString Region(const NChartfix::TInstalledPackage& aPackage)
{
    return QString::number(aPackage.regionId);
}

} // namespace

void FakeStickEngine::CreateModule(const QString& aStickPath, const QString& aUpdateSourceUri,
                                   const QString& aCaBundlePath, NChartfix::TPreferredUpdateType aUpdateType)
{
    // The text holds just the path and the type as a number; the other two arguments go into
    // fields, where a later call overwrites them.
    calls << QStringLiteral("CreateModule %1 %2").arg(aStickPath).arg(static_cast<int>(aUpdateType));
    updateSourceUri = aUpdateSourceUri;
    caBundlePath = aCaBundlePath;
}

bool FakeStickEngine::ParseGeneralJson()
{
    calls << "ParseGeneralJson";
    return parseGeneralJson;
}

void FakeStickEngine::UpdateMap(const NChartfix::TInstalledPackage& aPackage)
{
    calls << "UpdateMap " + Region(aPackage);
}

void FakeStickEngine::DeleteMap(const NChartfix::TInstalledPackage& aPackage, bool aDeleteFetched)
{
    // The flag prints as 1 or 0: region 3 with fetched data deleted gives "DeleteMap 3 1".
    calls << QStringLiteral("DeleteMap %1 %2").arg(Region(aPackage)).arg(aDeleteFetched);
}

void FakeStickEngine::RestoreMap(const NChartfix::TInstalledPackage& aPackage)
{
    calls << "RestoreMap " + Region(aPackage);
}

bool FakeStickEngine::CancelUpdate(const NChartfix::TInstalledPackage& aPackage)
{
    // Recorded before answering, so a refused cancel is in the list too.
    calls << "CancelUpdate " + Region(aPackage);
    return cancelAnswer;
}

void FakeStickEngine::SetDownloading(bool aDownloading)
{
    // Setting the same value again emits nothing, and the field changes before the signal so that
    // a directly connected slot reads the new value.
    if (downloading == aDownloading)
        return;
    downloading = aDownloading;
    emit DownloadStatusChanged();
}

void FakeStickEngine::ResetPackages()
{
    calls << "ResetPackages";
    packages.clear();
}

StickEngine::PackagePtr FakeStickEngine::add(const NChartfix::TInstalledPackage& aRecord)
{
    packages.push_back(PackagePtr::create(aRecord));
    // Shares the package with the list, so a test can change its state after adding it.
    return packages.back();
}

void FakeStickEngine::FinalizeFileTree(NChartfix::TError aError,
                                       NChartfix::TInstalledPackageSelection aSelection, QString aStickPath,
                                       bool aTrimCatalog)
{
    calls << QStringLiteral("FinalizeFileTree %1").arg(static_cast<int>(aError));
    finalizations.push_back({aError, std::move(aSelection), aStickPath, aTrimCatalog});
}

NWholechart::MapInfoMap FakeFullMapManager::GetMaps() const
{
    std::lock_guard<std::mutex> lock(iMutex);
    return iMaps;
}

QString FakeFullMapManager::GetReleaseCycle() const
{
    std::lock_guard<std::mutex> lock(iMutex);
    return iReleaseCycle;
}

bool FakeFullMapManager::IsFullMapOnly() const
{
    std::lock_guard<std::mutex> lock(iMutex);
    return iFullMapOnly;
}

QString FakeFullMapManager::GetLatestApplicationVersion() const
{
    std::lock_guard<std::mutex> lock(iMutex);
    return iLatestVersion;
}

void FakeFullMapManager::setMap(const QString& aId, const QString& aVersion, bool aMandatory)
{
    NWholechart::MapInfo map(NWholechart::MapInfo::MapAvailable);
    map.packageId = aId;
    map.version = aVersion;
    map.mandatory = aMandatory;
    std::lock_guard<std::mutex> lock(iMutex);
    iMaps.insert(aId, map);
}

void FakeFullMapManager::set(bool aFullMapOnly, const QString& aReleaseCycle, const QString& aLatestVersion)
{
    // One lock covers the three values, but each getter locks by itself, so two getter calls may
    // straddle a change. Leaving out the last argument clears the latest version.
    std::lock_guard<std::mutex> lock(iMutex);
    iFullMapOnly = aFullMapOnly;
    iReleaseCycle = aReleaseCycle;
    iLatestVersion = aLatestVersion;
}

QStringList FakeFullMapManager::calls() const
{
    std::lock_guard<std::mutex> lock(iMutex);
    return iCalls;
}

void FakeFullMapManager::clearCalls()
{
    std::lock_guard<std::mutex> lock(iMutex);
    iCalls.clear();
}

void FakeFullMapManager::OnUpdateCheck(const QString& identifier, const QString& currentVersion)
{
    record(QStringLiteral("OnUpdateCheck %1 %2").arg(identifier, currentVersion));
}

void FakeFullMapManager::OnSendReportMapSpace(qint64 mapSpace)
{
    record(QStringLiteral("OnSendReportMapSpace %1").arg(mapSpace));
}

void FakeFullMapManager::OnLocaleChanged(const QString& locale)
{
    // Stored ahead of the text: whoever sees the call in calls() also finds the thread set.
    iLocaleThread = QThread::currentThread();
    record("OnLocaleChanged " + locale);
}

void FakeFullMapManager::OnUpdateInstallationPackagePrefix(const QString& stickRoot)
{
    record("OnUpdateInstallationPackagePrefix " + stickRoot);
}

void FakeFullMapManager::record(const QString& aCall)
{
    // The mutex is not recursive, so a caller must not already hold it.
    std::lock_guard<std::mutex> lock(iMutex);
    iCalls << aCall;
}
