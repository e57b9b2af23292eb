#pragma once

#include "CUpdateClientJobInput.h"

#include <Chartfix/CGenericJob.h>
#include <Chartfix/CUpdateInfo.h>
#include <Chartfix/TUpdatePackage.h>

#include <boost/optional.hpp>

namespace NChartfix {

// Turns one update id of the registry into a complete package. An update whose size was not known
// when it was registered is measured again by the database updater and its registry entry
// refreshed; a resolved one is only turned into a package. The result is meaningful only when
// the job completed without error (else it is the default package, update id -1).
//
// Prepare and Finalize on the pumping thread, DoExecute on the execution thread; the resolved
// information is touched by the job's own steps only.
class CGetUpdatePackageInfoJob : public CGenericJob<CUpdateClientJobInput, TUpdatePackage>
{
public:
    explicit CGetUpdatePackageInfoJob(const CUpdateClientJobInput& aInput);
    ~CGetUpdatePackageInfoJob() override;

protected:
    void Prepare() override;
    void DoExecute() override;
    void Finalize() override;

private:
    void Resolve();

    boost::optional<CUpdateInfo> iResolvedUpdateInfo;
};

} // namespace NChartfix
