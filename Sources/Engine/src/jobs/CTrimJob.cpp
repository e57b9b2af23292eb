/*
 * Runs one catalog trim as a job, with a worker that lives only for that DoExecute call.
 */
#include "CTrimJob.h"

#include "CCatalogTrimWorker.h"

CTrimJob::CTrimJob(const NChartfix::CTrimJobInput& aInput) : CGenericJob(aInput) {}

CTrimJob::~CTrimJob() = default;

void CTrimJob::DoExecute()
{
    NChartfix::CCatalogTrimWorker worker(Input().clientConfig);
    worker.Trim(Input().copyCatalogs);
}
