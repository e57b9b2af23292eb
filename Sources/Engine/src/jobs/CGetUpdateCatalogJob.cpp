/*
 * Prepare turns down an unsupported version filter, DoExecute gathers offers into iUpdateInfos,
 * and Finalize turns them into registered packages. Within DoExecute the installed products and
 * regions are read first, because the later steps look them up with at(): a work set may hold only
 * ids found there. Refreshing catalogs and collecting offers are separate passes, so a failed
 * refresh does not keep the second one from using what is on the stick. The helpers return their
 * errors, and DoExecute picks the one to report.
 */
#include "CGetUpdateCatalogJob.h"

#include "files/CGeneralFileParser.h"
#include "jobs/CCancellableSource.h"
#include "jobs/ReadingErrors.h"
#include "sources/CUpdateClient.h"

#include <Chartfix/CUpdateClientConfig.h>
#include <Chartfix/CUpdateRegistry.h>
#include <Chartfix/ChartfixErrors.h>
#include <Chartfix/ChartfixLog.h>
#include <Chartfix/NProductRegionsUtil.h>
#include <Chartfix/NUpdatePackageUtil.h>

#include <Veltor/Nds/Update/Exception.h>

namespace NChartfix {

using Veltor::Nds::Update::VersionInfo;

namespace {

// How one failed catalog refresh through one source goes on.
struct TRefreshFailure
{
    TError error;
    // Try the next source (else the whole refresh ends with the error).
    bool nextSource;
    // The failure was more than a missing catalog.
    bool beyondNotFound;
};

// Call only inside a catch block.
TRefreshFailure CaughtRefreshFailure()
{
    // Rethrows the exception being handled so that one list of handlers can sort it; without an
    // active exception the bare throw would terminate the program. The first matching handler
    // wins, so a derived type has to stand before its base.
    try {
        throw;
    } catch (const ResourceNotFoundError&) {
        return {EErrorResourceNotFound, true, false};
    } catch (const NoNetworkConnectionError&) {
        return {EErrorNoNetworkConnection, true, true};
    } catch (const ConnectivityError&) {
        return {EErrorConnectionFailed, true, true};
    } catch (const AccessDenied&) {
        return {EErrorAccessDenied, true, true};
    } catch (const CommunicationError&) {
        return {EErrorCommunicationError, true, true};
    } catch (const NoStorageSpaceError&) {
        // From here on the refresh ends: another source would not make room on the storage or
        // grant write access to it.
        return {EErrorNoStorageSpace, false, true};
    } catch (const NoWriteAccessError&) {
        return {EErrorNoWriteAccess, false, true};
    } catch (...) {
        return {EErrorUnexpected, false, true};
    }
}

const char* EndOfRefreshText(TError aError)
{
    // Reached only for failures that rule out a next source, so the default text stands for
    // EErrorUnexpected.
    switch (aError) {
    case EErrorNoStorageSpace:
        return "No storage space left for catalog file";
    case EErrorNoWriteAccess:
        return "No permissions to write catalog file";
    default:
        return "ZELKO error: Creating client threw an unknown exception";
    }
}

} // namespace

// The strategy is null when the requested versions are not supported; Prepare turns that into an
// error.
CGetUpdateCatalogJob::CGetUpdateCatalogJob(const CGetCatalogJobInput& aInput)
    : CGenericJob(aInput), iStrategy(CreateFilteringStrategy(aInput.versionsToInclude)), iNoSources(false)
{
    if (iStrategy) {
        // Partial updates are measured with the engine's configuration, already probed.
        const CUpdateClientConfig& config = aInput.clientConfig;
        // The lambda keeps a reference to the configuration, not a copy, so the configuration must
        // outlive the strategy's last use of this factory.
        iStrategy->SetForcePartialClientFactory([&config]() -> std::unique_ptr<IUpdateClient> {
            return CUpdateClient::Create(config, nullptr, nullptr, nullptr, true);
        });
    }
}

CGetUpdateCatalogJob::~CGetUpdateCatalogJob() = default;

void CGetUpdateCatalogJob::SetPreferredUpdateType(TPreferredUpdateType aType)
{
    if (iStrategy)
        iStrategy->SetPreferredUpdateType(aType);
}

void CGetUpdateCatalogJob::Prepare()
{
    if (!iStrategy) {
        SetError(EErrorUnsupportedParameter,
                 "Unsupported versions to include: " + std::to_string(Input().versionsToInclude));
        return;
    }
    // The error is recorded when the execution step begins, so that the job still delivers what
    // the catalogs already on the stick offer.
    iNoSources = Input().sources.empty();
}

void CGetUpdateCatalogJob::DoExecute()
{
    if (iNoSources)
        SetError(EErrorNoSourcesConfigured, "");
    CProductRegions installed;
    TError error = CollectInstalledProductsRegions(installed);
    if (error != EErrorNone) {
        SetError(error, "");
        return;
    }
    // Without a selection the work set is everything installed. A selection is checked against the
    // installed set first, since the later lookups throw on an id that is not there.
    CProductRegions workSet = installed;
    if (const auto& selection = Input().selection) {
        if (!NProductRegionsUtil::IsValid(*selection, installed, error)) {
            SetError(error, "");
            return;
        }
        workSet = NProductRegionsUtil::Filter(installed, *selection);
    }
    const TUpdateCatalogType type = Input().catalogType;
    const bool refresh = type == ECatalogRefresh0 || type == ECatalogRefresh2 || type == ECatalogRefresh3;
    const TError refreshError = refresh ? RefreshCatalogs(workSet) : EErrorNone;
    // Catalogs already on the stick serve when the refresh failed.
    const TError collectError = CollectUpdateInfos(workSet);
    // The collecting error wins over the refresh error. When a cancel ends the refresh loop early,
    // for instance, the refresh may return EErrorCatalogNotAvailable, but CollectUpdateInfos then
    // returns EErrorJobCancelled and that is reported.
    SetError(collectError != EErrorNone ? collectError : refreshError, "");
}

void CGetUpdateCatalogJob::Finalize()
{
    // Registration waits until this step, and the id the registry returns goes into the package.
    // The error is not looked at, so offers collected before a failure are still registered and
    // put in the result.
    CUpdateRegistry& registry = Input().updateRegistry;
    for (const CUpdateInfo& info : iUpdateInfos)
        iPackages.push_back(NUpdatePackageUtil::Create(info, registry.AddUpdate(info)));
    SetResult(iPackages);
}

TError CGetUpdateCatalogJob::CollectInstalledProductsRegions(CProductRegions& aInstalled)
{
    try {
        auto client = CUpdateClient::Create(Input().clientConfig);
        std::list<ProductInfo> products;
        client->getInstalledProducts(products);
        if (products.empty())
            return EErrorNoProductsInstalled;
        for (const ProductInfo& product : products) {
            const int32_t productId = product.getProduct().getProductId();
            iInstalledProducts.emplace(productId, product);
            // CollectProduct asks AllRegions() for the product-level offers and Get() for the
            // single regions, so both are entered for each installed product.
            aInstalled.AddAllUpdateRegions(productId);
            std::list<UpdateRegionInfo> regions;
            client->getInstalledUpdateRegions(product.getProduct(), regions);
            for (const UpdateRegionInfo& region : regions) {
                aInstalled.AddUpdateRegions(productId, region.getUpdateRegion().getId());
                iInstalledRegions[productId].emplace(region.getUpdateRegion().getId(), region);
            }
        }
        return EErrorNone;
    } catch (...) {
        std::string text;
        const TError error = CaughtReadingError(text);
        LogError(text);
        return error;
    }
}

void CGetUpdateCatalogJob::ThrowIfCancelled() const
{
    // Called from the transfer's progress reports. The exception unwinds out of fetchCatalog into
    // the handler in RefreshCatalogs, which asks IsCancelled before it sorts the failure.
    if (IsCancelled())
        throw Veltor::Nds::Update::Exception::UpdateCancel("Catalog job " + std::to_string(GetJobHandle()) +
                                                           " cancelled");
}

TError CGetUpdateCatalogJob::RefreshCatalogs(const CProductRegions& aWorkSet)
{
    // These three span all products, not one: a single fetched catalog makes the refresh count as
    // successful even if other products failed at every source.
    bool catalogFetched = false;
    bool notFoundOnly = true;
    TError lastFailure = EErrorNone;
    for (const auto& entry : aWorkSet) {
        // Noticed here too: a refresh through a dead network takes long per product.
        if (IsCancelled())
            break;
        const int32_t productId = entry.first;
        const auto& product = iInstalledProducts.at(productId).getProduct();
        for (const auto& source : Input().sources) {
            iProductSources.emplace(productId, source);
            try {
                // The transfer asks at every progress report whether the job was cancelled.
                const CCancellableSource cancellable(*source, [this] { ThrowIfCancelled(); });
                CUpdateClient::Create(Input().clientConfig, &cancellable)->fetchCatalog(product);
                catalogFetched = true;
                break;
            } catch (...) {
                // Must come before the sorting below, which has no case of its own for a cancel
                // and could report it as an unexpected error.
                if (IsCancelled())
                    return EErrorJobCancelled;
                const TRefreshFailure failure = CaughtRefreshFailure();
                if (!failure.nextSource) {
                    LogError(EndOfRefreshText(failure.error));
                    return failure.error;
                }
                lastFailure = failure.error;
                // Stays true only while each failure was a missing catalog. With two sources, the
                // first lacking the catalog and the second failing with a communication error, it
                // turns false and EErrorCommunicationError is returned instead of
                // EErrorCatalogNotAvailable.
                notFoundOnly = notFoundOnly && !failure.beyondNotFound;
            }
        }
    }
    const auto& selection = Input().selection;
    // A product gets its entry as soon as a source is tried, so the count falls short when no
    // source is configured or a cancel ended the loop: after one of three selected products, 1 <
    // 3.
    if (selection && iProductSources.size() < selection->size())
        return EErrorCatalogNotAvailable;
    if (!catalogFetched)
        return notFoundOnly ? EErrorCatalogNotAvailable : lastFailure;
    return EErrorNone;
}

TError CGetUpdateCatalogJob::CollectUpdateInfos(const CProductRegions& aWorkSet)
{
    std::unique_ptr<CUpdateClient> client;
    try {
        client = CUpdateClient::Create(Input().clientConfig);
        // Parsed before the loop because the filtering strategy is handed this parser for each
        // product and region; if it fails, nothing is collected.
        if (!Input().generalFileParser.Parse()) {
            ChartfixLog::LogError("General.json parser error in GetUpdateInfo");
            return EErrorGeneralFileCorrupt;
        }
        for (const auto& [productId, regions] : aWorkSet) {
            if (IsCancelled())
                break;
            // The inner try keeps a missing catalog to its own product, and the loop goes on.
            // Other exceptions reach the outer handler and end the collecting, though offers
            // already in iUpdateInfos stay.
            try {
                CollectProduct(*client, productId, regions);
            } catch (const Veltor::Nds::Update::Exception::CatalogNotFoundError&) {
                // No catalog on the stick: the product offers nothing.
            }
        }
    } catch (...) {
        return EErrorUnexpected;
    }
    return IsCancelled() ? EErrorJobCancelled : EErrorNone;
}

void CGetUpdateCatalogJob::CollectProduct(IUpdateClient& aClient, int32_t aProductId,
                                          const CRegions& aRegions)
{
    const auto source = SourceOf(aProductId);
    CGeneralFileParser& general = Input().generalFileParser;
    CFilteringStrategy::TVersionUpdateInfos offered;
    // Product-level offers are added before those of the regions, which gives the result its order
    // within a product.
    if (aRegions.AllRegions()) {
        const ProductInfo& product = iInstalledProducts.at(aProductId);
        std::list<VersionInfo> versions;
        aClient.getAvailableVersions(product.getProduct(), versions);
        iStrategy->GetProductUpdateInfos(aClient, product, versions, offered, general);
        for (const auto& info : offered)
            iUpdateInfos.emplace_back(info.fromVersion, info.toVersion, product, info.updateInfo,
                                      info.forcePartial, source);
    }
    for (const int32_t regionId : aRegions.Get()) {
        if (IsCancelled())
            return;
        const UpdateRegionInfo& region = iInstalledRegions.at(aProductId).at(regionId);
        std::list<VersionInfo> versions;
        aClient.getAvailableVersions(region.getUpdateRegion(), versions);
        // The list is shared with the product step and the previous region; entries left in it
        // could be recorded again under this region.
        offered.clear();
        iStrategy->GetRegionUpdateInfos(aClient, region, versions, offered, general);
        for (const auto& info : offered)
            iUpdateInfos.emplace_back(info.fromVersion, info.toVersion, region, info.updateInfo,
                                      info.forcePartial, source);
    }
}

boost::shared_ptr<CChartfixSource> CGetUpdateCatalogJob::SourceOf(int32_t aProductId) const
{
    const auto found = iProductSources.find(aProductId);
    // An empty pointer means no source was tried for the product, as when the catalog type asks
    // for no refresh.
    return found == iProductSources.end() ? boost::shared_ptr<CChartfixSource>() : found->second;
}

} // namespace NChartfix
