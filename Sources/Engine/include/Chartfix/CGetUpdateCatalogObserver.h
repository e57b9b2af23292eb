#pragma once

#include <Chartfix/Export.h>
#include <Chartfix/IChartfixObserver.h>
#include <Chartfix/IJobObserver.h>
#include <Chartfix/TUpdateCatalogType.h>

namespace NChartfix {

// Hands the result of an update catalog job to the client when the job completes (UpdateCatalog
// with the handle, the catalog type given here, the packages and the error); the other events are
// not passed on. Attach only to jobs with a vector of TUpdatePackage as result.
class CHARTFIX_API CGetUpdateCatalogObserver : public IJobObserver
{
public:
    CGetUpdateCatalogObserver(IChartfixObserver& aObserver, TUpdateCatalogType aCatalogType);
    CGetUpdateCatalogObserver(const CGetUpdateCatalogObserver&);
    ~CGetUpdateCatalogObserver() override;

    void OnAdded(const IJob& aJob) override;
    void OnStarted(const IJob& aJob) override;
    void OnProgress(const IJob& aJob) override;
    void OnCompleted(const IJob& aJob) override;

private:
    IChartfixObserver& iObserver;
    TUpdateCatalogType iCatalogType;
};

} // namespace NChartfix
