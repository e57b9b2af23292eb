/*
 * Decides for a region whether an incremental or a partial update applies, from the version step
 * and, for a step of one, the dots in the target's name, then measures just that kind.
 * GetUpdateInfo routes a product to a single plain measurement and a region through GetUpdateType
 * first, whose answer selects the client that measures. The type is settled before the updater is
 * asked, so no two candidates are compared. Updater exceptions are logged and end as false, and
 * the TUpdateInfoChoice is to be used only after true.
 */
#include "CIncludeZeroAndHighestVersion2.h"

#include "common/LogValues.h"

#include <Chartfix/ChartfixLog.h>

#include <algorithm>
#include <exception>

namespace NChartfix {

using NLogValues::Low32;
using NLogValues::Text;

namespace {

const char* TypeText(TUpdateType aType)
{
    switch (aType) {
    case ETypeIncremental:
        return "Incremental";
    case ETypePartial:
        return "Partial";
    default:
        return "Unknown";
    }
}

} // namespace

// Examples: 5 to 0 gives -5 and is incremental whatever the name; 3 to 5 gives 2 and is partial; 3
// to 4 depends on the name, where "2.1" has one dot and is partial, "2.1.3" has two and is
// incremental, and "2" is undefined.
TUpdateType CIncludeZeroAndHighestVersion2::GetUpdateType(const VersionInfo& aFromVersion,
                                                          const VersionInfo& aToVersion)
{
    // Widened before subtracting: from -1 to 2147483647 the step is 2147483648, which a 32-bit int
    // cannot hold, and signed overflow is undefined.
    const int64_t step = static_cast<int64_t>(aToVersion.getId()) - aFromVersion.getId();
    if (step < 0)
        return ETypeIncremental;
    if (step > 1)
        return ETypePartial;
    if (step == 0)
        return ETypeUndefined;
    const auto& name = aToVersion.getName();
    switch (std::count(name.begin(), name.end(), '.')) {
    case 1:
        return ETypePartial;
    case 2:
        return ETypeIncremental;
    default:
        return ETypeUndefined;
    }
}

bool CIncludeZeroAndHighestVersion2::GetUpdateInfo(IUpdateClient& aClient, const ProductInfo* aProduct,
                                                   const UpdateRegionInfo* aRegion,
                                                   const VersionInfo& aFromVersion,
                                                   const VersionInfo& aToVersion, TUpdateInfoChoice& aChoice,
                                                   const CGeneralFileParser&)
{
    // A product wins when both pointers are set, and the type rules of GetUpdateType do not apply
    // to it.
    if (aProduct)
        return GetProductUpdateInfo(aClient, *aProduct, aFromVersion, aToVersion, aChoice);
    if (aRegion)
        return GetRegionUpdateInfo(aClient, *aRegion, aFromVersion, aToVersion, aChoice);
    ChartfixLog::LogInfo("CIncludeZeroAndHighestVersion2::GetUpdateInfo: Error: No product and region info");
    return false;
}

bool CIncludeZeroAndHighestVersion2::GetProductUpdateInfo(IUpdateClient& aClient, const ProductInfo& aProduct,
                                                          const VersionInfo& aFromVersion,
                                                          const VersionInfo& aToVersion,
                                                          TUpdateInfoChoice& aChoice)
{
    aChoice = TUpdateInfoChoice();
    try {
        aClient.getUpdateInfo(aProduct.getProduct(), aFromVersion.getId(), aToVersion.getId(),
                              aChoice.updateInfo);
        ChartfixLog::LogInfo(ChartfixLog::CreateLogMsg(
            "IncludeZeroAndHighestVersion2::GetProductUpdateInfo: productId: %d, fromVersion: %d, toVersion: "
            "%d, "
            "fetched: %s, dataSize: %u",
            aProduct.getProduct().getProductId(), aFromVersion.getId(), aToVersion.getId(),
            Text(aChoice.updateInfo.isFetched()), Low32(aChoice.updateInfo.getDataSize())));
    } catch (const std::exception& exception) {
        ChartfixLog::LogError(std::string("ZELKO error: IncludeZeroAndHighestVersion2::GetProductUpdateInfo "
                                          "threw an unknown exception: ") +
                              exception.what());
    } catch (...) {
        ChartfixLog::LogError(
            "ZELKO error: IncludeZeroAndHighestVersion2::GetProductUpdateInfo threw an unknown exception.");
    }
    // A transition the updater could not measure is not offered: it would look free of cost.
    return !aChoice.updateInfo.isEmpty();
}

bool CIncludeZeroAndHighestVersion2::GetRegionUpdateInfo(IUpdateClient& aClient,
                                                         const UpdateRegionInfo& aRegion,
                                                         const VersionInfo& aFromVersion,
                                                         const VersionInfo& aToVersion,
                                                         TUpdateInfoChoice& aChoice)
{
    const TUpdateType type = GetUpdateType(aFromVersion, aToVersion);
    ChartfixLog::LogInfo(ChartfixLog::CreateLogMsg(
        "IncludeZeroAndHighestVersion2::GetRegionUpdateInfo update type: %s", TypeText(type)));
    // Left before aChoice is cleared, so for an undefined type the caller's object keeps whatever
    // it held; the false result is what counts.
    if (type == ETypeUndefined)
        return false;
    aChoice = TUpdateInfoChoice();
    // Recorded with the measurement, so whoever takes the choice knows that a partial update was
    // demanded and not just received.
    aChoice.forcePartial = type == ETypePartial;
    return InvokeClientGetUpdateInfoForRegion(aClient, aRegion, aFromVersion, aToVersion, type, aChoice);
}

// Expects aChoice freshly cleared and aType already narrowed: anything but ETypeIncremental is
// treated as partial, which is why the caller filters out ETypeUndefined.
bool CIncludeZeroAndHighestVersion2::InvokeClientGetUpdateInfoForRegion(
    IUpdateClient& aClient, const UpdateRegionInfo& aRegion, const VersionInfo& aFromVersion,
    const VersionInfo& aToVersion, TUpdateType aType, TUpdateInfoChoice& aChoice)
{
    const auto& region = aRegion.getUpdateRegion();
    try {
        if (aType == ETypeIncremental) {
            aClient.getUpdateInfo(region, aFromVersion.getId(), aToVersion.getId(), aChoice.updateInfo);
        } else {
            const auto& config = aClient.getConfig();
            ChartfixLog::LogInfo(
                ChartfixLog::CreateLogMsg("IncludeZeroAndHighestVersion2::InvokeClientGetUpdateInfoForRegion:"
                                          " config root dir: %s, fetch "
                                          "dir: %s",
                                          config.getRootDir().c_str(), config.getFetchDir().c_str()));
            // Creating the client lies inside the try, so a failure here also ends as false with a
            // log line.
            const auto client = CreateForcePartialClient(aClient);
            client->getUpdateInfo(region, aFromVersion.getId(), aToVersion.getId(), aChoice.updateInfo);
            // The forcing client may still answer with an incremental update. Accepting it would
            // pair forcePartial = true with the size and operations of another kind of update, so
            // the transition is dropped.
            if (!aChoice.updateInfo.isPartial()) {
                ChartfixLog::LogError("IncludeZeroAndHighestVersion2::InvokeClientGetUpdateInfoForRegion: "
                                      "unexpected incremental update!");
                return false;
            }
        }
        const auto& info = aChoice.updateInfo;
        ChartfixLog::LogInfo(ChartfixLog::CreateLogMsg(
            "IncludeZeroAndHighestVersion2::InvokeClientGetUpdateInfoForRegion: regionId: %d, regionName: "
            "%s, "
            "fromVersion %d(%s), toVersion: %d(%s), fetched: %s, dataSize: %u, partial: %s, forcePartial: "
            "%s, "
            "fetchedSize: %u, op: %u",
            region.getId(), region.getRegionName().c_str(), aFromVersion.getId(),
            aFromVersion.getName().c_str(), aToVersion.getId(), aToVersion.getName().c_str(),
            Text(info.isFetched()), Low32(info.getDataSize()), Text(info.isPartial()),
            Text(aChoice.forcePartial), Low32(info.getFetchedDataSize()), Low32(info.getNumOperations())));
        // The updater can return normally with nothing measured; such a transition is logged above
        // and then turned down like a failed one.
        return !info.isEmpty();
    } catch (const std::exception& exception) {
        ChartfixLog::LogError(ChartfixLog::CreateLogMsg(
            "ZELKO error: IncludeZeroAndHighestVersion2::GetUpdateRegion (%s) threw an exception: %s",
            TypeText(aType), exception.what()));
    } catch (...) {
        ChartfixLog::LogError(ChartfixLog::CreateLogMsg(
            "ZELKO error: IncludeZeroAndHighestVersion2::GetUpdateRegion (%s) threw an exception.",
            TypeText(aType)));
    }
    return false;
}

} // namespace NChartfix
