/*
 * Reports a finished catalog job to the engine's observer, together with the catalog type given at
 * construction; the other job events do nothing.
 */
#include <Chartfix/CGetUpdateCatalogObserver.h>
#include <Chartfix/IJobWithResult.h>

namespace NChartfix {

CGetUpdateCatalogObserver::CGetUpdateCatalogObserver(IChartfixObserver& aObserver,
                                                     TUpdateCatalogType aCatalogType)
    : iObserver(aObserver), iCatalogType(aCatalogType)
{}

CGetUpdateCatalogObserver::CGetUpdateCatalogObserver(const CGetUpdateCatalogObserver&) = default;

CGetUpdateCatalogObserver::~CGetUpdateCatalogObserver() = default;

void CGetUpdateCatalogObserver::OnAdded(const IJob&) {}

void CGetUpdateCatalogObserver::OnStarted(const IJob&) {}

void CGetUpdateCatalogObserver::OnProgress(const IJob&) {}

void CGetUpdateCatalogObserver::OnCompleted(const IJob& aJob)
{
    // The type comes from this object, not from the job, so it must match the one the job was
    // created with.
    iObserver.UpdateCatalog(aJob.GetJobHandle(), iCatalogType,
                            IJobWithResult<std::vector<TUpdatePackage>>::GetResult(aJob), aJob.GetError());
}

} // namespace NChartfix
