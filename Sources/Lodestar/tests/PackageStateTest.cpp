// The package state model: the derived state with the application's list predicates, candidate
// selection, sizes, copies and the setters the application uses.
#include "support/PackageRecords.h"

#include <Lodestar/InstalledPackageWithState.h>

#include <Logger/LogCapture.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using namespace LodestarTest;
using Installed = InstalledPackageWithState;
using Candidate = UpdatePackageWithState;

// The first factor is a 64-bit literal, so multiples such as 5 * kGiB are computed in 64 bits; the
// same product in 32-bit integers would overflow.
constexpr int64_t kGiB = 1024LL * 1024 * 1024;

// Where the application shows a package and what it may do with it.
struct Lists
{
    // The constants below fill these five flags by position. As they all have the same type,
    // swapping two of them would still compile and quietly change what the table expects.
    bool availableMaps;
    bool availableUpdates;
    bool installedMaps;
    bool needsTransfer;
    bool deleteFetched;
};

// One row of the state table: the recorded action, the candidate states and the installed flag go
// in, the rest is expected. Rows are filled by position, so a new field belongs at the end with a
// default, as the last one has.
struct StateCase
{
    // Becomes part of the test name, so it must be unique within the table and made of characters
    // that GoogleTest accepts there, which excludes spaces and dashes.
    std::string name;
    NChartfix::TUpdateOperation action;
    // An absent candidate is not the same input as an unavailable one: the first leaves the record
    // without an entry, the second puts an entry there whose state is then set.
    std::optional<Candidate::UpdatePackageState> update;  // absent: no update candidate
    std::optional<Candidate::UpdatePackageState> removal; // absent: no removal candidate
    bool installed;
    Installed::PackageState expected;
    Lists lists;
    // True for the rows where an update action is recorded for a map that is not installed and
    // whose update is neither fetched nor being fetched.
    bool logsUnexpectedState = false;
};

// ctest lists the case by its name.
void PrintTo(const StateCase& aCase, std::ostream* aOut)
{
    *aOut << aCase.name;
}

// Builds the package in two steps. The record carries the candidates and the action, then the
// candidate states are set on the finished package, because the engine status has no value that
// leads to the fetching state.
Installed MakePackage(const StateCase& aCase)
{
    // Version 0 stands for a map that is not installed. Both candidates start from this same
    // version, so the removal is selected as the removal package and not as the one for the
    // highest version.
    const int32_t version = aCase.installed ? 1 : 0;
    std::vector<NChartfix::TUpdatePackage> candidates;
    // The conditions here and after the construction must stay the same: the getters return null
    // when no candidate matches, and their result is dereferenced below without a check.
    if (aCase.update)
        candidates.push_back(UpdateCandidate(11, version, 2));
    if (aCase.removal)
        candidates.push_back(RemovalCandidate(12, version));
    auto record = RegionRecord(version, candidates);
    record.updateAction = Action(aCase.action);
    Installed package(record);
    // The getter gives access to the package's own candidate, so the state set here is the one
    // getState works with later.
    if (aCase.update)
        package.getUpdatePackage()->setPackageState(*aCase.update);
    if (aCase.removal)
        package.getRemovalPackage()->setPackageState(*aCase.removal);
    // Returning the package keeps the states even if it is copied, since a package copy preserves
    // them. A copied candidate would fall back to its engine status.
    return package;
}

constexpr auto kNone = NChartfix::EOperationUndefined;
constexpr auto kAuto = NChartfix::EOperationAutoUpdate;
constexpr auto kUpdate = NChartfix::EOperationUpdate;
constexpr auto kDelete = NChartfix::EOperationDelete;
constexpr auto kAvailable = Candidate::UpdatePackageAvailable;
constexpr auto kFetched = Candidate::UpdatePackageFetched;
constexpr auto kUnavailable = Candidate::UpdatePackageUnavailable;
constexpr auto kFetching = Candidate::UpdatePackageFetching;
// Converts to an empty optional, which makes MakePackage leave that candidate out of the record.
constexpr std::nullopt_t kAbsent = std::nullopt;

//                               maps   updates installed transfer delete
constexpr Lists kNowhere{false, false, false, false, false};
// Also expected while a removal is being fetched: the map stays among the installed ones and there
// is nothing to transfer or delete yet.
constexpr Lists kInstalledOnly{false, false, true, false, false};
// Fetched data for an installed map, be it an update or a removal. The map leaves the updates list
// but stays in the installed list until the transfer.
constexpr Lists kWaitingForCar{false, false, true, true, true};
// Also expected while the update is being fetched, so starting a download does not take the map
// out of the updates list.
constexpr Lists kUpdateOffered{false, true, true, false, false};
// Holds for a map that is not installed even when it has no candidates at all, and while its data
// is being fetched.
constexpr Lists kOfferedMap{true, false, false, false, false};
// Once fetched, a new map is in none of the three lists, yet it can be transferred or its data
// deleted.
constexpr Lists kNewMapFetched{false, false, false, true, true};

// Fetching and fetched states count only together with a matching action: a fetched update gives
// StateUpdateFetched with kUpdate or kAuto, but plain StateInstalled with kNone. With kDelete a
// fetched or fetching removal decides, whatever the update state; if the removal is merely
// available, the result is the same as without an action. On a map that is not installed, kDelete
// has no effect, while an update action without fetched or fetching data ends in StateUnknown.
const StateCase kStateCases[] = {
    {"UpdateFetchedOnInstalledMap", kUpdate, kFetched, kAbsent, true, Installed::StateUpdateFetched,
     kWaitingForCar},
    {"AutoUpdateFetchedOnInstalledMap", kAuto, kFetched, kAvailable, true, Installed::StateUpdateFetched,
     kWaitingForCar},
    {"UpdateFetchedForNewMap", kUpdate, kFetched, kAbsent, false, Installed::StateNewMapFetched,
     kNewMapFetched},
    {"UpdateBeingFetchedForInstalledMap", kUpdate, kFetching, kAbsent, true, Installed::StateFetching,
     kUpdateOffered},
    {"UpdateBeingFetchedForNewMap", kAuto, kFetching, kAbsent, false, Installed::StateFetching, kOfferedMap},
    {"RemovalFetched", kDelete, kAvailable, kFetched, true, Installed::StateRemovalFetched, kWaitingForCar},
    {"RemovalFetchedWhateverTheUpdateState", kDelete, kFetching, kFetched, true,
     Installed::StateRemovalFetched, kWaitingForCar},
    {"RemovalBeingFetched", kDelete, kAbsent, kFetching, true, Installed::StateRemovalFetching,
     kInstalledOnly},
    {"DeleteWithRemovalAvailableShowsTheOfferedUpdate", kDelete, kAvailable, kAvailable, true,
     Installed::StateUpdateAvailable, kUpdateOffered},
    {"UpdateOffered", kNone, kAvailable, kAvailable, true, Installed::StateUpdateAvailable, kUpdateOffered},
    {"UpdateActionWithUpdateStillAvailable", kUpdate, kAvailable, kAbsent, true,
     Installed::StateUpdateAvailable, kUpdateOffered},
    {"UnavailableUpdateIsNoUpdate", kNone, kUnavailable, kAvailable, true, Installed::StateInstalled,
     kInstalledOnly},
    {"FetchedUpdateWithoutAction", kNone, kFetched, kAbsent, true, Installed::StateInstalled, kInstalledOnly},
    {"FetchingUpdateWithoutAction", kNone, kFetching, kAbsent, true, Installed::StateInstalled,
     kInstalledOnly},
    {"InstalledWithoutCandidates", kNone, kAbsent, kAbsent, true, Installed::StateInstalled, kInstalledOnly},
    {"DeleteOfInstalledMapWithoutCandidates", kDelete, kAbsent, kAbsent, true, Installed::StateInstalled,
     kInstalledOnly},
    {"UpdateActionOnNewMapWithUpdateAvailable", kUpdate, kAvailable, kAbsent, false, Installed::StateUnknown,
     kNowhere, true},
    {"UpdateActionOnNewMapWithUpdateUnavailable", kAuto, kUnavailable, kAbsent, false,
     Installed::StateUnknown, kNowhere, true},
    {"UpdateActionOnNewMapWithoutCandidates", kUpdate, kAbsent, kAbsent, false, Installed::StateUnknown,
     kNowhere, true},
    {"OfferedMap", kNone, kAvailable, kAbsent, false, Installed::StateNotInstalled, kOfferedMap},
    {"OfferedMapWithFetchedUpdateButNoAction", kNone, kFetched, kAbsent, false, Installed::StateNotInstalled,
     kOfferedMap},
    {"NotInstalledWithoutCandidates", kNone, kAbsent, kAbsent, false, Installed::StateNotInstalled,
     kOfferedMap},
    {"DeleteOnMapNotInstalled", kDelete, kAvailable, kAvailable, false, Installed::StateNotInstalled,
     kOfferedMap},
};

class PackageStateTable : public testing::TestWithParam<StateCase>
{};

TEST_P(PackageStateTable, StateAndLists)
{
    const StateCase& c = GetParam();
    // Has to exist before getState runs, otherwise the message checked further down could not be
    // captured.
    LogCapture log;
    const Installed package = MakePackage(c);

    EXPECT_EQ(package.getState(), c.expected);
    EXPECT_EQ(package.showInAvailableMapsList(), c.lists.availableMaps);
    EXPECT_EQ(package.showInAvailableUpdatesList(), c.lists.availableUpdates);
    EXPECT_EQ(package.showInInstalledMapsList(), c.lists.installedMaps);
    EXPECT_EQ(package.needsTransfer(), c.lists.needsTransfer);
    EXPECT_EQ(package.allowedDeleteFetched(), c.lists.deleteFetched);

    // A missing update candidate is reported like an unavailable one. The row
    // UpdateActionOnNewMapWithoutCandidates therefore expects state 2 in the text, and
    // UpdateActionOnNewMapWithUpdateAvailable expects state 0.
    const QString unexpected = QString("ActionUpdate is set, with updatePackage state %1, unexpected state "
                                       "should not have happened.")
                                   .arg(c.update ? int(*c.update) : int(kUnavailable));
    // Checks both directions: rows with the flag must log the message, and the other rows must
    // not.
    EXPECT_EQ(log.contains("InstalledPackageWithState::getState", unexpected), c.logsUnexpectedState);
    // Whatever getState logs must have level 4. For rows where it logs nothing the loop has
    // nothing to check and passes.
    for (const auto& entry : log.entries()) {
        if (entry.tag == "InstalledPackageWithState::getState") {
            EXPECT_EQ(entry.level, 4u);
        }
    }
}

// The generator replaces the running index with the row's name, giving for example
// Rules/PackageStateTable.StateAndLists/OfferedMap.
INSTANTIATE_TEST_SUITE_P(Rules, PackageStateTable, testing::ValuesIn(kStateCases),
                         [](const testing::TestParamInfo<StateCase>& aInfo) { return aInfo.param.name; });

TEST(PackageState, CandidatesComeFromTheEngineStatus)
{
    // Status 0, 1, 2 give the states of the same number; the state is then the application's own.
    const Installed package(RegionRecord(
        1, {UpdateCandidate(11, 1, 2, 1), RemovalCandidate(12, 1, 2), RemovalCandidate(13, 2, 0)}));
    // Candidate 11 has status 1 and so starts as fetched. Removal 12 has status 2 and is
    // unavailable, and removal 13 has status 0 and is available.
    EXPECT_EQ(package.getUpdatePackage()->getPackageState(), Candidate::UpdatePackageFetched);
    EXPECT_EQ(package.getRemovalPackage()->getPackageState(), Candidate::UpdatePackageUnavailable);
    EXPECT_EQ(package.getRemovalPackageForHighestVersion()->getPackageState(),
              Candidate::UpdatePackageAvailable);
    // Counts the candidates in the record, including the unavailable one.
    EXPECT_EQ(package.candidateCount(), 3);
    // The percentage starts at 0 even for a candidate that is already fetched; it is not derived
    // from the status.
    EXPECT_EQ(package.getUpdatePackage()->getDownloadPercentage(), 0);

    // A status outside 0 to 2 falls back to unavailable, so an unknown value does not offer a
    // package. A default-constructed candidate starts the same way.
    Candidate unknownStatus(UpdateCandidate(14, 1, 2, 7));
    EXPECT_EQ(unknownStatus.getPackageState(), Candidate::UpdatePackageUnavailable);
    EXPECT_EQ(Candidate().getPackageState(), Candidate::UpdatePackageUnavailable);
}

TEST(PackageState, TheFirstMatchingCandidateIsSelected)
{
    // Installed at version 2: removal from 1 (below) is nobody's, removal from 2 is the removal
    // package, from 3 and 4 the first is the one for the highest version.
    const Installed package(
        RegionRecord(2, {RemovalCandidate(20, 1), RemovalCandidate(21, 3), UpdateCandidate(22, 2, 3),
                         RemovalCandidate(23, 2), UpdateCandidate(24, 2, 4), RemovalCandidate(25, 4),
                         RemovalCandidate(26, 2)}));
    // Candidate 24 leads to the higher version 4, but 22 comes first in the record. Order decides,
    // not the version.
    EXPECT_EQ(package.getUpdatePackage()->getUpdateId(), 22);
    // Both 23 and 26 remove version 2, the installed one; the earlier is taken.
    EXPECT_EQ(package.getRemovalPackage()->getUpdateId(), 23);
    // Removal 21 is from version 3 and 25 from version 4. Despite the getter's name, the first one
    // above the installed version wins, not the one with the greatest version.
    EXPECT_EQ(package.getRemovalPackageForHighestVersion()->getUpdateId(), 21);

    // The only candidate removes version 1 while version 2 is installed, so nothing matches and
    // each getter returns null. Callers have to check before they use the result.
    const Installed onlyBelow(RegionRecord(2, {RemovalCandidate(20, 1)}));
    EXPECT_EQ(onlyBelow.getRemovalPackage(), nullptr);
    EXPECT_EQ(onlyBelow.getRemovalPackageForHighestVersion(), nullptr);
    EXPECT_EQ(onlyBelow.getUpdatePackage(), nullptr);
}

TEST(PackageState, SizesAreSixtyFourBits)
{
    // A 3 GiB update and a 2 GiB removal for the highest version: 5 GiB, not a negative number
    // that would pass the application's free-space check.
    const Installed package(
        RegionRecord(1,
                     {UpdateCandidate(11, 1, 2, 0, 3 * kGiB), RemovalCandidate(12, 1, 0, 7 * kGiB),
                      RemovalCandidate(13, 2, 0, 2 * kGiB)},
                     Ids(), 4 * kGiB));
    // The update's 3 GiB and the 2 GiB removal from version 2 add up to 5 GiB. The 7 GiB removal
    // of the installed version 1 is not counted.
    EXPECT_EQ(package.calculateDownloadSize(), 5 * kGiB);
    // This is the size stored for the region itself, independent of its candidates. Cut to 32
    // bits, 4 GiB would become 0.
    EXPECT_EQ(package.getSizeInBytes(), 4 * kGiB);
    EXPECT_EQ(package.getUpdatePackage()->getSizeInBytes(), 3 * kGiB);

    EXPECT_EQ(Installed(RegionRecord(1)).calculateDownloadSize(), 0);
    // A removal of the installed version adds nothing to the download, even when it is the sole
    // candidate.
    EXPECT_EQ(Installed(RegionRecord(1, {RemovalCandidate(12, 1, 0, 77)})).calculateDownloadSize(), 0);
    // The removal for the highest version counts without an update beside it, here 77 bytes.
    EXPECT_EQ(Installed(RegionRecord(1, {RemovalCandidate(13, 4, 0, 77)})).calculateDownloadSize(), 77);
}

TEST(PackageState, GettersDecodeTheEngineTexts)
{
    // The two escaped bytes are the UTF-8 form of ü. The second escape ends before the r because
    // that is not a hexadecimal digit; a letter from a to f there would be read as part of it.
    auto record = RegionRecord(1, {UpdateCandidate(11, 1, 2)}, Ids(), 5000, "Baden-W\xc3\xbcrttemberg");
    record.updateAction = Action(kUpdate, NChartfix::ETypePartial, true);
    const Installed package(record);
    // Decoding the bytes as Latin-1 would give two characters in place of the ü and fail here.
    EXPECT_EQ(package.getName(), QString::fromUtf8("Baden-Württemberg"));
    EXPECT_EQ(package.getVersionName(), "2016.Q1");
    EXPECT_EQ(package.getMapDataReleaseDate(), "2016-01");
    EXPECT_EQ(package.getProductId(), 3);
    EXPECT_EQ(package.getRegionId(), 1);
    EXPECT_FALSE(package.isAllRegions());
    EXPECT_TRUE(package.isInstalled());
    EXPECT_EQ(package.getUpdateAction(), UpdateAction(kUpdate, NChartfix::ETypePartial, true));
    // The raw record must still carry the operation that the wrapped action reports.
    EXPECT_EQ(package.getInstalledPackage().updateAction.operation, kUpdate);
    EXPECT_EQ(package.getUpdatePackage()->getVersionName(), "2016.Q2");
    EXPECT_TRUE(Installed(ProductRecord(1, 1)).isAllRegions());

    // A removal has no target version, and its name is a null string, which is stricter than an
    // empty one: isEmpty would also accept a string that is set but has no characters.
    EXPECT_TRUE(Candidate(RemovalCandidate(12, 1)).getVersionName().isNull());
}

TEST(PackageCopies, CandidateCopyTakesItsStateFromTheEngineStatus)
{
    // Status 0 means available, so the fetching state set next differs from what the status alone
    // would give.
    Candidate fetching(UpdateCandidate(11, 1, 2, 0));
    fetching.setPackageState(Candidate::UpdatePackageFetching);
    fetching.setDownloadPercentage(40);
    fetching.setObjectName("row");

    const Candidate copy(fetching);
    // The copy derives its state from status 0 again and loses the fetching state, while the
    // percentage of 40 is carried over.
    EXPECT_EQ(copy.getPackageState(), Candidate::UpdatePackageAvailable);
    EXPECT_EQ(copy.getDownloadPercentage(), 40);
    // Object name and parent belong to the QObject, not to the package data, so the copy starts
    // without them.
    EXPECT_TRUE(copy.objectName().isEmpty());
    EXPECT_EQ(copy.parent(), nullptr);

    // The target starts as another candidate with status 1, so its id, state and percentage all
    // have to change for the checks to pass.
    Candidate assigned(RemovalCandidate(30, 4, 1));
    assigned = fetching;
    EXPECT_EQ(assigned.getUpdateId(), 11);
    EXPECT_EQ(assigned.getPackageState(), Candidate::UpdatePackageAvailable);
    EXPECT_EQ(assigned.getDownloadPercentage(), 40);

    // Self-assignment must leave the object alone. If it ran the normal path, the state would be
    // derived from status 0 and fall back to available.
    Candidate& self = fetching;
    fetching = self;
    EXPECT_EQ(fetching.getPackageState(), Candidate::UpdatePackageFetching);
}

TEST(PackageCopies, CandidateEqualityComparesRecordAndStateNotPercentage)
{
    Candidate first(UpdateCandidate(11, 1, 2, 0, 5 * kGiB));
    Candidate second(UpdateCandidate(11, 1, 2, 0, 5 * kGiB));
    // Only the percentage differs at this point and the two are still equal; the state set
    // afterwards is what separates them.
    second.setDownloadPercentage(70);
    EXPECT_TRUE(first == second);
    second.setPackageState(Candidate::UpdatePackageFetching);
    EXPECT_FALSE(first == second);
    // The sizes differ only above 32 bits.
    EXPECT_FALSE(Candidate(UpdateCandidate(11, 1, 2, 0, 1)) ==
                 Candidate(UpdateCandidate(11, 1, 2, 0, kGiB * 4 + 1)));
}

TEST(PackageCopies, PackageCopySharesCandidatesUntilOneSideChangesThem)
{
    Installed original(
        RegionRecord(1, {UpdateCandidate(11, 1, 2), RemovalCandidate(12, 1), RemovalCandidate(13, 2)}));
    // Update and highest-version removal are set to fetching and the removal of the installed
    // version stays available, so the copy can be checked for mixed states.
    original.setUpdatePackageStateFetching(Installed::PackageUpdate);
    original.setUpdatePackageStateFetching(Installed::PackageRemovalHighestVersion);
    original.initiateOperation();
    original.setObjectName("original");

    Installed copy(original);
    // The operation flag stays with the original: a copy starts with no operation initiated.
    EXPECT_FALSE(copy.isOperationInitiated());
    EXPECT_TRUE(copy.objectName().isEmpty());
    EXPECT_EQ(copy.getState(), original.getState());
    // Unlike a copied candidate, a copied package keeps the fetching state of its candidates.
    EXPECT_EQ(copy.getUpdatePackage()->getPackageState(), Candidate::UpdatePackageFetching);

    // Changing one candidate of the copy leaves the original alone, and the copy's other candidates
    // keep their states.
    copy.setUpdatePackageStateFetched(Installed::PackageRemoval);
    // The change must reach the copy alone. Were the candidates still shared after the setter, the
    // original's removal would read as fetched too.
    EXPECT_EQ(copy.getRemovalPackage()->getPackageState(), Candidate::UpdatePackageFetched);
    EXPECT_EQ(original.getRemovalPackage()->getPackageState(), Candidate::UpdatePackageAvailable);
    EXPECT_EQ(copy.getUpdatePackage()->getPackageState(), Candidate::UpdatePackageFetching);
    EXPECT_EQ(copy.getRemovalPackageForHighestVersion()->getPackageState(), Candidate::UpdatePackageFetching);

    Installed assigned;
    // Both target and source have the flag set before the assignment, so the false result shows
    // that it is reset, neither kept nor taken over.
    assigned.initiateOperation();
    assigned = original;
    EXPECT_FALSE(assigned.isOperationInitiated());
    EXPECT_EQ(assigned.getRegionId(), 1);
    EXPECT_EQ(assigned.getUpdatePackage()->getPackageState(), Candidate::UpdatePackageFetching);

    // Self-assignment must not reset the flag as an ordinary assignment does.
    Installed& self = original;
    original = self;
    EXPECT_TRUE(original.isOperationInitiated());
}

TEST(PackageCopies, CandidatesKeepTheirStatesWhenTheListGrows)
{
    Installed package(RegionRecord(1, {UpdateCandidate(11, 1, 2)}));
    package.setUpdatePackageStateFetching(Installed::PackageUpdate);
    // Adds 40 removals, ids 20 to 59, so that the list has to grow several times. A candidate
    // copied while it grows would return to its engine status, and the update would no longer be
    // fetching.
    for (int id = 20; id < 60; ++id)
        package.insertUpdatePackage(Candidate(RemovalCandidate(id, 5)));
    EXPECT_EQ(package.getUpdatePackage()->getPackageState(), Candidate::UpdatePackageFetching);
    // One update from the record plus 40 inserted removals.
    EXPECT_EQ(package.candidateCount(), 41);
}

TEST(PackageCopies, EqualityIsTheRecordWithoutTheAction)
{
    auto record = RegionRecord(1, {UpdateCandidate(11, 1, 2)});
    Installed first(record);
    // The second package differs in its action, its operation flag and the state of its candidate,
    // and none of these takes part in the comparison.
    record.updateAction = Action(kDelete);
    Installed second(record);
    second.initiateOperation();
    second.setUpdatePackageStateFetching(Installed::PackageUpdate);
    EXPECT_TRUE(first == second);

    // The size is 4 GiB above 5000, so its lower 32 bits are those of 5000 and a shortened
    // comparison would miss the difference.
    auto otherSize = RegionRecord(1, {UpdateCandidate(11, 1, 2)}, Ids(), 5000 + 4 * kGiB);
    EXPECT_FALSE(first == Installed(otherSize));
    // The candidate's engine status is part of the record and does count, unlike the state set
    // through the package above.
    auto otherCandidate = RegionRecord(1, {UpdateCandidate(11, 1, 2, 1)});
    EXPECT_FALSE(first == Installed(otherCandidate));
    auto moreCandidates = RegionRecord(1, {UpdateCandidate(11, 1, 2), RemovalCandidate(12, 1)});
    EXPECT_FALSE(first == Installed(moreCandidates));
}

TEST(PackageSetters, StateSettersAndTheOperationFlag)
{
    LogCapture log;
    Installed package(
        RegionRecord(1, {UpdateCandidate(11, 1, 2), RemovalCandidate(12, 1), RemovalCandidate(13, 2)}));
    package.initiateOperation();
    package.setUpdatePackageStateFetching(Installed::PackageUpdate);
    // Moving to fetching keeps the operation flag; moving to fetched or available, as below,
    // clears it.
    EXPECT_TRUE(package.isOperationInitiated());
    // The message names the candidate's update id and the state as a number, 3 for fetching. Each
    // of the three selectors logs under its own function name.
    EXPECT_TRUE(log.contains("InstalledPackageWithState::setUpdatePackageState",
                             "setUpdatePackageState '11' state 3"));

    package.setUpdatePackageStateFetched(Installed::PackageRemovalHighestVersion);
    EXPECT_FALSE(package.isOperationInitiated());
    EXPECT_EQ(package.getRemovalPackageForHighestVersion()->getPackageState(),
              Candidate::UpdatePackageFetched);
    EXPECT_TRUE(log.contains("InstalledPackageWithState::setRemovalHighestVersionPackageState",
                             "setRemovalHighestVersionPackageState '13' state 1"));

    package.initiateOperation();
    package.setUpdatePackageStateAvailable(Installed::PackageRemoval);
    EXPECT_FALSE(package.isOperationInitiated());
    EXPECT_TRUE(log.contains("InstalledPackageWithState::setRemovalPackageState",
                             "setRemovalPackageState '12' state 0"));

    // An unknown selector changes nothing and says so.
    package.setUpdatePackageStateFetched(static_cast<Installed::Package>(7));
    // The message carries the requested state 1, the selector 7 and the region's name, and uses
    // the tag of the update package's setter.
    EXPECT_TRUE(log.contains("InstalledPackageWithState::setUpdatePackageState",
                             "setUpdatePackageState '1' did not find package '7' in Bavaria"));

    package.setUpdatePackageDownloadPercentage(55);
    EXPECT_EQ(package.getUpdatePackage()->getDownloadPercentage(), 55);

    // Without the candidate nothing happens.
    Installed bare(RegionRecord(1));
    // Drops the messages of the steps above, so that the emptiness check covers only the calls on
    // the bare package.
    log.clear();
    bare.setUpdatePackageStateFetching(Installed::PackageUpdate);
    bare.setUpdatePackageDownloadPercentage(10);
    // A known selector without its candidate is ignored silently, in contrast to the unknown
    // selector, which is logged.
    EXPECT_TRUE(log.entries().empty());
    EXPECT_EQ(bare.getState(), Installed::StateInstalled);
}

// One row for updateInstalledPackageOperation: the candidates of a region at version 1, the two
// arguments and the action that must be recorded afterwards.
struct OperationCase
{
    std::string name;
    std::vector<NChartfix::TUpdatePackage> candidates;
    Installed::Package package;
    // Chooses between kAuto and kUpdate for an update. It has no influence on a removal: the
    // Delete row passes true and still expects kDelete.
    bool autoUpdate;
    UpdateAction expected;
};

// ctest lists the case by its name.
void PrintTo(const OperationCase& aCase, std::ostream* aOut)
{
    *aOut << aCase.name;
}

class RecordedOperation : public testing::TestWithParam<OperationCase>
{};

TEST_P(RecordedOperation, ActionForActionsJson)
{
    const OperationCase& c = GetParam();
    auto record = RegionRecord(1, c.candidates);
    record.updateAction = Action(kNone, NChartfix::ETypeIncremental, true); // recognisably unchanged
    Installed package(record);
    package.updateInstalledPackageOperation(c.package, c.autoUpdate);
    // The result is checked through the getter and in the raw record, so the two views of the
    // action cannot drift apart unnoticed.
    EXPECT_EQ(package.getUpdateAction(), c.expected);
    EXPECT_EQ(UpdateAction(package.getInstalledPackage().updateAction), c.expected);
}

// Must hold the same values as the action that ActionForActionsJson puts into the record. They
// match none of the actions the other rows expect, so an action left untouched can be told from a
// newly written one.
const UpdateAction kUnchanged(kNone, NChartfix::ETypeIncremental, true);
// The two trailing flags decide the recorded action: both true lead to ETypePartial with true,
// both false to ETypeIncremental with false.
const auto kPartialForced = UpdateCandidate(11, 1, 2, 0, 1000, true, true);
const auto kIncremental = UpdateCandidate(11, 1, 2, 0, 1000, false, false);

// An action is recorded only if the selected candidate exists. In DeleteWithoutRemovalPackage the
// removal is from version 2 while version 1 is installed, so it does not qualify and the old
// action stays. The selector for the highest version records nothing even though its candidate is
// there.
INSTANTIATE_TEST_SUITE_P(
    Operations, RecordedOperation,
    testing::Values(OperationCase{"AutoPartial",
                                  {kPartialForced},
                                  Installed::PackageUpdate,
                                  true,
                                  UpdateAction(kAuto, NChartfix::ETypePartial, true)},
                    OperationCase{"ManualPartial",
                                  {kPartialForced},
                                  Installed::PackageUpdate,
                                  false,
                                  UpdateAction(kUpdate, NChartfix::ETypePartial, true)},
                    OperationCase{"Incremental",
                                  {kIncremental},
                                  Installed::PackageUpdate,
                                  false,
                                  UpdateAction(kUpdate, NChartfix::ETypeIncremental, false)},
                    OperationCase{"Delete",
                                  {kIncremental, RemovalCandidate(12, 1)},
                                  Installed::PackageRemoval,
                                  true,
                                  UpdateAction(kDelete, NChartfix::ETypeUndefined, false)},
                    OperationCase{"DeleteWithoutRemovalPackage",
                                  {kIncremental, RemovalCandidate(12, 2)},
                                  Installed::PackageRemoval,
                                  false,
                                  kUnchanged},
                    OperationCase{"UpdateWithoutUpdatePackage",
                                  {RemovalCandidate(12, 1)},
                                  Installed::PackageUpdate,
                                  false,
                                  kUnchanged},
                    OperationCase{"HighestVersionRemovalIsNoOperation",
                                  {RemovalCandidate(13, 2)},
                                  Installed::PackageRemovalHighestVersion,
                                  false,
                                  kUnchanged}),
    [](const testing::TestParamInfo<OperationCase>& aInfo) { return aInfo.param.name; });

TEST(PackageSetters, DeletingFetchedDataPutsFetchedCandidatesBack)
{
    // Update fetched, waiting for the car: the update and the highest-version removal go back to
    // available; the removal of the installed version and the action stay.
    auto record =
        RegionRecord(1, {UpdateCandidate(11, 1, 2), RemovalCandidate(12, 1), RemovalCandidate(13, 2)});
    // Without an update action the fetched candidate would leave the package in StateInstalled,
    // and the reset below would have nothing to act on.
    record.updateAction = Action(kUpdate, NChartfix::ETypeIncremental);
    Installed package(record);
    package.setUpdatePackageStateFetched(Installed::PackageUpdate);
    package.setUpdatePackageStateFetched(Installed::PackageRemovalHighestVersion);
    package.setUpdatePackageStateFetching(Installed::PackageRemoval);
    package.initiateOperation();
    // The reset depends on this state, so the test stops here if it is not reached; the later
    // checks would otherwise say nothing about the reset.
    ASSERT_EQ(package.getState(), Installed::StateUpdateFetched);

    package.updateStateForDeletionOfFetchedUpdatePackages();
    EXPECT_FALSE(package.isOperationInitiated());
    EXPECT_EQ(package.getUpdatePackage()->getPackageState(), Candidate::UpdatePackageAvailable);
    EXPECT_EQ(package.getRemovalPackageForHighestVersion()->getPackageState(),
              Candidate::UpdatePackageAvailable);
    // Was fetching before the call and must stay so, which shows that the reset does not touch
    // every candidate.
    EXPECT_EQ(package.getRemovalPackage()->getPackageState(), Candidate::UpdatePackageFetching);
    EXPECT_TRUE(package.getUpdateAction().isUpdateOperation());
    // The update action is still recorded, but with the update merely available again the map is
    // back to being offered an update.
    EXPECT_EQ(package.getState(), Installed::StateUpdateAvailable);

    // In any other state nothing changes.
    Installed fetching(record);
    // With the update action from the record this gives StateFetching, a state in which the call
    // has nothing to put back.
    fetching.setUpdatePackageStateFetching(Installed::PackageUpdate);
    fetching.initiateOperation();
    fetching.updateStateForDeletionOfFetchedUpdatePackages();
    // The reset above cleared this flag, so finding it still set shows that the call left the
    // package alone.
    EXPECT_TRUE(fetching.isOperationInitiated());
    EXPECT_EQ(fetching.getState(), Installed::StateFetching);
}

TEST(PackageSetters, ClearingTheOperationEmptiesTheAction)
{
    auto record = RegionRecord(1, {UpdateCandidate(11, 1, 2)});
    record.updateAction = Action(kAuto, NChartfix::ETypePartial, true);
    Installed package(record);
    package.initiateOperation();
    package.clearInstalledPackageOperation();
    EXPECT_FALSE(package.isOperationInitiated());
    // The cleared action equals a default-constructed one, which counts neither as an update nor
    // as a delete operation.
    EXPECT_EQ(package.getUpdateAction(), UpdateAction());
    EXPECT_FALSE(package.getUpdateAction().isUpdateOperation());
    EXPECT_FALSE(package.getUpdateAction().isDeleteOperation());
}

TEST(PackageSetters, InsertedCandidatesJoinTheRecord)
{
    Installed package(RegionRecord(1));
    Candidate update(UpdateCandidate(11, 1, 2));
    // Only the region differs from the default ids, so the refusal below can be put down to the
    // region alone.
    Ids otherRegion;
    otherRegion.region = 2;
    EXPECT_TRUE(package.relatesToUpdatePackage(update));
    // The candidate goes from version 7 to 9 while version 1 is installed and still relates to the
    // package: versions are not compared here.
    EXPECT_TRUE(package.relatesToUpdatePackage(Candidate(UpdateCandidate(11, 7, 9))));
    EXPECT_FALSE(package.relatesToUpdatePackage(
        Candidate(UpdateCandidate(11, 1, 2, 0, 1, false, false, otherRegion))));

    package.insertUpdatePackage(update);
    package.insertUpdatePackage(Candidate(RemovalCandidate(12, 1)));
    // Stops the test on a wrong count, because the next lines index the first two entries.
    ASSERT_EQ(package.getInstalledPackage().updatePackages.size(), 2u);
    // Inserted candidates are appended in order. This matters because the first match is the one
    // selected.
    EXPECT_EQ(package.getInstalledPackage().updatePackages[0].updateId, 11);
    EXPECT_EQ(package.getInstalledPackage().updatePackages[1].updateId, 12);
    EXPECT_EQ(package.getRemovalPackage()->getUpdateId(), 12);
    // The state follows the inserted update without a further call: no action is recorded, the map
    // is installed and an update is available.
    EXPECT_EQ(package.getState(), Installed::StateUpdateAvailable);
}

} // namespace
