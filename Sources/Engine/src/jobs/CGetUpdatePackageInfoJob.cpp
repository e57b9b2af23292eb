/*
 * Delivers the package for one update id, reading its details from the map database only when the
 * registry does not already have them. Prepare looks the id up and fills iResolvedUpdateInfo if
 * the update's state is known, which makes DoExecute return at once. Otherwise Resolve reads the
 * details through a new client and fills the same member. Finalize builds the package from it, so
 * an empty member or an error means no result is set.
 */
#include "CGetUpdatePackageInfoJob.h"

#include "common/LogValues.h"
#include "sources/CUpdateClient.h"

#include <Chartfix/CUpdateRegistry.h>
#include <Chartfix/ChartfixErrors.h>
#include <Chartfix/ChartfixLog.h>
#include <Chartfix/NUpdatePackageUtil.h>

#include <Veltor/Nds/Update/Exception.h>

namespace NChartfix {

using NLogValues::Low32;
using NLogValues::Text;

CGetUpdatePackageInfoJob::CGetUpdatePackageInfoJob(const CUpdateClientJobInput& aInput) : CGenericJob(aInput)
{}

CGetUpdatePackageInfoJob::~CGetUpdatePackageInfoJob() = default;

void CGetUpdatePackageInfoJob::Prepare()
{
    const int32_t id = Input().updateId;
    CUpdateRegistry& registry = Input().updateRegistry;
    const TUpdateState state = registry.GetUpdateState(id);
    const auto registered = registry.GetUpdate(id);
    // Being registered is not enough: an update whose state is still unknown goes through Resolve
    // as well.
    if (registered && state != EStateUnknown) {
        iResolvedUpdateInfo = *registered;
        ChartfixLog::LogInfo(ChartfixLog::CreateLogMsg(
            "CGetUpdatePackageInfoJob::Prepare update package %d is already resolved.", id));
    }
}

void CGetUpdatePackageInfoJob::DoExecute()
{
    if (iResolvedUpdateInfo)
        return;
    try {
        Resolve();
    } catch (const Veltor::Nds::Update::Exception::DatabaseError& exception) {
        // The handlers run from specific to general. Were std::exception placed first, it would
        // take the errors derived from it and they would all end as EErrorUnexpected.
        SetError(EErrorMapAccess, exception.what());
    } catch (const NoWriteAccessError& exception) {
        SetError(EErrorNoWriteAccess, exception.what());
    } catch (const AccessDenied& exception) {
        SetError(EErrorAccessDenied, exception.what());
    } catch (const CommunicationError& exception) {
        SetError(EErrorCommunicationError, exception.what());
    } catch (const std::exception& exception) {
        SetError(EErrorUnexpected, exception.what());
    } catch (...) {
        SetError(EErrorUnexpected, "ZELKO error: GetUpdateInfo threw an unknown exception");
    }
}

void CGetUpdatePackageInfoJob::Resolve()
{
    const auto client = CUpdateClient::Create(Input().clientConfig);
    const auto registered = Input().updateRegistry.GetUpdate(Input().updateId);
    // An id the registry does not hold ends here. Setting the error without throwing leaves
    // iResolvedUpdateInfo empty, so Finalize delivers nothing.
    if (!registered) {
        SetError(EErrorUpdateNotFound, "");
        return;
    }
    const int32_t to = registered->GetVersion().getId();
    Veltor::Nds::Update::UpdateInfo fresh;
    if (const auto* product = registered->GetProductInfo()) {
        client->getUpdateInfo(product->getProduct(), to, true, fresh);
        ChartfixLog::LogInfo(ChartfixLog::CreateLogMsg(
            "CGetUpdatePackageInfoJob::DoExecute GetUpdateInfo: productId: %d toVersion: %d, fetched: %s, "
            "dataSize: %u",
            product->getProduct().getProductId(), to, Text(fresh.isFetched()), Low32(fresh.getDataSize())));
        // Only the update details are new; both versions, the partial flag and the source are
        // carried over from the registered entry.
        iResolvedUpdateInfo = CUpdateInfo(registered->GetFromVersion(), registered->GetVersion(), *product,
                                          fresh, registered->IsForcePartial(), registered->GetSource());
        return;
    }
    // Without product info the entry is taken to be a region's update, and the same steps follow
    // with the region.
    const auto* region = registered->GetUpdateRegionInfo();
    client->getUpdateInfo(region->getUpdateRegion(), to, fresh);
    ChartfixLog::LogInfo(ChartfixLog::CreateLogMsg("CGetUpdatePackageInfoJob::DoExecute GetUpdateInfo: "
                                                   "regionId: %d toVersion: %d, fetched: %s, dataSize: %u",
                                                   region->getUpdateRegion().getId(), to,
                                                   Text(fresh.isFetched()), Low32(fresh.getDataSize())));
    iResolvedUpdateInfo = CUpdateInfo(registered->GetFromVersion(), registered->GetVersion(), *region, fresh,
                                      registered->IsForcePartial(), registered->GetSource());
}

void CGetUpdatePackageInfoJob::Finalize()
{
    if (GetError() != EErrorNone || !iResolvedUpdateInfo)
        return;
    const int32_t id = Input().updateId;
    CUpdateRegistry& registry = Input().updateRegistry;
    // The state is asked for again instead of being kept from Prepare, since DoExecute ran in
    // between. An update still unknown is added to the registry with the details just read.
    const TUpdateState state = registry.GetUpdateState(id);
    if (state == EStateUnknown)
        registry.AddUpdate(*iResolvedUpdateInfo);
    TUpdatePackage package = NUpdatePackageUtil::Create(*iResolvedUpdateInfo, id);
    // Available gives status 0 and fetched gives 1; in other states the package keeps the status
    // that Create gave it.
    if (state == EStateAvailable)
        package.status = 0;
    else if (state == EStateFetched)
        package.status = 1;
    SetResult(package);
}

} // namespace NChartfix
