/*
 * Wraps one installed package record with its candidates, the updates and removals on offer, and
 * derives from them what can be shown or done. A candidate's version numbers decide its kind, the
 * chosen action says which candidate matters, and getState() combines action, candidate states and
 * installed version anew on each call; the list and transfer queries build on it. Candidates are
 * held twice: as plain records in updatePackages, used for comparison, and in iCandidates, which
 * also holds their state and is shared between copies until findOwnCandidate() detaches it.
 */
#include <Lodestar/InstalledPackageWithState.h>

#include "packages/CandidateList.h"
#include "packages/PackageRecords.h"
#include "packages/PackageStateRules.h"

#include <Logger/Logger.h>

namespace {

using Candidate = UpdatePackageWithState;

const char* const kClassName = "InstalledPackageWithState";

QString Tag(const char* aOperation)
{
    return QString("%1::%2").arg(kClassName, aOperation);
}

// A candidate leads from fromVersionId to versionId, and a target of 0 means removal. With version
// 5 installed, 5 to 7 is an update, 5 to 0 the removal, 7 to 0 the removal above it, and 3 to 0
// fits no kind. The version argument is not needed here but keeps the signature equal to Selector.
bool IsUpdate(const Candidate& aCandidate, int32_t)
{
    return aCandidate.versionId != 0;
}

bool IsRemoval(const Candidate& aCandidate, int32_t aInstalledVersion)
{
    return aCandidate.versionId == 0 && aCandidate.fromVersionId == aInstalledVersion;
}

bool IsRemovalAbove(const Candidate& aCandidate, int32_t aInstalledVersion)
{
    return aCandidate.versionId == 0 && aCandidate.fromVersionId > aInstalledVersion;
}

using Selector = bool (*)(const Candidate&, int32_t);

// Null for a value outside the enum; findCandidate() then finds nothing.
Selector SelectorOf(InstalledPackageWithState::Package aPackage)
{
    switch (aPackage) {
    case InstalledPackageWithState::PackageUpdate:
        return IsUpdate;
    case InstalledPackageWithState::PackageRemoval:
        return IsRemoval;
    case InstalledPackageWithState::PackageRemovalHighestVersion:
        return IsRemovalAbove;
    }
    return nullptr;
}

Candidate::UpdatePackageState StateOrUnavailable(const Candidate* aCandidate)
{
    return aCandidate ? aCandidate->getPackageState() : Candidate::UpdatePackageUnavailable;
}

qint64 SizeOrZero(const Candidate* aCandidate)
{
    return aCandidate ? aCandidate->getSizeInBytes() : 0;
}

} // namespace

InstalledPackageWithState::InstalledPackageWithState()
    : QObject(nullptr), NChartfix::TInstalledPackage(), iCandidates(new LodestarCandidateList)
{}

// Candidates are made from the record's own updatePackages, in the same order, each taking its
// state from its status.
InstalledPackageWithState::InstalledPackageWithState(const NChartfix::TInstalledPackage& aPackage)
    : QObject(nullptr), NChartfix::TInstalledPackage(aPackage), iCandidates(new LodestarCandidateList)
{
    iCandidates->iPackages.reserve(updatePackages.size());
    for (const auto& record : updatePackages)
        iCandidates->iPackages.emplace_back(record);
}

// Shares the candidate list, so the copy sees the same states until either side changes one.
// QObject cannot be copied and starts afresh without a parent; iOperationInitiated is not taken
// over.
InstalledPackageWithState::InstalledPackageWithState(const InstalledPackageWithState& aOther)
    : QObject(nullptr), NChartfix::TInstalledPackage(aOther), iCandidates(aOther.iCandidates)
{}

InstalledPackageWithState::~InstalledPackageWithState() = default;

InstalledPackageWithState& InstalledPackageWithState::operator=(const InstalledPackageWithState& aOther)
{
    if (this == &aOther)
        return *this;
    static_cast<NChartfix::TInstalledPackage&>(*this) = aOther;
    iCandidates = aOther.iCandidates;
    iOperationInitiated = false;
    return *this;
}

bool InstalledPackageWithState::operator==(const InstalledPackageWithState& aOther) const
{
    // Leaves out the action, the candidate states and iOperationInitiated, so two equal packages
    // can give different results from getState().
    return LodestarPackages::SameRecordIgnoringAction(*this, aOther);
}

QString InstalledPackageWithState::getName() const
{
    return QString::fromStdString(name);
}

QString InstalledPackageWithState::getVersionName() const
{
    return QString::fromStdString(versionName);
}

QString InstalledPackageWithState::getMapDataReleaseDate() const
{
    return QString::fromStdString(mapDataReleaseDate);
}

int InstalledPackageWithState::getProductGroupId() const
{
    return productGroupId;
}

int InstalledPackageWithState::getProductId() const
{
    return productId;
}

int InstalledPackageWithState::getRegionId() const
{
    return regionId;
}

int InstalledPackageWithState::getBaselineId() const
{
    return baselineId;
}

int InstalledPackageWithState::getSupplierId() const
{
    return supplierId;
}

int InstalledPackageWithState::getVersionId() const
{
    return versionId;
}

int InstalledPackageWithState::getProductTypeMask() const
{
    return productTypeMask;
}

bool InstalledPackageWithState::isAllRegions() const
{
    // Qualified because the plain name would mean this method, which hides the base class field of
    // the same name.
    return NChartfix::TInstalledPackage::isAllRegions;
}

qint64 InstalledPackageWithState::getSizeInBytes() const
{
    return sizeInBytes;
}

NChartfix::TInstalledPackage InstalledPackageWithState::getInstalledPackage() const
{
    // Slices off the state: the caller gets the plain record with updatePackages but without
    // candidate states.
    return *this;
}

UpdateAction InstalledPackageWithState::getUpdateAction() const
{
    return UpdateAction(updateAction);
}

bool InstalledPackageWithState::isInstalled() const
{
    return versionId != 0;
}

bool InstalledPackageWithState::isOperationInitiated() const
{
    return iOperationInitiated;
}

void InstalledPackageWithState::initiateOperation()
{
    iOperationInitiated = true;
}

// Ends the operation in both places, the flag and the record's action. With the action undefined,
// getState() ignores fetched and fetching candidates, so an installed map then counts as installed
// or as having an update available.
void InstalledPackageWithState::clearInstalledPackageOperation()
{
    iOperationInitiated = false;
    setUpdateAction(UpdateAction());
}

const UpdatePackageWithState* InstalledPackageWithState::findCandidate(Package aPackage) const
{
    const Selector fits = SelectorOf(aPackage);
    if (!fits)
        return nullptr;
    // The first candidate that fits wins, so the order of the list matters when two are of one
    // kind.
    for (const auto& candidate : iCandidates->iPackages) {
        if (fits(candidate, versionId))
            return &candidate;
    }
    return nullptr;
}

UpdatePackageWithState* InstalledPackageWithState::findOwnCandidate(Package aPackage)
{
    // Only a list that this object alone holds may be changed through the pointer.
    if (!findCandidate(aPackage))
        return nullptr;
    // Detaching may copy the list to new memory, so the candidate has to be looked up again; a
    // pointer from before would still lead into the list shared with other copies. The first
    // lookup avoids that copy when there is nothing to change.
    iCandidates.detach();
    return const_cast<UpdatePackageWithState*>(findCandidate(aPackage));
}

// May copy the shared list, unlike the const overload. The pointer holds only until the list is
// next detached or extended.
UpdatePackageWithState* InstalledPackageWithState::getUpdatePackage()
{
    return findOwnCandidate(PackageUpdate);
}

UpdatePackageWithState* InstalledPackageWithState::getRemovalPackage()
{
    return findOwnCandidate(PackageRemoval);
}

UpdatePackageWithState* InstalledPackageWithState::getRemovalPackageForHighestVersion()
{
    return findOwnCandidate(PackageRemovalHighestVersion);
}

const UpdatePackageWithState* InstalledPackageWithState::getUpdatePackage() const
{
    return findCandidate(PackageUpdate);
}

const UpdatePackageWithState* InstalledPackageWithState::getRemovalPackage() const
{
    return findCandidate(PackageRemoval);
}

const UpdatePackageWithState* InstalledPackageWithState::getRemovalPackageForHighestVersion() const
{
    return findCandidate(PackageRemovalHighestVersion);
}

int InstalledPackageWithState::candidateCount() const
{
    return static_cast<int>(iCandidates->iPackages.size());
}

void InstalledPackageWithState::insertUpdatePackage(const UpdatePackageWithState& aPackage)
{
    // A copied candidate takes its state from its status, so the state has to be set again. The
    // record goes to updatePackages too, which keeps both lists in step.
    iCandidates->iPackages.emplace_back(aPackage);
    iCandidates->iPackages.back().setPackageState(aPackage.getPackageState());
    updatePackages.push_back(aPackage.getUpdatePackage());
}

// Compares identity and not versions, so updates and removals of any version can belong to the
// package.
bool InstalledPackageWithState::relatesToUpdatePackage(const UpdatePackageWithState& aPackage) const
{
    return aPackage.productGroupId == productGroupId && aPackage.baselineId == baselineId &&
           aPackage.supplierId == supplierId && aPackage.productId == productId &&
           aPackage.regionId == regionId;
}

qint64 InstalledPackageWithState::calculateDownloadSize() const
{
    // An update of 300 bytes with a higher-version removal of 20 gives 320; a missing one counts
    // as 0. The removal of the installed version itself is not included.
    return SizeOrZero(getUpdatePackage()) + SizeOrZero(getRemovalPackageForHighestVersion());
}

void InstalledPackageWithState::setUpdatePackageDownloadPercentage(int aPercentage)
{
    if (auto* candidate = getUpdatePackage())
        candidate->setDownloadPercentage(aPercentage);
}

void InstalledPackageWithState::setUpdatePackageStateAvailable(Package aPackage)
{
    iOperationInitiated = false;
    setUpdatePackageState(aPackage, Candidate::UpdatePackageAvailable);
}

void InstalledPackageWithState::setUpdatePackageStateFetched(Package aPackage)
{
    iOperationInitiated = false;
    setUpdatePackageState(aPackage, Candidate::UpdatePackageFetched);
}

// Leaves iOperationInitiated alone, unlike the available and fetched setters, which clear it even
// when the candidate is missing.
void InstalledPackageWithState::setUpdatePackageStateFetching(Package aPackage)
{
    setUpdatePackageState(aPackage, Candidate::UpdatePackageFetching);
}

void InstalledPackageWithState::setUpdatePackageState(Package aPackage, Candidate::UpdatePackageState aState)
{
    switch (aPackage) {
    case PackageUpdate:
        setUpdatePackageState(aState);
        return;
    case PackageRemoval:
        setRemovalPackageState(aState);
        return;
    case PackageRemovalHighestVersion:
        setRemovalHighestVersionPackageState(aState);
        return;
    }
    // Reached only for a value outside the enum; a missing candidate is skipped without a message
    // in setCandidateState().
    Logger::LogAllowed(Tag("setUpdatePackageState"),
                       QString("setUpdatePackageState '%1' did not find package '%2' in %3")
                           .arg(static_cast<int>(aState))
                           .arg(static_cast<int>(aPackage))
                           .arg(getName()),
                       true, Logger::ELogImportant, 0);
}

void InstalledPackageWithState::setUpdatePackageState(Candidate::UpdatePackageState aState)
{
    setCandidateState(PackageUpdate, "setUpdatePackageState", aState);
}

void InstalledPackageWithState::setRemovalPackageState(Candidate::UpdatePackageState aState)
{
    setCandidateState(PackageRemoval, "setRemovalPackageState", aState);
}

void InstalledPackageWithState::setRemovalHighestVersionPackageState(Candidate::UpdatePackageState aState)
{
    setCandidateState(PackageRemovalHighestVersion, "setRemovalHighestVersionPackageState", aState);
}

void InstalledPackageWithState::setCandidateState(Package aPackage, const char* aOperation,
                                                  Candidate::UpdatePackageState aState)
{
    auto* candidate = findOwnCandidate(aPackage);
    if (!candidate)
        return;
    Logger::LogAllowed(Tag(aOperation),
                       QString("%1 '%2' state %3")
                           .arg(aOperation)
                           .arg(candidate->getUpdateId())
                           .arg(static_cast<int>(aState)),
                       true, Logger::ELogImportant, 0);
    candidate->setPackageState(aState);
}

void InstalledPackageWithState::setUpdateAction(const UpdateAction& aAction)
{
    updateAction = aAction.getUpdateAction();
}

// The action makes candidate progress visible: getState() looks at a fetched or fetching candidate
// only under the matching action. PackageRemovalHighestVersion or a missing candidate leaves the
// action as it was.
void InstalledPackageWithState::updateInstalledPackageOperation(Package aPackage, bool aAutoUpdate)
{
    if (aPackage == PackageRemoval && findCandidate(PackageRemoval)) {
        setUpdateAction(UpdateAction(NChartfix::EOperationDelete, NChartfix::ETypeUndefined, false));
        return;
    }
    const Candidate* update = aPackage == PackageUpdate ? findCandidate(PackageUpdate) : nullptr;
    if (!update)
        return;
    setUpdateAction(
        UpdateAction(aAutoUpdate ? NChartfix::EOperationAutoUpdate : NChartfix::EOperationUpdate,
                     update->getIsPartial() ? NChartfix::ETypePartial : NChartfix::ETypeIncremental,
                     update->getIsForcePartial()));
}

void InstalledPackageWithState::updateStateForDeletionOfFetchedUpdatePackages()
{
    if (!allowedDeleteFetched())
        return;
    iOperationInitiated = false;
    // The action stays set, so an installed map in StateUpdateFetched goes to
    // StateUpdateAvailable: its update is no longer fetched, and the rule for installed maps finds
    // it available.
    setUpdatePackageState(Candidate::UpdatePackageAvailable);
    setRemovalHighestVersionPackageState(Candidate::UpdatePackageAvailable);
}

InstalledPackageWithState::PackageState InstalledPackageWithState::getState() const
{
    // Only these two candidates count; the state of the higher-version removal has no influence.
    const LodestarPackages::StateInputs inputs{getUpdateAction(), StateOrUnavailable(getUpdatePackage()),
                                               StateOrUnavailable(getRemovalPackage()), isInstalled()};
    const PackageState state = LodestarPackages::DeriveState(inputs);
    if (state == StateUnknown)
        Logger::LogAllowed(
            Tag("getState"),
            QString("ActionUpdate is set, with updatePackage state %1, unexpected state should "
                    "not have happened.")
                .arg(static_cast<int>(inputs.update)),
            true, Logger::ELogWarning, 0);
    return state;
}

bool InstalledPackageWithState::showInAvailableMapsList() const
{
    const PackageState state = getState();
    // StateFetching covers both first downloads and updates. isInstalled() tells them apart, so a
    // package in that state is either in this list or in the updates list, never in both.
    return state == StateNotInstalled || (state == StateFetching && !isInstalled());
}

bool InstalledPackageWithState::showInAvailableUpdatesList() const
{
    const PackageState state = getState();
    return state == StateUpdateAvailable || (state == StateFetching && isInstalled());
}

bool InstalledPackageWithState::showInInstalledMapsList() const
{
    switch (getState()) {
    // An installed map with an update available is listed here as well as among the updates.
    // StateNewMapFetched falls to the default, since that map is not installed yet.
    case StateInstalled:
    case StateRemovalFetching:
    case StateRemovalFetched:
    case StateUpdateAvailable:
    case StateUpdateFetched:
        return true;
    case StateFetching:
        return isInstalled();
    default:
        return false;
    }
}

bool InstalledPackageWithState::needsTransfer() const
{
    const PackageState state = getState();
    return state == StateNewMapFetched || state == StateRemovalFetched || state == StateUpdateFetched;
}

bool InstalledPackageWithState::allowedDeleteFetched() const
{
    return needsTransfer();
}
