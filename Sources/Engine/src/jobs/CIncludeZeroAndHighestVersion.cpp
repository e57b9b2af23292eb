/*
 * Measures what it would cost to bring a product or a region from one version to another and picks
 * the kind of update to offer. A product is measured once; a region may be measured twice, by the
 * given client and by one that forces partial updates, before the base class compares the two.
 * Exceptions of the updater end here: they are logged and turn into an empty or dropped
 * measurement. The result travels in the caller's TUpdateInfoChoice, which counts only when the
 * call returns true.
 */
#include "CIncludeZeroAndHighestVersion.h"

#include "common/LogValues.h"

#include <Chartfix/ChartfixLog.h>

#include <exception>

namespace NChartfix {

using NLogValues::Low32;
using NLogValues::Text;

namespace {

void LogRegionInfo(const char* aWhich, int aRegionId, int32_t aFromVersionId, int32_t aToVersionId,
                   const Veltor::Nds::Update::UpdateInfo& aInfo)
{
    ChartfixLog::LogInfo(ChartfixLog::CreateLogMsg(
        "%s: regionId: %d, fromVersion %d, toVersion: %d, fetched: %s, dataSize: %u, partial: %s, "
        "fetchedSize: %u, op: %u",
        aWhich, aRegionId, aFromVersionId, aToVersionId, Text(aInfo.isFetched()), Low32(aInfo.getDataSize()),
        Text(aInfo.isPartial()), Low32(aInfo.getFetchedDataSize()), Low32(aInfo.getNumOperations())));
}

} // namespace

// aProduct takes precedence: when both pointers are set the region is not looked at, and with
// neither the answer is false. A true result needs a non-empty measurement in both branches, so
// callers need not test the update info for emptiness themselves.
bool CIncludeZeroAndHighestVersion::GetUpdateInfo(IUpdateClient& aClient, const ProductInfo* aProduct,
                                                  const UpdateRegionInfo* aRegion,
                                                  const VersionInfo& aFromVersion,
                                                  const VersionInfo& aToVersion, TUpdateInfoChoice& aChoice,
                                                  const CGeneralFileParser& aGeneralFile)
{
    // Cleared first, so a choice object reused from an earlier transition cannot pass the isEmpty
    // test with old data after the updater has thrown.
    aChoice = TUpdateInfoChoice();
    const int32_t from = aFromVersion.getId();
    const int32_t to = aToVersion.getId();
    if (aProduct) {
        try {
            aClient.getUpdateInfo(aProduct->getProduct(), from, to, aChoice.updateInfo);
            ChartfixLog::LogInfo(ChartfixLog::CreateLogMsg(
                "GetUpdateInfo: productId: %d, fromVersion: %d, toVersion: %d, fetched: %s, dataSize: %u",
                aProduct->getProduct().getProductId(), from, to, Text(aChoice.updateInfo.isFetched()),
                Low32(aChoice.updateInfo.getDataSize())));
        } catch (const std::exception& exception) {
            ChartfixLog::LogError(
                std::string(
                    "ZELKO error: FilteringStrategy::GetUpdateInfo (product) threw an unknown exception: ") +
                exception.what());
        } catch (...) {
            ChartfixLog::LogError(
                "ZELKO error: FilteringStrategy::GetUpdateInfo (product) threw an unknown exception.");
        }
        // A transition the updater could not measure is not offered: it would look free of cost.
        return !aChoice.updateInfo.isEmpty();
    }
    if (!aRegion) {
        ChartfixLog::LogInfo("GetUpdateInfo: Error: No product info and no region info");
        return false;
    }
    // The emptiness test is needed on top because GetRegionUpdateInfo also returns true when its
    // incremental measurement failed and left a default update info.
    return GetRegionUpdateInfo(aClient, *aRegion, from, to, aChoice, aGeneralFile) &&
           !aChoice.updateInfo.isEmpty();
}

// Worked cases: with no preference and versions 3 to 5 both kinds are measured and compared; with
// 3 to 0 only the incremental one is measured. A partial preference skips the incremental
// measurement, an incremental preference the partial one.
bool CIncludeZeroAndHighestVersion::GetRegionUpdateInfo(IUpdateClient& aClient,
                                                        const UpdateRegionInfo& aRegion,
                                                        int32_t aFromVersionId, int32_t aToVersionId,
                                                        TUpdateInfoChoice& aChoice,
                                                        const CGeneralFileParser& aGeneralFile)
{
    const TPreferredUpdateType preferred = GetPreferredUpdateType();
    ChartfixLog::LogInfo("GetUpdateInfo: Getting incremental update info from region info");
    TUpdateInfoChoice incremental;
    if (preferred == EPreferredUpdateTypeNone || preferred == EPreferredUpdateTypeIncremental)
        MeasureIncremental(aClient, aRegion, aFromVersionId, aToVersionId, incremental);

    ChartfixLog::LogInfo("GetUpdateInfo: Getting partial update info from region info");
    TUpdateInfoChoice partial;
    // Set before the measurement, so the flag travels with the partial candidate when that one is
    // copied into aChoice.
    partial.forcePartial = true;
    if (preferred == EPreferredUpdateTypePartial ||
        (preferred == EPreferredUpdateTypeNone && aToVersionId != 0)) {
        // When the partial measurement fails, the incremental one stands in without a comparison.
        // Under a partial preference that one was not measured, so the caller gets a default
        // choice and its isEmpty test turns the transition down.
        if (!MeasurePartial(aClient, aRegion, aFromVersionId, aToVersionId, partial)) {
            aChoice = incremental;
            return true;
        }
    }
    aChoice = preferred == EPreferredUpdateTypePartial ? partial : incremental;
    // A settled preference or a removal leaves one candidate, so there is nothing to compare.
    if (preferred != EPreferredUpdateTypeNone || aToVersionId == 0)
        return true;
    return SelectBetweenIncrementalAndPartial(partial, incremental, aGeneralFile, aFromVersionId,
                                              aToVersionId, aChoice);
}

void CIncludeZeroAndHighestVersion::MeasureIncremental(IUpdateClient& aClient,
                                                       const UpdateRegionInfo& aRegion,
                                                       int32_t aFromVersionId, int32_t aToVersionId,
                                                       TUpdateInfoChoice& aIncremental) const
{
    try {
        aClient.getUpdateInfo(aRegion.getUpdateRegion(), aFromVersionId, aToVersionId,
                              aIncremental.updateInfo);
        LogRegionInfo("GetUpdateInfoIncr", aRegion.getUpdateRegion().getId(), aFromVersionId, aToVersionId,
                      aIncremental.updateInfo);
    } catch (const std::exception& exception) {
        // The updater writes into this object directly and may have filled part of it before
        // throwing; the fresh one keeps half a measurement from being compared or offered.
        aIncremental.updateInfo = Veltor::Nds::Update::UpdateInfo();
        ChartfixLog::LogInfo(
            std::string(
                "ZELKO error: FilteringStrategy::GetUpdateRegion (incremental part) threw an exception: ") +
            exception.what());
    } catch (...) {
        aIncremental.updateInfo = Veltor::Nds::Update::UpdateInfo();
        ChartfixLog::LogInfo(
            "ZELKO error: FilteringStrategy::GetUpdateRegion (incremental part) threw an exception.");
    }
}

bool CIncludeZeroAndHighestVersion::MeasurePartial(IUpdateClient& aClient, const UpdateRegionInfo& aRegion,
                                                   int32_t aFromVersionId, int32_t aToVersionId,
                                                   TUpdateInfoChoice& aPartial) const
{
    try {
        const auto& config = aClient.getConfig();
        ChartfixLog::LogInfo(ChartfixLog::CreateLogMsg(
            "Config root dir: %s, fetch dir: %s", config.getRootDir().c_str(), config.getFetchDir().c_str()));
        // Made inside the try, so failing to create the client is handled like a failing
        // measurement: false, and the caller ignores aPartial.
        const auto client = CreateForcePartialClient(aClient);
        client->getUpdateInfo(aRegion.getUpdateRegion(), aFromVersionId, aToVersionId, aPartial.updateInfo);
        LogRegionInfo("GetUpdateInfoPart", aRegion.getUpdateRegion().getId(), aFromVersionId, aToVersionId,
                      aPartial.updateInfo);
        return true;
    } catch (const std::exception& exception) {
        ChartfixLog::LogInfo(
            std::string("ZELKO error: FilteringStrategy::GetUpdateInfo (partial part) threw an exception: ") +
            exception.what());
    } catch (...) {
        ChartfixLog::LogInfo(
            "ZELKO error: FilteringStrategy::GetUpdateInfo (partial part) threw an exception.");
    }
    return false;
}

} // namespace NChartfix
