#pragma once

#include <Chartfix/Export.h>
#include <Chartfix/IChartfixObserver.h>
#include <Chartfix/IJobObserver.h>

namespace NChartfix {

// Hands the result of the installed-products-and-regions job to the client when the job completes
// (FetchInstalledProductsRegions with the handle, the packages and the error); the other events
// are not passed on. Attach only to jobs with a vector of TInstalledPackage as result.
class CHARTFIX_API CGetInstalledProductsRegionsObserver : public IJobObserver
{
public:
    explicit CGetInstalledProductsRegionsObserver(IChartfixObserver& aObserver);
    CGetInstalledProductsRegionsObserver(const CGetInstalledProductsRegionsObserver&);
    ~CGetInstalledProductsRegionsObserver() override;

    void OnAdded(const IJob& aJob) override;
    void OnStarted(const IJob& aJob) override;
    void OnProgress(const IJob& aJob) override;
    void OnCompleted(const IJob& aJob) override;

private:
    IChartfixObserver& iObserver;
};

} // namespace NChartfix
