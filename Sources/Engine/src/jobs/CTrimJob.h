#pragma once

#include "CTrimJobInput.h"

#include <Chartfix/CGenericJob.h>

// Trims the catalogs fetched onto the stick before it goes back to the car (CCatalogTrimWorker),
// keeping the originals when the input asks to copy the catalogs. Reports no progress and keeps no
// result; its completion is what its client waits for. DoExecute runs where the executor puts it,
// on a copy of the configuration.
class CTrimJob : public NChartfix::CGenericJob<NChartfix::CTrimJobInput, bool>
{
public:
    explicit CTrimJob(const NChartfix::CTrimJobInput& aInput);
    ~CTrimJob() override;

protected:
    void DoExecute() override;
};
