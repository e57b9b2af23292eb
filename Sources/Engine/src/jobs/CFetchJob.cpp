/*
 * Takes one registered update from available to fetched by moving its state in the shared update
 * registry with compare-and-exchange steps and running the download in between. Prepare looks the
 * update up and claims it, DoExecute checks that there is room and runs Fetch, and Finalize turns
 * the job's error into the closing state. iSetFetching remembers that this job made the claim, and
 * LeaveFetching gives the claim up through it, whether Cancel or Finalize comes first. Failures
 * inside the download travel as exceptions up to DoExecute, which turns them into the job's error.
 */
#include "CFetchJob.h"

#include "CCancellableSource.h"
#include "FetchRoom.h"

#include "common/Constants.h"
#include "files/CleaningCacheFileManager.h"
#include "files/FreeSpace.h"
#include "jobs/SourceErrors.h"
#include "sources/CUpdateClient.h"
#include "sources/CurlErrorMapping.h"

#include <Chartfix/CUpdateClientConfig.h>
#include <Chartfix/CUpdateRegistry.h>
#include <Chartfix/ChartfixErrors.h>
#include <Chartfix/ChartfixLog.h>

#include <Veltor/Nds/Update/Exception.h>

namespace NChartfix {

CFetchJob::CFetchJob(const CFetchJobInput& aInput)
    : CGenericJob(aInput), iUpdateId(aInput.updateId), iAlreadyFetched(false), iCatalogFetched(false),
      iSetFetching(false), iFreedDiskSpaceInBytes(0)
{}

CFetchJob::~CFetchJob() = default;

CJobInfo CFetchJob::GetJobInfo() const
{
    CJobInfo info = CJob::GetJobInfo();
    info.jobType = EJobTypeFetch;
    info.updateId = iUpdateId;
    return info;
}

// An update in another state than EStateAvailable, or one the registry does not know, needs 0
// bytes. The amount is also kept in iFreedDiskSpaceInBytes, so GetFreedDiskSpaceInBytes later
// gives back just what was asked for here; before this call it reports 0.
int64_t CFetchJob::GetRequiredDiskSpaceInBytes() const
{
    int64_t required = 0;
    if (Input().updateRegistry.GetUpdateState(iUpdateId) == EStateAvailable) {
        if (const auto update = Input().updateRegistry.GetUpdate(iUpdateId))
            required = update->GetDataSizeInBytes();
    }
    iFreedDiskSpaceInBytes = required;
    ChartfixLog::LogInfo(
        ChartfixLog::CreateLogMsg("CFetchJob::GetRequiredDiskSpaceInBytes(): requiredDiskSpaceInBytes=[%lld]",
                                  static_cast<long long>(required)));
    return required;
}

int64_t CFetchJob::GetFreedDiskSpaceInBytes() const
{
    // Read once, so that the logged and the returned amount agree even when Cancel sets it to 0 in
    // between.
    const int64_t freed = iFreedDiskSpaceInBytes;
    ChartfixLog::LogInfo(
        ChartfixLog::CreateLogMsg("CFetchJob::GetFreedDiskSpaceInBytes() : iFreedDiskSpaceInBytes = [%lld]",
                                  static_cast<long long>(freed)));
    return freed;
}

bool CFetchJob::CanOccupyOrFreeDiskSpace() const
{
    return true;
}

void CFetchJob::Cancel(TError aError)
{
    // The quota check refused the reservation: nothing is to be given back.
    if (aError == EErrorOutOfDiskSpaceQuota)
        iFreedDiskSpaceInBytes = 0;
    CJob::Cancel(aError);
}

void CFetchJob::Cancel()
{
    ChartfixLog::LogInfo(
        ChartfixLog::CreateLogMsg("Cancel job. Setting state of %d to EStateAvailable", iUpdateId));
    // Frees the update at once instead of waiting for Finalize. When that has worked, iSetFetching
    // is false, so Finalize will not touch a state that another job may have set since. A job
    // refused for the quota skips this step.
    if (GetError() != EErrorOutOfDiskSpaceQuota)
        LeaveFetching(EStateAvailable);
    CJob::Cancel();
}

void CFetchJob::Prepare()
{
    CUpdateRegistry& registry = Input().updateRegistry;
    iUpdateInfo = registry.GetUpdate(iUpdateId);
    iSource = registry.GetUpdateSource(iUpdateId);
    ChartfixLog::LogInfo(
        ChartfixLog::CreateLogMsg("CFetchJob::Prepare [%d] UpdateId: %d", GetJobHandle(), iUpdateId));
    TUpdateState state = registry.GetUpdateState(iUpdateId);
    // A fetched update may do without a source, since nothing needs downloading while its files
    // are there; FetchAgain checks for the source when they are not.
    if (!iUpdateInfo || (!iSource && state != EStateFetched)) {
        SetError(EErrorUpdateNotFound, "Update " + std::to_string(iUpdateId) + " not found");
        return;
    }
    // Taken in one step, so two jobs for one update cannot both start fetching it.
    while (state == EStateAvailable) {
        // The exchange fails when the state changed after it was read; the state is then read
        // again, and the loop ends as soon as it is no longer EStateAvailable. An update that went
        // to EStateFetching meanwhile ends in the switch as a request in progress.
        if (registry.ExchangeUpdateState(iUpdateId, EStateAvailable, EStateFetching)) {
            iSetFetching = true;
            return;
        }
        state = registry.GetUpdateState(iUpdateId);
    }
    switch (state) {
    case EStateFetching:
        SetError(EErrorRequestInProgress,
                 "Cannot prepare update " + std::to_string(iUpdateId) + " because it is already in progress");
        break;
    case EStateFetched:
        iAlreadyFetched = true;
        break;
    default:
        SetError(EErrorUpdateNotFound, "Invalid update state " + std::to_string(static_cast<int>(state)));
        break;
    }
}

bool CFetchJob::CanFetchMoreFiles() const
{
    const int64_t fetched = NFetchRoom::CountFetchedFiles(Input().clientConfig.FetchDirectoryPath());
    return NFetchRoom::CanFetchMoreFiles(fetched, iUpdateInfo->GetFromVersion().getId(),
                                         iUpdateInfo->GetVersion().getId());
}

void CFetchJob::DoExecute()
{
    // What Prepare found may be out of date: a listing that ran in between may have deleted the
    // files. Only files that are there now make the fetch unnecessary.
    if (iAlreadyFetched && (IsStillFetched() || !FetchAgain()))
        return;
    // Also reached after FetchAgain; a refusal here leaves the state at EStateFetching until
    // Finalize puts it back to EStateAvailable.
    if (!CanFetchMoreFiles()) {
        SetError(EErrorNoMoreFetchingAllowed,
                 "Too many fetched updates. Transfer some to the HeadUnit before fetching more");
        return;
    }
    ChartfixLog::LogInfo(ChartfixLog::CreateLogMsg("CFetchJob::DoExecute [%d]", GetJobHandle()));
    try {
        Fetch();
    } catch (...) {
        // ThrowIfCancelled and Record report through exceptions as well, so a cancel and an
        // unrecorded fetch get their error code on this path.
        std::string text;
        const TError error = CaughtSourceError(text);
        SetError(error, text);
    }
}

bool CFetchJob::IsStillFetched() const
{
    try {
        const auto client = CUpdateClient::Create(Input().clientConfig);
        const int32_t from = iUpdateInfo->GetFromVersion().getId();
        const int32_t to = iUpdateInfo->GetVersion().getId();
        Veltor::Nds::Update::UpdateInfo info;
        if (const auto* region = iUpdateInfo->GetUpdateRegion())
            client->getUpdateInfo(*region, from, to, info);
        else
            client->getUpdateInfo(iUpdateInfo->GetProduct(), from, to, info);
        return info.isFetched();
    } catch (const std::exception& exception) {
        // No catalog or summary any more: nothing of the update is left.
        ChartfixLog::LogInfo(
            ChartfixLog::CreateLogMsg("CFetchJob::DoExecute [%d]: update %d no longer fetched: %s",
                                      GetJobHandle(), iUpdateId, exception.what()));
        return false;
    }
}

bool CFetchJob::FetchAgain()
{
    ChartfixLog::LogInfo(ChartfixLog::CreateLogMsg(
        "CFetchJob::DoExecute [%d]: the files of update %d are gone, fetching them again", GetJobHandle(),
        iUpdateId));
    if (!iSource) {
        SetError(EErrorUpdateNotFound, "Update " + std::to_string(iUpdateId) + " not found");
        return false;
    }
    // Fails when the state is no longer EStateFetched, for instance because a delete job or
    // another fetch took the update after Prepare.
    if (!Input().updateRegistry.ExchangeUpdateState(iUpdateId, EStateFetched, EStateFetching)) {
        SetError(EErrorRequestInProgress,
                 "Cannot prepare update " + std::to_string(iUpdateId) + " because it is already in progress");
        return false;
    }
    iSetFetching = true;
    iAlreadyFetched = false;
    return true;
}

void CFetchJob::Record(const CUpdateClientConfig& aConfig, bool aRecorded) const
{
    if (aRecorded)
        return;
    const std::string file = aConfig.CacheFilePath() + NConstants::kCacheFileName;
    // A fetch the cache does not know of would be taken for a stray file and deleted.
    if (NFiles::AvailableSpace(aConfig.CacheFilePath()) < NCurl::kMinimumFreeBytes)
        throw NoStorageSpaceError("Error: Out of disk space, could not record the fetch in " + file);
    throw NoWriteAccessError("Could not record the fetch in " + file);
}

void CFetchJob::Fetch()
{
    const CUpdateClientConfig& config = Input().clientConfig;
    // Declared before the client, which is handed its address, so that it is destroyed after the
    // client.
    const CCancellableSource source(*iSource, [this] { ThrowIfCancelled(); });
    const auto client = CUpdateClient::Create(config, &source, this, nullptr, iUpdateInfo->IsForcePartial());
    const int32_t from = iUpdateInfo->GetFromVersion().getId();
    const int32_t to = iUpdateInfo->GetVersion().getId();
    auto& cache = CleaningCacheFileManager::Instance();
    if (const auto* region = iUpdateInfo->GetUpdateRegion()) {
        // The save runs while the arguments are evaluated, so the line is in the cache, or Record
        // has thrown, before the first download.
        Record(config, cache.SaveDownloadedPackageToCache(config.CacheFilePath(),
                                                          TDownloadedUpdateRegion(from, to, *region)));
        client->fetchCatalog(region->getProduct());
        iCatalogFetched = true;
        client->fetchUpdate(*region, from, to);
        return;
    }
    const auto& product = iUpdateInfo->GetProduct();
    Record(config,
           cache.SaveDownloadedPackageToCache(config.CacheFilePath(), TDownloadedProduct(from, to, product)));
    client->fetchCatalog(product);
    iCatalogFetched = true;
    client->fetchUpdate(product, from, to);
}

void CFetchJob::onFetchProgress(int aPercent)
{
    // A cancel during a download takes effect here, by an exception thrown out of the callback.
    ThrowIfCancelled();
    // The catalog's progress is dropped: the job's progress is the update's download alone.
    if (iCatalogFetched)
        SetProgress(aPercent);
}

void CFetchJob::ThrowIfCancelled() const
{
    if (!IsCancelled())
        return;
    const std::string text = "Fetch job " + std::to_string(GetJobHandle()) + " cancelled";
    ChartfixLog::LogInfo(ChartfixLog::CreateLogMsg("%s, throwing Exception::UpdateCancel", text.c_str()));
    throw Veltor::Nds::Update::Exception::UpdateCancel(text);
}

void CFetchJob::Finalize()
{
    // A cancel that came after the download's last progress report still cancels the job: its
    // client was told the cancel was accepted and will delete what was fetched.
    if (GetError() == EErrorNone && IsCancelled())
        SetError(EErrorJobCancelled, "Fetch job " + std::to_string(GetJobHandle()) + " cancelled");
    // Does nothing for a job that never claimed the update, or whose Cancel has already given it
    // back.
    LeaveFetching(GetError() == EErrorNone ? EStateFetched : EStateAvailable);
}

// Both conditions matter: iSetFetching tells that the claim is this job's, and the exchange
// refuses if the state has moved on from EStateFetching. After a move to EStateAvailable or
// EStateFetched the flag is false, which makes a second call do nothing.
void CFetchJob::LeaveFetching(TUpdateState aNewState)
{
    if (iSetFetching && Input().updateRegistry.ExchangeUpdateState(iUpdateId, EStateFetching, aNewState))
        iSetFetching = aNewState == EStateFetching;
}

} // namespace NChartfix
