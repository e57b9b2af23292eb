/*
 * Deletes a fetched update from the stick and takes it out of the cache of downloaded packages.
 * Prepare claims the update by moving its state to EStateRemovingFetched, DoExecute deletes only
 * if that claim succeeded, and Finalize gives the state back, so the three must run in this order.
 * iDeleteAllowed carries the claim between them, and failures become the job's error.
 */
#include "CDeleteFetchedJob.h"

#include "files/CleaningCacheFileManager.h"
#include "jobs/SourceErrors.h"
#include "sources/CUpdateClient.h"

#include <Chartfix/CUpdateClientConfig.h>
#include <Chartfix/CUpdateRegistry.h>
#include <Chartfix/ChartfixLog.h>

namespace NChartfix {

CDeleteFetchedJob::CDeleteFetchedJob(const CDeleteFetchedJobInput& aInput)
    : CGenericJob(aInput), iUpdateId(aInput.updateId), iDeleteAllowed(false)
{}

CDeleteFetchedJob::~CDeleteFetchedJob() = default;

CJobInfo CDeleteFetchedJob::GetJobInfo() const
{
    CJobInfo info = CJob::GetJobInfo();
    info.jobType = EJobTypeDeleteFetched;
    info.updateId = iUpdateId;
    return info;
}

void CDeleteFetchedJob::Prepare()
{
    CUpdateRegistry& registry = Input().updateRegistry;
    iUpdateInfo = registry.GetUpdate(iUpdateId);
    iSource = registry.GetUpdateSource(iUpdateId);
    ChartfixLog::LogInfo(
        ChartfixLog::CreateLogMsg("CDeleteFetchedJob::Prepare [%d] UpdateId: %d", GetJobHandle(), iUpdateId));
    TUpdateState state = registry.GetUpdateState(iUpdateId);
    // Taken in one step, so a fetch cannot start on the update meanwhile.
    while (state == EStateAvailable || state == EStateFetched) {
        // The exchange names the state just read, so it fails if another job changed it in
        // between; the state is then read again and the loop ends once it is neither available nor
        // fetched.
        if (registry.ExchangeUpdateState(iUpdateId, state, EStateRemovingFetched)) {
            iDeleteAllowed = true;
            return;
        }
        state = registry.GetUpdateState(iUpdateId);
    }
    // The loop ends here only without a claim, so iDeleteAllowed stays false and the later steps
    // leave the update alone.
    if (state == EStateFetching)
        SetError(EErrorRequestInProgress,
                 "Cannot prepare update " + std::to_string(iUpdateId) + " because it is being fetched");
    else
        SetError(EErrorUpdateNotFound, "Invalid update state " + std::to_string(static_cast<int>(state)));
}

void CDeleteFetchedJob::DoExecute()
{
    if (!iDeleteAllowed)
        return;
    try {
        Delete();
    } catch (...) {
        std::string text;
        const TError error = CaughtSourceError(text);
        SetError(error, text);
    }
}

// Handles an update of a region or of a whole product, in the same order: refresh the catalog if
// there is a source, delete the files, then drop the cache entry. An exception from an earlier
// step skips the later ones, so a failed deletion leaves the entry in the cache.
void CDeleteFetchedJob::Delete()
{
    const int32_t from = iUpdateInfo->GetFromVersion().getId();
    const int32_t to = iUpdateInfo->GetVersion().getId();
    ChartfixLog::LogInfo(ChartfixLog::CreateLogMsg(
        "CDeleteFetchedJob::DoExecute [%d] fromVersionId=%d toVersion=%d", GetJobHandle(), from, to));
    const CUpdateClientConfig& config = Input().clientConfig;
    const auto client =
        CUpdateClient::Create(config, iSource.get(), nullptr, nullptr, iUpdateInfo->IsForcePartial());
    auto& cache = CleaningCacheFileManager::Instance();
    // Without a source (an update found in the catalogs on the stick) the fetched catalog is used.
    if (const auto* region = iUpdateInfo->GetUpdateRegion()) {
        if (iSource)
            client->fetchCatalog(region->getProduct());
        client->deleteUpdate(*region, from, to);
        cache.RemoveDownloadedPackageFromCache(config.CacheFilePath(),
                                               TDownloadedUpdateRegion(from, to, *region));
        return;
    }
    // Reached only when the update has no region; the cache entry is then keyed by the product and
    // both versions.
    const auto& product = iUpdateInfo->GetProduct();
    if (iSource)
        client->fetchCatalog(product);
    client->deleteUpdate(product, from, to);
    cache.RemoveDownloadedPackageFromCache(config.CacheFilePath(), TDownloadedProduct(from, to, product));
}

void CDeleteFetchedJob::Finalize()
{
    // After a deletion, done or failed, the update is offered again: it no longer counts as fetched.
    if (iDeleteAllowed)
        Input().updateRegistry.ExchangeUpdateState(iUpdateId, EStateRemovingFetched, EStateAvailable);
}

} // namespace NChartfix
