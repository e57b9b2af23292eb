/*
 * Runs the installation of a fetched update as a job in three steps and keeps the update registry
 * in line with it. Prepare checks the registered state, creates the client and claims the update;
 * DoExecute calls the updater and turns its exceptions into job errors; Finalize moves the
 * registry on or back. The steps share iUpdateInfo, iClient and the two flags, and an error set in
 * Prepare keeps CJob from calling DoExecute, which is why Install uses the pointers unchecked.
 */
#include "CInstallJob.h"

#include "sources/CUpdateClient.h"

#include <Chartfix/CUpdateRegistry.h>
#include <Chartfix/ChartfixErrors.h>
#include <Chartfix/ChartfixLog.h>

#include <Veltor/Nds/Update/Exception.h>

namespace NChartfix {

namespace {

const std::string kInstallFailed = "InstallJob->InstallUpdate threw an unknown exception";

} // namespace

// Both flags start false, so Finalize leaves the registry alone unless Prepare got as far as
// claiming the update.
CInstallJob::CInstallJob(const CInstallJobInput& aInput)
    : CGenericJob(aInput), iUpdateId(aInput.updateId), iAlreadyInstalled(false), iSetInstalling(false)
{}

CInstallJob::~CInstallJob() = default;

CJobInfo CInstallJob::GetJobInfo() const
{
    CJobInfo info = CJob::GetJobInfo();
    info.jobType = EJobTypeInstall;
    info.updateId = iUpdateId;
    return info;
}

bool CInstallJob::CanOccupyOrFreeDiskSpace() const
{
    return true;
}

void CInstallJob::Prepare()
{
    CUpdateRegistry& registry = Input().updateRegistry;
    iUpdateInfo = registry.GetUpdate(iUpdateId);
    const int32_t handle = GetJobHandle();
    if (!iUpdateInfo) {
        SetError(EErrorUpdateNotFound, "");
        ChartfixLog::LogError(
            ChartfixLog::CreateLogMsg("CInstallJob::Prepare [%d] error: No update found", handle));
        return;
    }
    const TUpdateState state = registry.GetUpdateState(iUpdateId);
    switch (state) {
    case EStateFetched:
        // The exchange below also runs when this has failed; the error set here then makes
        // Finalize put the update back to EStateFetched.
        CreateClient();
        iSetInstalling = registry.ExchangeUpdateState(iUpdateId, EStateFetched, EStateInstalling);
        if (iClient)
            ChartfixLog::LogInfo(ChartfixLog::CreateLogMsg("CInstallJob::Prepare [%d] success", handle));
        break;
    case EStateInstalling:
        SetError(EErrorRequestInProgress, "");
        ChartfixLog::LogInfo(
            ChartfixLog::CreateLogMsg("CInstallJob::Prepare [%d] error: In Progress", handle));
        break;
    case EStateInstalled:
        // Not an error: DoExecute returns at once and the job can end as succeeded, while
        // iSetInstalling stays false and the registry entry untouched.
        iAlreadyInstalled = true;
        ChartfixLog::LogInfo(
            ChartfixLog::CreateLogMsg("CInstallJob::Prepare [%d] Already installed.", handle));
        break;
    default:
        SetError(EErrorUpdateNotFound, "");
        ChartfixLog::LogInfo(
            ChartfixLog::CreateLogMsg("CInstallJob::Prepare [%d] error: No update found, invalid state: %d.",
                                      handle, static_cast<int>(state)));
        break;
    }
}

void CInstallJob::CreateClient()
{
    try {
        // The job passes itself as the observer, which is how onUpdateProgress gets called during
        // installUpdate.
        iClient = CUpdateClient::Create(Input().clientConfig, nullptr, nullptr, this,
                                        iUpdateInfo->IsForcePartial());
    } catch (const std::exception& exception) {
        SetError(EErrorUnexpected,
                 std::string("ZELKO exception: CInstallJob::Prepare threw an unknown exception: ") +
                     exception.what());
    } catch (...) {
        SetError(EErrorUnexpected, "ZELKO exception: CInstallJob::Prepare threw an unknown exception");
    }
}

void CInstallJob::DoExecute()
{
    if (iAlreadyInstalled)
        return;
    using namespace Veltor::Nds::Update;
    // Handlers are tried in order, so the general ones stand last; otherwise a more specific error
    // could be reported as EErrorUnexpected. SetError keeps the first error, so one set from
    // outside earlier survives these.
    try {
        Install();
    } catch (const Exception::UnsupportedUpdateError& exception) {
        SetError(EErrorUnsupportedUpdate,
                 kInstallFailed + ": " + exception.what() +
                     " Minimum required version: " + std::to_string(exception.getRequiredVersion()));
    } catch (const Exception::UpdateNotFoundError& exception) {
        SetError(EErrorUpdateNotFound, kInstallFailed + ": " + exception.what() +
                                           " from: " + std::to_string(exception.getFromVersion()) + " to " +
                                           std::to_string(exception.getToVersion()));
    } catch (const Exception::DatabaseError& exception) {
        SetError(EErrorMapAccess, std::string("InstallJob->InstallUpdate threw a DatabaseError exception: ") +
                                      exception.what());
    } catch (const NoWriteAccessError& exception) {
        SetError(EErrorNoWriteAccess,
                 std::string("InstallJob->InstallUpdate threw a NoWriteAccess exception: ") +
                     exception.what());
    } catch (const Exception::UpdateCancel& exception) {
        // This code makes the job end as cancelled and not as failed, see OutsideState in
        // CJob.cpp.
        SetError(EErrorJobCancelled, exception.what());
    } catch (const std::exception& exception) {
        SetError(EErrorUnexpected, kInstallFailed + ": " + exception.what());
    } catch (...) {
        SetError(EErrorUnexpected, kInstallFailed);
    }
}

void CInstallJob::Install()
{
    const int32_t to = iUpdateInfo->GetVersion().getId();
    if (const auto* region = iUpdateInfo->GetUpdateRegion())
        iClient->installUpdate(*region, to);
    else
        iClient->installUpdate(iUpdateInfo->GetProduct(), to, false);
}

void CInstallJob::onUpdateProgress(int aPercent)
{
    // Throwing is how a cancel reaches a running installation: the exception leaves installUpdate
    // and is caught in DoExecute. A cancel therefore takes effect at the next progress call, not
    // at once.
    if (IsCancelled())
        throw Veltor::Nds::Update::Exception::UpdateCancel("Update job " + std::to_string(GetJobHandle()) +
                                                           " cancelled");
    SetProgress(aPercent);
}

// The job reports percent only, so the region and building block notices have empty bodies.
void CInstallJob::onUpdateRegionFinished(const Veltor::Nds::Update::UpdateRegion&, int, int) {}

void CInstallJob::onUpdateRegionFinished(const Veltor::Nds::Update::UpdateRegion&) {}

void CInstallJob::onUpdateRegionStarted(const Veltor::Nds::Update::UpdateRegion&, int, int) {}

void CInstallJob::onBuildingBlockStarted(const Veltor::Nds::Update::BuildingBlock&, int, int) {}

void CInstallJob::onBuildingBlockFinished(const Veltor::Nds::Update::BuildingBlock&, int, int) {}

void CInstallJob::Finalize()
{
    // False for an update already installed, being installed by another job, or not found, whose
    // state is not this job's to change.
    if (!iSetInstalling)
        return;
    // A failed installation leaves the fetched update for another attempt.
    const TUpdateState next = GetError() == EErrorNone ? EStateInstalled : EStateFetched;
    Input().updateRegistry.ExchangeUpdateState(iUpdateId, EStateInstalling, next);
}

} // namespace NChartfix
