#pragma once

#include "CInstallJobInput.h"

#include <Chartfix/CGenericJob.h>
#include <Chartfix/CUpdateInfo.h>
#include <Chartfix/IUpdateClient.h>

#include <Veltor/Nds/Update/IUpdateObserver.h>

#include <boost/shared_ptr.hpp>

#include <atomic>
#include <memory>

namespace NChartfix {

// Installs one fetched update into the map databases (the database updater's installUpdate), with
// the installation's percent as the job's progress. The update goes from EStateFetched through
// EStateInstalling to EStateInstalled; after a failure it is EStateFetched again, ready for
// another attempt. The job only ever undoes the EStateInstalling it set itself.
//
// Threads: Prepare (which makes the client) and Finalize on the pumping thread; DoExecute and the
// progress callbacks on the execution thread, after Prepare has returned; a cancel from any
// thread. The client lives as long as the job.
class CInstallJob : public CGenericJob<CInstallJobInput, bool>, public Veltor::Nds::Update::IUpdateObserver
{
public:
    explicit CInstallJob(const CInstallJobInput& aInput);
    ~CInstallJob() override;

    CJobInfo GetJobInfo() const override;
    bool CanOccupyOrFreeDiskSpace() const override;

    void onUpdateProgress(int aPercent) override;
    void onUpdateRegionFinished(const Veltor::Nds::Update::UpdateRegion& aRegion, int aFromVersion,
                                int aToVersion) override;
    void onUpdateRegionFinished(const Veltor::Nds::Update::UpdateRegion& aRegion) override;
    void onUpdateRegionStarted(const Veltor::Nds::Update::UpdateRegion& aRegion, int aFromVersion,
                               int aToVersion) override;
    void onBuildingBlockStarted(const Veltor::Nds::Update::BuildingBlock& aBlock, int aFromVersion,
                                int aToVersion) override;
    void onBuildingBlockFinished(const Veltor::Nds::Update::BuildingBlock& aBlock, int aFromVersion,
                                 int aToVersion) override;

protected:
    void Prepare() override;
    void DoExecute() override;
    void Finalize() override;

private:
    void CreateClient();
    void Install();

    const int32_t iUpdateId;
    boost::shared_ptr<const CUpdateInfo> iUpdateInfo;
    std::unique_ptr<IUpdateClient> iClient;
    bool iAlreadyInstalled;
    bool iSetInstalling;
};

} // namespace NChartfix
