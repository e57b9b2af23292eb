/*
 * Works out which version changes to offer for one installed product or region, and picks between
 * two ways of carrying out a region's change. GetUpdateInfos takes the version pairs from the
 * ascending list and asks GetUpdateInfo, which the subclasses supply, to measure each pair; pairs
 * it turns down are left out of the result. SelectBetweenIncrementalAndPartial compares two
 * measured choices, by time where GENERAL.JSON gives the speeds and otherwise by the version step.
 * CreateForcePartialClient supplies a second client for forced partial updates, and
 * CreateFilteringStrategy makes the subclass for a setting.
 */
#include "CFilteringStrategy.h"

#include "CIncludeZeroAndHighestVersion.h"
#include "CIncludeZeroAndHighestVersion2.h"

#include "common/Constants.h"
#include "files/CGeneralFileParser.h"
#include "sources/CUpdateClient.h"

#include <Chartfix/CUpdateClientConfig.h>
#include <Chartfix/ChartfixLog.h>

#include <algorithm>
#include <limits>

namespace NChartfix {

namespace {

constexpr double kLargestDouble = std::numeric_limits<double>::max();

// Seconds for the amount at the speed; the largest double when the speed is 0.
double TimeFor(uint64_t aAmount, double aPerSecond)
{
    // Without the test, 0 / 0 would be NaN, which is neither greater nor smaller than any time;
    // the largest double still ranks as the slowest.
    return aPerSecond == 0.0 ? kLargestDouble : static_cast<double>(aAmount) / aPerSecond;
}

void LogInfo(const std::string& aText)
{
    ChartfixLog::LogInfo(aText);
}

} // namespace

CFilteringStrategy::CFilteringStrategy() : iPreferredUpdateType(EPreferredUpdateTypeNone) {}

CFilteringStrategy::~CFilteringStrategy() = default;

void CFilteringStrategy::GetUpdateInfos(IUpdateClient& aClient, const ProductInfo* aProduct,
                                        const UpdateRegionInfo* aRegion, const TVersions& aVersions,
                                        TVersionUpdateInfos& aResult, const CGeneralFileParser& aGeneralFile)
{
    if (aVersions.empty() || (!aProduct && !aRegion))
        return;
    const int32_t currentId = aProduct ? aProduct->getVersion() : aRegion->getVersion().getId();
    const auto current =
        std::find_if(aVersions.begin(), aVersions.end(),
                     [currentId](const VersionInfo& aVersion) { return aVersion.getId() == currentId; });
    if (current == aVersions.end()) {
        ChartfixLog::LogWarning(ChartfixLog::CreateLogMsg("Unable to find current version: %d", currentId));
        return;
    }
    // Lowest and highest are taken by position, so an unsorted list would give wrong pairs.
    const VersionInfo& lowest = aVersions.front();
    const VersionInfo& highest = aVersions.back();
    const auto offer = [&](const VersionInfo& aFrom, const VersionInfo& aTo) {
        TUpdateInfoChoice choice;
        if (GetUpdateInfo(aClient, aProduct, aRegion, aFrom, aTo, choice, aGeneralFile))
            aResult.push_back(TVersionUpdateInfo{aFrom, aTo, choice.updateInfo, choice.forcePartial});
    };
    // With versions 0, 5 and 7 and 5 installed, the offers are 5 -> 7, 5 -> 0 and 7 -> 0. With 7
    // installed, 7 -> 0 remains, and with 0 installed, 0 -> 7 and 7 -> 0. A list holding just the
    // installed version gives no offers.
    if (highest.getId() > currentId)
        offer(*current, highest);
    if (lowest.getId() != currentId)
        offer(*current, lowest);
    if (currentId < highest.getId())
        offer(highest, lowest);
}

void CFilteringStrategy::GetRegionUpdateInfos(IUpdateClient& aClient, const UpdateRegionInfo& aRegion,
                                              const TVersions& aVersions, TVersionUpdateInfos& aResult,
                                              const CGeneralFileParser& aGeneralFile)
{
    GetUpdateInfos(aClient, nullptr, &aRegion, aVersions, aResult, aGeneralFile);
}

void CFilteringStrategy::GetProductUpdateInfos(IUpdateClient& aClient, const ProductInfo& aProduct,
                                               const TVersions& aVersions, TVersionUpdateInfos& aResult,
                                               const CGeneralFileParser& aGeneralFile)
{
    GetUpdateInfos(aClient, &aProduct, nullptr, aVersions, aResult, aGeneralFile);
}

bool CFilteringStrategy::SelectBetweenIncrementalAndPartial(const TUpdateInfoChoice& aPartial,
                                                            const TUpdateInfoChoice& aIncremental,
                                                            const CGeneralFileParser& aGeneralFile,
                                                            int32_t aFromVersionId, int32_t aToVersionId,
                                                            TUpdateInfoChoice& aChoice) const
{
    LogInfo("SelectBetweenIncrementalAndPartial: partial selected");
    // Set before any check, so aChoice holds the partial update even when false is returned;
    // callers have to go by the return value.
    aChoice = aPartial;
    // The partial choice must be marked as forced partial and the incremental one must not;
    // swapped or mixed arguments are refused.
    if (!aPartial.forcePartial || aIncremental.forcePartial) {
        ChartfixLog::LogError(
            "SelectBetweenIncrementalAndPartial: force partial flags are incorrect in input UpdateInfos");
        return false;
    }
    // An unmeasured update (its query failed) would look free of cost: it is never chosen.
    const bool partialMeasured = !aPartial.updateInfo.isEmpty();
    const bool incrementalMeasured = !aIncremental.updateInfo.isEmpty();
    if (!partialMeasured && !incrementalMeasured)
        return false;
    // Without temporary space the incremental update is out, however cheap it is: either the
    // partial choice really is partial, or nothing is offered.
    if (aGeneralFile.GetTempMapSpace() <= 0) {
        if (aPartial.updateInfo.isPartial())
            return true;
        LogInfo("SelectBetweenIncrementalAndPartial: temp space is NOT above 0, partial unavailable");
        return false;
    }
    if (!partialMeasured) {
        LogInfo("SelectBetweenIncrementalAndPartial: incremental selected");
        aChoice = aIncremental;
        return true;
    }
    if (!incrementalMeasured)
        return true;
    const auto partialBytesPerSecond = aGeneralFile.GetBytesPerSecond(NConstants::kPartialKey);
    const auto incrementalBytesPerSecond = aGeneralFile.GetBytesPerSecond(NConstants::kIncrementalKey);
    const auto incrementalOperationsPerSecond =
        aGeneralFile.GetOperationsPerSecond(NConstants::kIncrementalKey);
    if (partialBytesPerSecond && incrementalBytesPerSecond && incrementalOperationsPerSecond) {
        const auto& partial = aPartial.updateInfo;
        const auto& incremental = aIncremental.updateInfo;
        const double partialTime = TimeFor(partial.getDataSize(), *partialBytesPerSecond);
        const double copyTime = TimeFor(incremental.getDataSize(), *incrementalBytesPerSecond);
        const double installTime = TimeFor(incremental.getNumOperations(), *incrementalOperationsPerSecond);
        // Copying and installing are taken to overlap, so the slower of the two counts. For
        // example, a partial update of 900 bytes at 10 per second takes 90 s; an incremental one
        // of 200 bytes at 10 per second and 500 operations at 10 per second takes max(20, 50) = 50
        // s, and the incremental update wins.
        const double incrementalTime = std::max(copyTime, installTime);
        LogInfo(ChartfixLog::CreateLogMsg("partial time: %f = DataSize: %llu / BytesPerSecond: %f",
                                          partialTime, static_cast<unsigned long long>(partial.getDataSize()),
                                          *partialBytesPerSecond));
        LogInfo(ChartfixLog::CreateLogMsg(
            "incremental copy time: %f = DataSize: %llu / BytesPerSecond: %f", copyTime,
            static_cast<unsigned long long>(incremental.getDataSize()), *incrementalBytesPerSecond));
        LogInfo(ChartfixLog::CreateLogMsg(
            "incremental install time: %f = NOoperations: %llu / OperationsPerSecond: %f", installTime,
            static_cast<unsigned long long>(incremental.getNumOperations()),
            *incrementalOperationsPerSecond));
        LogInfo(
            ChartfixLog::CreateLogMsg("partial time: %f, incremental time %f", partialTime, incrementalTime));
        // On a tie, which includes both times being the largest double, the partial update stays.
        if (partialTime > incrementalTime) {
            LogInfo("SelectBetweenIncrementalAndPartial: incremental selected");
            aChoice = aIncremental;
        }
        return true;
    }
    LogInfo(ChartfixLog::CreateLogMsg("SelectBetweenIncrementalAndPartial: using simple logic, v%d -> v%d.",
                                      aFromVersionId, aToVersionId));
    // A single step up, such as 5 -> 6, goes incremental; 5 -> 7 and the removal 7 -> 0 stay
    // partial. The 64-bit sum keeps the + 1 from overflowing at the largest id.
    if (static_cast<int64_t>(aToVersionId) == static_cast<int64_t>(aFromVersionId) + 1) {
        LogInfo("SelectBetweenIncrementalAndPartial: incremental selected");
        aChoice = aIncremental;
    }
    return true;
}

std::unique_ptr<IUpdateClient>
CFilteringStrategy::CreateForcePartialClient(const IUpdateClient& aClient) const
{
    if (iForcePartialClientFactory)
        return iForcePartialClientFactory();
    const Veltor::Nds::Update::ClientConfig& config = aClient.getConfig();
    const CUpdateClientConfig partialConfig(config.getRootDir(), config.getFetchDir(), "", "", "",
                                            config.getIsoLanguageCode(), config.getIsoCountryCode());
    // No source and no observer are passed; the last argument is what forces partial updates.
    return CUpdateClient::Create(partialConfig, nullptr, nullptr, nullptr, true);
}

std::unique_ptr<CFilteringStrategy> CreateFilteringStrategy(TVersionsToInclude aVersionsToInclude)
{
    switch (aVersionsToInclude) {
    case EIncludeZeroAndHighestVersion:
        return std::make_unique<CIncludeZeroAndHighestVersion>();
    case EIncludeZeroAndHighestVersion2:
        return std::make_unique<CIncludeZeroAndHighestVersion2>();
    }
    // Reached for a value outside the two cases, so callers have to check for null.
    return nullptr;
}

} // namespace NChartfix
