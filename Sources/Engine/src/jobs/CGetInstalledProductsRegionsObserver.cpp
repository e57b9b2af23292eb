/*
 * Passes a finished installed-products job on to the engine's observer and ignores the other job
 * events. The observer is held by reference, so it must outlive this object and its copies.
 */
#include <Chartfix/CGetInstalledProductsRegionsObserver.h>
#include <Chartfix/IJobWithResult.h>

namespace NChartfix {

CGetInstalledProductsRegionsObserver::CGetInstalledProductsRegionsObserver(IChartfixObserver& aObserver)
    : iObserver(aObserver)
{}

CGetInstalledProductsRegionsObserver::CGetInstalledProductsRegionsObserver(
    const CGetInstalledProductsRegionsObserver&) = default;

CGetInstalledProductsRegionsObserver::~CGetInstalledProductsRegionsObserver() = default;

void CGetInstalledProductsRegionsObserver::OnAdded(const IJob&) {}

void CGetInstalledProductsRegionsObserver::OnStarted(const IJob&) {}

void CGetInstalledProductsRegionsObserver::OnProgress(const IJob&) {}

void CGetInstalledProductsRegionsObserver::OnCompleted(const IJob& aJob)
{
    // The error goes along with the result, unchecked here, so the receiver has to look at both.
    iObserver.FetchInstalledProductsRegions(aJob.GetJobHandle(),
                                            IJobWithResult<std::vector<TInstalledPackage>>::GetResult(aJob),
                                            aJob.GetError());
}

} // namespace NChartfix
