/*
 * Turns a request plus the engine's current services into a job object, returned as a shared IJob.
 * Jobs that act on one update id share the UpdateJob helper; the catalog, installed-products and
 * trim jobs fill input records of their own. The factory keeps no job and starts none: the caller
 * gets the sole reference and decides what happens next.
 */
#include "CJobFactory.h"

#include "engine/IChartfixServiceProvider.h"
#include "jobs/CDeleteFetchedJob.h"
#include "jobs/CFetchJob.h"
#include "jobs/CGetInstalledProductsRegionsJob.h"
#include "jobs/CGetUpdateCatalogJob.h"
#include "jobs/CGetUpdatePackageInfoJob.h"
#include "jobs/CInstallJob.h"
#include "jobs/CTrimJob.h"

#include <boost/make_shared.hpp>

namespace NChartfix {

namespace {

// Serves the job types built from a CUpdateClientJobInput. Job appears in no parameter, so each
// caller has to name it explicitly. The update id is passed on unchecked.
template <typename Job>
boost::shared_ptr<IJob> UpdateJob(IChartfixServiceProvider& aServices, int32_t aUpdateId)
{
    return boost::make_shared<Job>(
        CUpdateClientJobInput{aUpdateId, aServices.GetUpdateClientConfig(), aServices.GetUpdateRegistry()});
}

} // namespace

CJobFactory::CJobFactory(IChartfixServiceProvider& aServices) : iServices(aServices) {}

CJobFactory::~CJobFactory() = default;

boost::shared_ptr<IJob>
CJobFactory::CreateGetUpdateCatalogJob(const boost::optional<CProductRegions>& aSelection,
                                       TUpdateCatalogType aCatalogType, TVersionsToInclude aVersionsToInclude,
                                       TPreferredUpdateType aPreferredUpdateType)
{
    // GetSources() is called now, while the input is being filled, so the choice of sources is
    // made at creation and not when the job runs.
    auto job = boost::make_shared<CGetUpdateCatalogJob>(CGetCatalogJobInput{
        iServices.GetUpdateClientConfig(), iServices.GetUpdateRegistry(), aSelection, aCatalogType,
        aVersionsToInclude, iServices.GetSourceRegistry().GetSources(), iServices.GetGeneralFileParser()});
    // Set while the pointer still has the concrete type, since the caller receives a plain IJob.
    job->SetPreferredUpdateType(aPreferredUpdateType);
    return job;
}

boost::shared_ptr<IJob> CJobFactory::CreateDeleteFetchedJob(int32_t aUpdateId)
{
    return UpdateJob<CDeleteFetchedJob>(iServices, aUpdateId);
}

boost::shared_ptr<IJob> CJobFactory::CreateFetchJob(int32_t aUpdateId)
{
    return UpdateJob<CFetchJob>(iServices, aUpdateId);
}

boost::shared_ptr<IJob> CJobFactory::CreateInstallJob(int32_t aUpdateId)
{
    return UpdateJob<CInstallJob>(iServices, aUpdateId);
}

boost::shared_ptr<IJob> CJobFactory::CreateGetUpdatePackageInfoJob(int32_t aUpdateId)
{
    return UpdateJob<CGetUpdatePackageInfoJob>(iServices, aUpdateId);
}

boost::shared_ptr<IJob> CJobFactory::CreateGetInstalledProductsRegionsJob()
{
    return boost::make_shared<CGetInstalledProductsRegionsJob>(CGetInstalledProductsRegionsJobInput{
        iServices.GetUpdateClientConfig(), iServices.GetGeneralFileParser()});
}

boost::shared_ptr<IJob> CJobFactory::CreateTrimJob(bool aCopyCatalogs)
{
    return boost::make_shared<CTrimJob>(CTrimJobInput{iServices.GetUpdateClientConfig(), aCopyCatalogs});
}

} // namespace NChartfix
