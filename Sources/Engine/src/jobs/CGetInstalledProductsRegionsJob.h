#pragma once

#include "CGetInstalledProductsRegionsJobInput.h"
#include "FetchedUpdateRules.h"

#include "files/ActionsFile.h"
#include "files/CleaningCacheFileManager.h"

#include <Chartfix/CGenericJob.h>
#include <Chartfix/TInstalledPackage.h>

#include <Veltor/Nds/Update/UpdateRegion.h>

#include <cstdint>
#include <vector>

namespace NChartfix {

// Tells the client what the head unit has installed: every product and update region of the
// stick's map database, each region with its size from GENERAL.JSON and the action ACTIONS.JSON
// holds for it. On the way it brings the stick's bookkeeping up to date: fetched updates the head
// unit no longer needs are deleted (and their cache lines and actions dropped), empty folders in
// the fetch folder removed and ACTIONS.JSON rewritten. Only a file that does not exist counts as
// empty: a cache file or ACTIONS.JSON that cannot be read fails the job (EErrorMapAccess) before
// anything is removed, and an ACTIONS.JSON that cannot be used is kept as it is, with every
// fetched update.
//
// Prepare and Finalize on the pumping thread, DoExecute on the execution thread (alone, so no
// other step touches the updater, the cache file or ACTIONS.JSON meanwhile). iInstalledPackages
// is written by DoExecute and read by Finalize, which the job's state orders.
class CGetInstalledProductsRegionsJob
    : public CGenericJob<CGetInstalledProductsRegionsJobInput, std::vector<TInstalledPackage>>
{
public:
    explicit CGetInstalledProductsRegionsJob(const CGetInstalledProductsRegionsJobInput& aInput);
    ~CGetInstalledProductsRegionsJob() override;

protected:
    void Prepare() override;
    void DoExecute() override;
    void Finalize() override;

private:
    using TActions = std::vector<TInstalledPackage>;

    // Steps 1 to 6: the packages; EErrorNone or the error to end with.
    TError ReadInstalledPackages();
    NActionsFile::TContent readActionsFile();
    // False, with the job's error set, when the cache file exists but cannot be read.
    bool removeOldPackages(TActions& aActions);
    // Ends the job with EErrorMapAccess: a file of the stick that exists could not be read.
    void FailReading(const std::string& aPath, const std::string& aReason);
    void RemoveEmptyDirectories();
    void applyActions(const TActions& aActions);
    void writeActionsFile(const TActions& aActions);
    // True when the cache entry is done with.
    bool checkFetchedUpdate(const Veltor::Nds::Update::UpdateRegion& aRegion, TActions& aActions,
                            int32_t aInstalled, int32_t aFrom, int32_t aTo);
    bool checkFetchedRemoval(const Veltor::Nds::Update::UpdateRegion& aRegion, TActions& aActions,
                             int32_t aInstalled, int32_t aFrom, int32_t aTo);
    static TActions::iterator FindAction(TActions& aActions,
                                         const Veltor::Nds::Update::UpdateRegion& aRegion);
    // Carries out the decision; answers whether the cache entry is done with.
    bool Carry(const NFetchedUpdateRules::TDecision& aDecision,
               const Veltor::Nds::Update::UpdateRegion& aRegion, TActions& aActions,
               TActions::iterator aAction);
    void deleteFetchedUpdate(const Veltor::Nds::Update::UpdateRegion& aRegion, int32_t aFrom, int32_t aTo);
    void CheckCachedRegions(TCachedSelection& aSelection, TActions& aActions);
    void CheckCachedProducts(TCachedSelection& aSelection, TActions& aActions);

    const CUpdateClientConfig& iClientConfig;
    CGeneralFileParser& iGeneralFileParser;
    std::vector<TInstalledPackage> iInstalledPackages;
};

} // namespace NChartfix
