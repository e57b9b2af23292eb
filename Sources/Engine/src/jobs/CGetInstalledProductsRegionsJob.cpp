/*
 * Lists the installed products and regions with their pending actions, and on the way clears out
 * fetched updates that are no longer needed. DoExecute first fills iInstalledPackages, then reads
 * ACTIONS.JSON, compares the cached fetches with the installed versions, and finally copies the
 * remaining actions onto the packages and writes them back; Finalize publishes the list. The order
 * counts: the clean-up needs the installed versions and the actions, and it may drop actions that
 * must not show up in the result. What to do with a cached fetch is decided by
 * NFetchedUpdateRules, and Carry puts that decision into effect.
 */
#include "CGetInstalledProductsRegionsJob.h"

#include "FetchedUpdateRules.h"

#include "common/Constants.h"
#include "files/ActionsFile.h"
#include "files/CGeneralFileParser.h"
#include "files/FolderCleanup.h"
#include "jobs/ReadingErrors.h"
#include "sources/CUpdateClient.h"

#include <Chartfix/CUpdateClientConfig.h>
#include <Chartfix/ChartfixLog.h>
#include <Chartfix/NdsFileTreeJsonFilesParser.h>

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <map>
#include <tuple>

namespace NChartfix {

using Veltor::Nds::Update::Product;
using Veltor::Nds::Update::ProductInfo;
using Veltor::Nds::Update::UpdateRegion;
using Veltor::Nds::Update::UpdateRegionInfo;

namespace {

const char* const kRemoveOld = "CGetInstalledProductsRegionsJob::removeOldPackages";

// Supplier, baseline, product and region id: how the cache and ACTIONS.JSON name a region.
using TRegionKey = std::tuple<int32_t, int32_t, int32_t, int32_t>;

// Both overloads have to give the ids in the same order, since keys made from cached regions are
// looked up among keys made from installed packages.
TRegionKey KeyOf(const UpdateRegion& aRegion)
{
    const Product& product = aRegion.getProduct();
    return {product.getSupplierId(), product.getBaselineMapId(), product.getProductId(), aRegion.getId()};
}

TRegionKey KeyOf(const TInstalledPackage& aPackage)
{
    return {aPackage.supplierId, aPackage.baselineId, aPackage.productId, aPackage.regionId};
}

// Both kinds count alike for the rules; any other operation is passed to them as no update.
bool IsUpdate(const TUpdateAction& aAction)
{
    return aAction.operation == EOperationAutoUpdate || aAction.operation == EOperationUpdate;
}

void LogChecked(int32_t aRegionId, int32_t aInstalled, int32_t aFrom, int32_t aTo)
{
    ChartfixLog::LogInfo(ChartfixLog::CreateLogMsg("%s: id %d, installed version %d (downloaded %d -> %d)",
                                                   kRemoveOld, aRegionId, aInstalled, aFrom, aTo));
}

} // namespace

CGetInstalledProductsRegionsJob::CGetInstalledProductsRegionsJob(
    const CGetInstalledProductsRegionsJobInput& aInput)
    : CGenericJob(aInput), iClientConfig(aInput.clientConfig), iGeneralFileParser(aInput.generalFileParser)
{}

CGetInstalledProductsRegionsJob::~CGetInstalledProductsRegionsJob() = default;

void CGetInstalledProductsRegionsJob::Prepare()
{
    ChartfixLog::LogInfo("CGetInstalledProductsRegionsJob::Prepare()");
}

void CGetInstalledProductsRegionsJob::DoExecute()
{
    const TError error = ReadInstalledPackages();
    // Stops before any clean-up: without a full list of installed versions, fetched updates could
    // not be judged.
    if (error != EErrorNone) {
        SetError(error, "");
        return;
    }
    NActionsFile::TContent actionsFile = readActionsFile();
    // EUnreadable ends the job, while EMissing lets it go on and EUnusable lets it go on without
    // the clean-up and the write.
    if (actionsFile.state == NActionsFile::EState::EUnreadable) {
        FailReading(iClientConfig.ActionsFilePath() + NConstants::kActionsFileName, actionsFile.reason);
        return;
    }
    // Actions that could not be used may name any fetched update: none is touched, and the file
    // stays as it is until the client writes it anew.
    const bool actionsKnown = actionsFile.state != NActionsFile::EState::EUnusable;
    TActions& actions = actionsFile.actions;
    if (actionsKnown && !removeOldPackages(actions))
        return;
    // Comes after the deletions, which can leave empty folders behind, and also runs when the
    // actions are unusable.
    RemoveEmptyDirectories();
    applyActions(actions);
    if (actionsKnown)
        writeActionsFile(actions);
}

// Both callers come here before anything is deleted, which the logged text relies on; a call
// placed after a deletion would make it untrue.
void CGetInstalledProductsRegionsJob::FailReading(const std::string& aPath, const std::string& aReason)
{
    LogError("Could not read " + aPath + ": " + aReason + "; nothing was removed");
    SetError(EErrorMapAccess, "");
}

// Does not look at the job's error: with a corrupt GENERAL.JSON, or after an exception halfway,
// the list holds what had been read by then.
void CGetInstalledProductsRegionsJob::Finalize()
{
    SetResult(iInstalledPackages);
}

TError CGetInstalledProductsRegionsJob::ReadInstalledPackages()
{
    try {
        auto client = CUpdateClient::Create(iClientConfig);
        std::list<ProductInfo> products;
        client->getInstalledProducts(products);
        if (products.empty())
            return EErrorNoProductsInstalled;
        // A failed parse is reported only after the loop, so the product and region list is
        // complete by then, though DoExecute still skips the clean-up.
        const bool parsed = iGeneralFileParser.Parse();
        for (const ProductInfo& product : products) {
            std::list<UpdateRegionInfo> regions;
            client->getInstalledUpdateRegions(product.getProduct(), regions);
            iInstalledPackages.push_back(NInstalledPackageUtil::Create(product));
            const Product& ids = product.getProduct();
            for (const UpdateRegionInfo& region : regions) {
                const int64_t size = iGeneralFileParser.GetSizePerRegion(
                    ids.getGroupId(), ids.getSupplierId(), ids.getBaselineMapId(), ids.getProductId(),
                    region.getUpdateRegion().getId());
                iInstalledPackages.push_back(NInstalledPackageUtil::Create(region, size));
            }
        }
        client.reset();
        if (!parsed) {
            LogError("General.json parser error in GetInstalledProducts/Regions");
            return EErrorGeneralFileCorrupt;
        }
        return EErrorNone;
    } catch (...) {
        std::string text;
        const TError error = CaughtReadingError(text);
        LogError(text);
        return error;
    }
}

NActionsFile::TContent CGetInstalledProductsRegionsJob::readActionsFile()
{
    NActionsFile::TContent content = NActionsFile::Read(iClientConfig.ActionsFilePath());
    switch (content.state) {
    case NActionsFile::EState::EMissing:
        ChartfixLog::LogInfo("ACTIONS.JSON empty, missing or not accessible nothing to do");
        break;
    case NActionsFile::EState::EUnusable:
        ChartfixLog::LogError("ACTIONS.JSON cannot be used (" + content.reason +
                              "): it is kept as it is and no fetched update is removed");
        break;
    case NActionsFile::EState::EUsable:
    case NActionsFile::EState::EUnreadable:
        break;
    }
    return content;
}

// Returns false just when the cache is unreadable, with the job's error set; the other outcomes,
// including nothing removed, return true and let DoExecute go on.
bool CGetInstalledProductsRegionsJob::removeOldPackages(TActions& aActions)
{
    ChartfixLog::LogInfo(ChartfixLog::CreateLogMsg("%s: enter", kRemoveOld));
    auto& cache = CleaningCacheFileManager::Instance();
    auto read = NFiles::EReadResult::EOk;
    TCachedSelection selection = cache.ReadTheCachedSelection(iClientConfig.CacheFilePath(), read);
    if (NFiles::IsUnreadable(read)) {
        FailReading(iClientConfig.CacheFilePath() + NConstants::kCacheFileName,
                    "the file exists but cannot be read");
        return false;
    }
    // Tested ahead of the empty selections: a selection from a file not read whole may be empty
    // too, and the branch below would then wipe the fetch folder.
    if (read == NFiles::EReadResult::ETooLarge) {
        // A cache file that cannot be read whole tells nothing about what was fetched: leave it all.
        ChartfixLog::LogInfo(ChartfixLog::CreateLogMsg("%s: cache unreadable, nothing removed", kRemoveOld));
    } else if (selection.products.empty() && selection.updateRegions.empty()) {
        ChartfixLog::LogInfo(ChartfixLog::CreateLogMsg("%s: both selections empty", kRemoveOld));
        // Nothing fetched is recorded: whatever lies in the fetch folder goes, the folder stays.
        std::string error;
        if (!NFiles::EmptyFolder(iClientConfig.FetchDirectoryPath(), error))
            ChartfixLog::LogInfo(
                ChartfixLog::CreateLogMsg("%s: could not remove %s", kRemoveOld, error.c_str()));
    } else {
        ChartfixLog::LogInfo(ChartfixLog::CreateLogMsg("%s: one of the selections nonempty", kRemoveOld));
        // Both passes shorten the selection and the actions in memory. An action dropped for a
        // region entry is no longer found for a product entry. The selection is saved once after
        // both; the actions are written later by DoExecute.
        CheckCachedRegions(selection, aActions);
        CheckCachedProducts(selection, aActions);
        cache.SaveTheSelection(iClientConfig.CacheFilePath(), selection);
    }
    ChartfixLog::LogInfo(ChartfixLog::CreateLogMsg("%s: exit", kRemoveOld));
    return true;
}

void CGetInstalledProductsRegionsJob::CheckCachedRegions(TCachedSelection& aSelection, TActions& aActions)
{
    std::map<TRegionKey, int32_t> installedVersions;
    // emplace keeps the first version when two packages share a key.
    for (const TInstalledPackage& package : iInstalledPackages)
        installedVersions.emplace(KeyOf(package), package.versionId);
    ChartfixLog::LogInfo(ChartfixLog::CreateLogMsg("%s: installedVersions done", kRemoveOld));

    auto& entries = aSelection.updateRegions;
    for (auto entry = entries.begin(); entry != entries.end();) {
        const auto installed = installedVersions.find(KeyOf(entry->updateRegion));
        if (installed == installedVersions.end()) {
            ChartfixLog::LogInfo(ChartfixLog::CreateLogMsg("%s: element not found", kRemoveOld));
            // A fetch for a region that is not installed stays in the cache, and its files are not
            // deleted here.
            ++entry;
            continue;
        }
        const int32_t from = entry->fromVersionId;
        const int32_t to = entry->toVersionId;
        LogChecked(entry->updateRegion.getId(), installed->second, from, to);
        // A rising pair such as 5 -> 7 is an update; anything else, such as 7 -> 0, is treated as
        // a removal.
        const bool done =
            from < to ? checkFetchedUpdate(entry->updateRegion, aActions, installed->second, from, to)
                      : checkFetchedRemoval(entry->updateRegion, aActions, installed->second, from, to);
        entry = done ? entries.erase(entry) : std::next(entry);
    }
}

void CGetInstalledProductsRegionsJob::CheckCachedProducts(TCachedSelection& aSelection, TActions& aActions)
{
    auto& entries = aSelection.products;
    for (auto entry = entries.begin(); entry != entries.end();) {
        const Product& product = entry->product;
        const int32_t from = entry->fromVersionId;
        const int32_t to = entry->toVersionId;
        // Stays true when no installed region matches, and the entry is then dropped without a
        // check.
        bool done = true;
        // Every installed region of the product is asked; the entry goes when all are done.
        for (const TInstalledPackage& package : iInstalledPackages) {
            // Skips rows that stand for all regions; the product group takes no part, as in
            // FindAction.
            if (package.isAllRegions || package.supplierId != product.getSupplierId() ||
                package.baselineId != product.getBaselineMapId() ||
                package.productId != product.getProductId())
                continue;
            LogChecked(package.regionId, package.versionId, from, to);
            const UpdateRegion region(product, package.regionId);
            // Called before it is combined with done, so a region is still checked, and its files
            // deleted if due, after an earlier one was not done.
            const bool regionDone = from < to
                                        ? checkFetchedUpdate(region, aActions, package.versionId, from, to)
                                        : checkFetchedRemoval(region, aActions, package.versionId, from, to);
            done = done && regionDone;
        }
        entry = done ? entries.erase(entry) : std::next(entry);
    }
}

bool CGetInstalledProductsRegionsJob::checkFetchedUpdate(const UpdateRegion& aRegion, TActions& aActions,
                                                         int32_t aInstalled, int32_t aFrom, int32_t aTo)
{
    // The iterator is handed on to Carry, which may erase through it, so aActions must not change
    // in between.
    const auto action = FindAction(aActions, aRegion);
    const bool update = action != aActions.end() && IsUpdate(action->updateAction);
    const bool partialUpdate = update && action->updateAction.type == ETypePartial;
    return Carry(NFetchedUpdateRules::CheckFetchedUpdate(aInstalled, aFrom, aTo, update, partialUpdate),
                 aRegion, aActions, action);
}

bool CGetInstalledProductsRegionsJob::checkFetchedRemoval(const UpdateRegion& aRegion, TActions& aActions,
                                                          int32_t aInstalled, int32_t aFrom, int32_t aTo)
{
    const auto action = FindAction(aActions, aRegion);
    const bool update = action != aActions.end() && IsUpdate(action->updateAction);
    return Carry(NFetchedUpdateRules::CheckFetchedRemoval(aInstalled, aFrom, aTo, update), aRegion, aActions,
                 action);
}

// Gives end() when no action names the region, and the first one when several do.
CGetInstalledProductsRegionsJob::TActions::iterator
CGetInstalledProductsRegionsJob::FindAction(TActions& aActions, const UpdateRegion& aRegion)
{
    // The product group takes no part.
    return std::find_if(aActions.begin(), aActions.end(), [&aRegion](const TInstalledPackage& aAction) {
        return KeyOf(aAction) == KeyOf(aRegion);
    });
}

// Puts a rule's decision into effect. The versions to delete come from the decision, not from the
// cache entry. The result tells the caller whether this region is done with the cache entry; it
// does not depend on whether the deletion worked, since deleteFetchedUpdate logs its failures.
bool CGetInstalledProductsRegionsJob::Carry(const NFetchedUpdateRules::TDecision& aDecision,
                                            const UpdateRegion& aRegion, TActions& aActions,
                                            TActions::iterator aAction)
{
    if (aDecision.remove)
        deleteFetchedUpdate(aRegion, aDecision.removeFrom, aDecision.removeTo);
    // erase must not be given end(), which aAction is when the region has no action.
    if (aDecision.dropAction && aAction != aActions.end())
        aActions.erase(aAction);
    return aDecision.done;
}

void CGetInstalledProductsRegionsJob::deleteFetchedUpdate(const UpdateRegion& aRegion, int32_t aFrom,
                                                          int32_t aTo)
{
    ChartfixLog::LogInfo(
        ChartfixLog::CreateLogMsg("%s: id %d, removing %d -> %d", kRemoveOld, aRegion.getId(), aFrom, aTo));
    try {
        // Made afresh for this deletion and inside the try, so that a failure to make the client
        // is logged like a failed deletion.
        auto client = CUpdateClient::Create(iClientConfig);
        client->deleteUpdate(aRegion, aFrom, aTo);
    } catch (const std::exception& exception) {
        ChartfixLog::LogInfo(ChartfixLog::CreateLogMsg(
            "Exception happened during package or region removal: %s", exception.what()));
    }
}

void CGetInstalledProductsRegionsJob::RemoveEmptyDirectories()
{
    try {
        for (const std::string& folder : NFiles::EmptyFoldersBelow(iClientConfig.FetchDirectoryPath())) {
            ChartfixLog::LogInfo(ChartfixLog::CreateLogMsg(
                "CGetInstalledProductsRegionsJob::RemoveEmptyDirectories: removing empty directory %s",
                folder.c_str()));
            // remove throws on a folder that is no longer empty; the first such failure ends the
            // loop and leaves the remaining folders in place.
            boost::filesystem::remove(folder);
        }
    } catch (const std::exception& exception) {
        ChartfixLog::LogInfo(
            ChartfixLog::CreateLogMsg("Exception during removal of empty directories: %s", exception.what()));
    }
}

// Actions matching no installed package have no effect; when several match the same package, the
// last one stays.
void CGetInstalledProductsRegionsJob::applyActions(const TActions& aActions)
{
    for (const TInstalledPackage& action : aActions) {
        for (TInstalledPackage& package : iInstalledPackages) {
            if (NdsFileTreeJsonFilesParser::HaveAllSameIds(package, action))
                package.updateAction = action.updateAction;
        }
    }
}

void CGetInstalledProductsRegionsJob::writeActionsFile(const TActions& aActions)
{
    ChartfixLog::LogInfo("CGetInstalledProductsRegionsJob::writeActionsFile: enter");
    NdsFileTreeJsonFilesParser parser;
    // A failed save is logged and does not fail the job; the packages already carry the actions.
    if (!parser.SaveActionsJson(iClientConfig.ActionsFilePath(), parser.CreateActionsJson(aActions)))
        ChartfixLog::LogInfo("Could not save ACTIONS.JSON");
}

} // namespace NChartfix
