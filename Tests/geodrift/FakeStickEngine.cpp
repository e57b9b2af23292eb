/*
 * Replaces the engine with a call log and preset answers: the operations append a text to calls
 * and leave the test's fields to decide what is returned. Requests such as UpdateMap do not touch
 * the packages; only add() and ResetPackages() change that list here.
 */
#include "FakeStickEngine.h"

namespace {

// Recorded texts tell packages apart by region id alone.
QString Region(const NChartfix::TInstalledPackage& aPackage)
{
    return QString::number(aPackage.regionId);
}

} // namespace

void FakeStickEngine::CreateModule(const QString& aStickPath, const QString& aUpdateSourceUri,
                                   const QString& aCaBundlePath, NChartfix::TPreferredUpdateType aUpdateType)
{
    // The text holds only the path and the update type's number; the other two arguments go to
    // fields that keep the last call's values.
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
    // The flag is written as a number: region 3 with fetched data deleted gives "DeleteMap 3 1".
    calls << QStringLiteral("DeleteMap %1 %2").arg(Region(aPackage)).arg(aDeleteFetched);
}

void FakeStickEngine::RestoreMap(const NChartfix::TInstalledPackage& aPackage)
{
    calls << "RestoreMap " + Region(aPackage);
}

bool FakeStickEngine::CancelUpdate(const NChartfix::TInstalledPackage& aPackage)
{
    calls << "CancelUpdate " + Region(aPackage);
    return cancelAnswer;
}

void FakeStickEngine::SetDownloading(bool aDownloading)
{
    // Setting the same value again emits nothing, and the field changes before the signal, so a
    // handler reads the new state.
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
    return packages.back();
}

void FakeStickEngine::FinalizeFileTree(NChartfix::TError aError,
                                       NChartfix::TInstalledPackageSelection aSelection, QString aStickPath,
                                       bool aTrimCatalog)
{
    // Only the error's number is in the text; the full arguments are in finalizations, in the same
    // order.
    calls << QStringLiteral("FinalizeFileTree %1").arg(static_cast<int>(aError));
    finalizations.push_back({aError, std::move(aSelection), aStickPath, aTrimCatalog});
}
