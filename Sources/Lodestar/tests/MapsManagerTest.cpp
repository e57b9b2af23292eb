// The maps manager on its own: the engine's reports (made here from another thread, as the library
// thread makes them) change the list on the manager's thread, in order, with the signals in order;
// the device-wide questions; the downloading flag. The adapter has no engine here.
#include "support/PackageRecords.h"
#include "support/SignalLog.h"

#include <Lodestar/LodestarLibraryAdapter.h>
#include <Lodestar/NdsMapsManager.h>

#include <Logger/LogCapture.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

using namespace LodestarTest;
using Installed = InstalledPackageWithState;
using Candidate = UpdatePackageWithState;

// Sets up a maps manager with an adapter that has no engine, plus a log of the manager's signals.
// Tests hand it installed packages and a catalog, let the event loop apply them, and then look at
// the list, the package states and the order of signals. Reports about tasks follow the same path:
// they are queued by the caller and take effect on the manager's thread. Further tests put the
// device-wide questions to small lists, and the last ones go through the adapter on a real second
// thread.
class MapsManager : public testing::Test
{
protected:
    // Runs a report on another thread, as the engine's library thread does.
    template <typename Report> void FromLibraryThread(Report aReport)
    {
        // Joining here means that the report has been handed over completely on return, but its
        // effect still waits for Settle.
        std::thread library(aReport);
        library.join();
    }

    // The test's thread is the manager's thread, so this runs the queued changes in the order they
    // were posted.
    void Settle() { QCoreApplication::processEvents(); }

    // Only the region is set. The other ids keep their defaults, so all these records belong to
    // the same product.
    Ids Region(int aRegion) const
    {
        Ids ids;
        ids.region = aRegion;
        return ids;
    }

    // Product EUROPE (navigation) with regions 1 (installed at 1) and 2 (offered).
    std::vector<NChartfix::TInstalledPackage> Device() const
    {
        // Version 0 marks a map that is offered but not installed. Region 2 therefore ends up as
        // StateNotInstalled when a candidate for it arrives.
        return {ProductRecord(1, 1), RegionRecord(1, {}, Region(1)),
                RegionRecord(0, {}, Region(2), 0, "Saxony")};
    }

    // The installed packages must come first, because catalog candidates are attached to packages
    // already in the list. Clearing the log at the end leaves a test with only the signals it
    // causes itself.
    void LoadDevice(const std::vector<NChartfix::TUpdatePackage>& aCatalog)
    {
        manager->FetchInstalledProductsRegions(Device(), NChartfix::EErrorNone);
        manager->UpdateCatalog(aCatalog, NChartfix::EErrorNone);
        Settle();
        log.Clear();
    }

    // Gives the list's own object, not a copy, so a change made through it is seen by the manager.
    // The pointer is null when the region is not in the list.
    NdsMapsManager::PackagePtr PackageOfRegion(int aRegion) const
    {
        for (const auto& package : manager->GetDownloadedPackagesWithState()) {
            if (package->getRegionId() == aRegion)
                return package;
        }
        return {};
    }

    // The order of these three members matters: the manager is built with the adapter, and the log
    // with the manager. They are destroyed in reverse, so the log goes first.
    QSharedPointer<LodestarLibraryAdapter> adapter = QSharedPointer<LodestarLibraryAdapter>::create();
    QSharedPointer<NdsMapsManager> manager = QSharedPointer<NdsMapsManager>::create(adapter);
    SignalLog log{*manager};
};

// The list is still empty after the other thread has finished and is filled only by Settle. The
// manager then asks for the catalog by itself.
TEST_F(MapsManager, InstalledProductsRebuildTheListOnTheManagersThreadAndAskForTheCatalog)
{
    LogCapture lines;
    FromLibraryThread([&] { manager->FetchInstalledProductsRegions(Device(), NChartfix::EErrorNone); });
    EXPECT_TRUE(manager->GetDownloadedPackagesWithState().isEmpty())
        << "changes wait for the manager's thread";
    Settle();

    const auto packages = manager->GetDownloadedPackagesWithState();
    ASSERT_EQ(packages.size(), 3);
    EXPECT_TRUE(packages[0]->isAllRegions());
    EXPECT_EQ(packages[1]->getRegionId(), 1);
    EXPECT_EQ(packages[2]->getName(), "Saxony");
    // The flag stays on after this result, since the catalog request follows it.
    EXPECT_TRUE(manager->IsDownloading());
    EXPECT_EQ(log.Names(), QStringList{"DownloadStatusChanged"});
    EXPECT_TRUE(log.AllOnThisThread());
    EXPECT_TRUE(lines.contains("NdsMapsManager::FetchInstalledProductsRegions", "Job Error: 0"));
    // The catalog request reached the adapter (which has no engine here).
    EXPECT_TRUE(
        lines.contains("LodestarLibraryAdapter::GetUpdateCatalog", "Chartfix Engine is not available."));
}

// Success with no packages is not treated as a failure, so the catalog is requested here too.
TEST_F(MapsManager, EmptySuccessfulResultStillAsksForTheCatalog)
{
    LogCapture lines;
    manager->FetchInstalledProductsRegions({}, NChartfix::EErrorNone);
    Settle();
    EXPECT_TRUE(manager->IsDownloading());
    EXPECT_TRUE(
        lines.contains("LodestarLibraryAdapter::GetUpdateCatalog", "Chartfix Engine is not available."));
}

TEST_F(MapsManager, FailedInstalledProductsEmptyTheListAndAskForNothing)
{
    // Fills the list first, so that there is something for the failed result to remove.
    LoadDevice({});
    LogCapture lines;
    FromLibraryThread([&] { manager->FetchInstalledProductsRegions(Device(), NChartfix::EErrorMapAccess); });
    Settle();
    EXPECT_TRUE(manager->GetDownloadedPackagesWithState().isEmpty());
    // The 2 is the number of EErrorMapAccess. The second value is 1 for results of the list and
    // the catalog, and 0 for scheduled tasks.
    EXPECT_EQ(log.Names(), QStringList{"ActionsCheckSums(2,1)"});
    EXPECT_TRUE(lines.contains("NdsMapsManager::FetchInstalledProductsRegions", "Job Error: 2"));
    EXPECT_FALSE(lines.contains("LodestarLibraryAdapter::GetUpdateCatalog", "not available"));
}

// Five candidates go in and three find a package: 11 and 12 go to region 1, and 21 to region 2.
// Candidate 10 is for the product level, region 0, and is passed over silently. Candidate 31 names
// region 9, which is not on the device, and is logged.
TEST_F(MapsManager, CatalogGivesEachRegionItsCandidates)
{
    manager->FetchInstalledProductsRegions(Device(), NChartfix::EErrorNone);
    Settle();
    log.Clear();
    LogCapture lines;
    Ids product;
    product.region = 0;
    const std::vector<NChartfix::TUpdatePackage> catalog = {
        UpdateCandidate(10, 1, 2, 0, 100, false, false, product), // product level: skipped, not logged
        UpdateCandidate(11, 1, 2, 0, 100, false, false, Region(1)),
        RemovalCandidate(12, 1, 0, 10, Region(1)),
        UpdateCandidate(21, 0, 2, 0, 300, false, false, Region(2)),
        UpdateCandidate(31, 0, 2, 0, 300, false, false, Region(9)), // nobody's
    };
    FromLibraryThread([&] { manager->UpdateCatalog(catalog, NChartfix::EErrorNone); });
    Settle();

    EXPECT_EQ(log.Names(), (QStringList{"CatalogUpdated", "UpdateMainWindowUI", "ActionsCheckSums(0,1)"}));
    EXPECT_TRUE(log.AllOnThisThread());
    const auto region1 = PackageOfRegion(1);
    ASSERT_EQ(region1->candidateCount(), 2);
    EXPECT_EQ(region1->getUpdatePackage()->getUpdateId(), 11);
    EXPECT_EQ(region1->getRemovalPackage()->getUpdateId(), 12);
    // The record the application hands to the scheduler carries the candidates.
    EXPECT_EQ(region1->getInstalledPackage().updatePackages.size(), 2u);
    // Region 1 is installed at version 1 and has an update to 2, while region 2 has a candidate
    // but no installed version, hence the different states.
    EXPECT_EQ(region1->getState(), Installed::StateUpdateAvailable);
    EXPECT_EQ(PackageOfRegion(2)->getState(), Installed::StateNotInstalled);
    EXPECT_EQ(PackageOfRegion(0)->candidateCount(), 0);
    EXPECT_TRUE(lines.contains("NdsMapsManager::UpdateCatalog", "(9): no suitable installed package"));
    EXPECT_FALSE(lines.contains("NdsMapsManager::UpdateCatalog", "(0): no suitable installed package"));
}

// The candidate fits both packages by its ids. It is attached once, to the earlier one, and not to
// every match.
TEST_F(MapsManager, CandidateGoesToTheFirstPackageItRelatesTo)
{
    // Two packages of region 1 that differ only in their version.
    manager->FetchInstalledProductsRegions({RegionRecord(1, {}, Region(1)), RegionRecord(2, {}, Region(1))},
                                           NChartfix::EErrorNone);
    manager->UpdateCatalog({UpdateCandidate(11, 1, 3, 0, 1, false, false, Region(1))}, NChartfix::EErrorNone);
    Settle();
    const auto packages = manager->GetDownloadedPackagesWithState();
    EXPECT_EQ(packages[0]->candidateCount(), 1);
    EXPECT_EQ(packages[1]->candidateCount(), 0);
}

TEST_F(MapsManager, FailedCatalogMergesNothing)
{
    manager->FetchInstalledProductsRegions(Device(), NChartfix::EErrorNone);
    Settle();
    log.Clear();
    // The candidate would fit region 1, so a count of 0 shows that the error alone keeps it out.
    manager->UpdateCatalog({UpdateCandidate(11, 1, 2, 0, 1, false, false, Region(1))},
                           NChartfix::EErrorNoNetworkConnection);
    Settle();
    EXPECT_EQ(log.Names(), QStringList{"ActionsCheckSums(20,1)"});
    EXPECT_EQ(PackageOfRegion(1)->candidateCount(), 0);
}

TEST_F(MapsManager, ProgressReachesThePackageInTheList)
{
    LoadDevice({UpdateCandidate(11, 1, 2, 0, 1, false, false, Region(1))});
    // Held from before the report, so the comparison below shows that the signal carries this same
    // object.
    const auto region1 = PackageOfRegion(1);
    QSignalSpy progress(manager.data(), &NdsMapsManager::SendUpdateProgress);

    // The engine's record of the request carries the action, which the lookup ignores.
    auto record = region1->getInstalledPackage();
    record.updateAction = Action(NChartfix::EOperationUpdate, NChartfix::ETypeIncremental);
    FromLibraryThread([&] { manager->OnTaskProgress(record, 42); });
    Settle();
    ASSERT_EQ(progress.count(), 1);
    EXPECT_EQ(progress[0][0].value<QSharedPointer<InstalledPackageWithState>>(), region1);
    EXPECT_TRUE(progress[0][1].toBool());
    EXPECT_EQ(region1->getUpdatePackage()->getDownloadPercentage(), 42);

    // A package that is no longer in the list changes nothing.
    manager->OnTaskProgress(RegionRecord(1, {}, Region(7)), 50);
    // Region 7 is not on the device. The count staying at 1 shows that progress for an unknown
    // package sends no signal.
    Settle();
    EXPECT_EQ(progress.count(), 1);
}

// Candidate 13 removes version 2 and 12 removes version 1, so 13 is the removal for the highest
// version. The report names 11 and 13. Those two become fetched, while 12 stays available.
TEST_F(MapsManager, FinishedUpdateMarksItsCandidatesFetched)
{
    LoadDevice({UpdateCandidate(11, 1, 2, 0, 1, false, false, Region(1)),
                RemovalCandidate(12, 1, 0, 1, Region(1)), RemovalCandidate(13, 2, 0, 1, Region(1))});
    const auto region1 = PackageOfRegion(1);
    // These calls put the package into the condition it has while a requested update is being
    // fetched.
    region1->setUpdatePackageStateFetching(Installed::PackageUpdate);
    region1->setUpdatePackageStateFetching(Installed::PackageRemovalHighestVersion);
    region1->updateInstalledPackageOperation(Installed::PackageUpdate, false);
    region1->initiateOperation();

    FromLibraryThread([&] {
        manager->OnScheduledTaskFinished(region1->getInstalledPackage(), {11, 13},
                                         NChartfixScheduler::ETaskUpdate);
    });
    Settle();
    // A finished task announces the packages in progress first, then the refresh, then the files.
    // Its error is 0.
    EXPECT_EQ(log.Names(), (QStringList{"InProgress", "UpdateMainWindowUI", "ActionsCheckSums(0,0)"}));
    EXPECT_EQ(region1->getState(), Installed::StateUpdateFetched);
    EXPECT_EQ(region1->getRemovalPackageForHighestVersion()->getPackageState(),
              Candidate::UpdatePackageFetched);
    EXPECT_EQ(region1->getRemovalPackage()->getPackageState(), Candidate::UpdatePackageAvailable);
    // No progress was reported in this test, so the 100 comes from the finished report itself.
    EXPECT_EQ(region1->getUpdatePackage()->getDownloadPercentage(), 100);
    EXPECT_FALSE(region1->isOperationInitiated());
}

// The type of the task decides about the percentage: a finished update sets it to 100, a finished
// deletion leaves the 30 alone.
TEST_F(MapsManager, FinishedDeletionMarksTheRemovalFetchedAndKeepsThePercentage)
{
    LoadDevice(
        {UpdateCandidate(11, 1, 2, 0, 1, false, false, Region(1)), RemovalCandidate(12, 1, 0, 1, Region(1))});
    const auto region1 = PackageOfRegion(1);
    region1->setUpdatePackageDownloadPercentage(30);
    region1->setUpdatePackageStateFetching(Installed::PackageRemoval);
    region1->updateInstalledPackageOperation(Installed::PackageRemoval, false);

    manager->OnScheduledTaskFinished(region1->getInstalledPackage(), {12}, NChartfixScheduler::ETaskDelete);
    Settle();
    EXPECT_EQ(region1->getState(), Installed::StateRemovalFetched);
    EXPECT_EQ(region1->getUpdatePackage()->getDownloadPercentage(), 30);

    // Unknown packages change nothing and are not reported.
    log.Clear();
    // Region 7 is unknown here. Unlike a failed task, a finished one for an unknown package sends
    // no signals.
    manager->OnScheduledTaskFinished(RegionRecord(1, {}, Region(7)), {12}, NChartfixScheduler::ETaskDelete);
    Settle();
    EXPECT_TRUE(log.Names().isEmpty());
}

// A failure undoes the request: the state returns to available, the action is emptied, the
// percentage falls from 60 to 0 and the operation no longer counts as initiated.
TEST_F(MapsManager, FailedTaskPutsTheUpdateBack)
{
    LoadDevice({UpdateCandidate(11, 1, 2, 0, 1, false, false, Region(1))});
    const auto region1 = PackageOfRegion(1);
    region1->setUpdatePackageStateFetching(Installed::PackageUpdate);
    region1->updateInstalledPackageOperation(Installed::PackageUpdate, false);
    region1->setUpdatePackageDownloadPercentage(60);
    region1->initiateOperation();

    manager->OnScheduledTaskFailed(region1->getInstalledPackage(), NChartfix::EErrorJobCancelled);
    Settle();
    // 21 is the number of EErrorJobCancelled. InProgress is missing, as it is sent only for tasks
    // that finished.
    EXPECT_EQ(log.Names(), (QStringList{"UpdateMainWindowUI", "ActionsCheckSums(21,0)"}));
    EXPECT_EQ(region1->getState(), Installed::StateUpdateAvailable);
    EXPECT_EQ(region1->getUpdateAction(), UpdateAction());
    EXPECT_EQ(region1->getUpdatePackage()->getDownloadPercentage(), 0);
    EXPECT_FALSE(region1->isOperationInitiated());

    // Not found: the two signals all the same.
    log.Clear();
    // The region is not in the list, yet the failure is still announced, with 11 for
    // EErrorConnectionFailed.
    manager->OnScheduledTaskFailed(RegionRecord(1, {}, Region(7)), NChartfix::EErrorConnectionFailed);
    Settle();
    EXPECT_EQ(log.Names(), (QStringList{"UpdateMainWindowUI", "ActionsCheckSums(11,0)"}));
}

// All 51 reports are queued before the first one is applied, so any reordering would show in the
// names.
TEST_F(MapsManager, ReportsTakeEffectInTheOrderTheyCame)
{
    LoadDevice({UpdateCandidate(11, 1, 2, 0, 1, false, false, Region(1))});
    const auto record = PackageOfRegion(1)->getInstalledPackage();
    FromLibraryThread([&] {
        for (int percent = 1; percent <= 50; ++percent)
            manager->OnTaskProgress(record, percent);
        manager->OnScheduledTaskFinished(record, {11}, NChartfixScheduler::ETaskUpdate);
    });
    Settle();
    const QStringList names = log.Names();
    // 50 progress signals and the three signals of the finished task.
    ASSERT_EQ(names.size(), 53);
    for (int percent = 1; percent <= 50; ++percent)
        EXPECT_EQ(names[percent - 1], QString("Progress(1,%1,1)").arg(percent));
    // The last progress was 50. A value of 100 shows that the finished report was applied after
    // it.
    EXPECT_EQ(PackageOfRegion(1)->getUpdatePackage()->getDownloadPercentage(), 100);
}

// Emptying the manager's list must not disturb a reader that still walks through the one it was
// given.
TEST_F(MapsManager, ReadersGetACopyOfTheList)
{
    LoadDevice({});
    const auto before = manager->GetDownloadedPackagesWithState();
    manager->ResetAvailableUpdatesCount();
    EXPECT_TRUE(manager->GetDownloadedPackagesWithState().isEmpty());
    ASSERT_EQ(before.size(), 3);
    EXPECT_EQ(before[1]->getRegionId(), 1);
}

TEST_F(MapsManager, PackagesInProgress)
{
    LoadDevice({UpdateCandidate(11, 1, 2, 0, 1, false, false, Region(1)),
                UpdateCandidate(21, 0, 2, 0, 1, false, false, Region(2))});
    EXPECT_TRUE(manager->GetDownloadPackagesInProgress().isEmpty());
    // Region 2 is started before region 1, so the result shows the order of the list and not the
    // order of the requests.
    for (int region : {2, 1}) {
        PackageOfRegion(region)->setUpdatePackageStateFetching(Installed::PackageUpdate);
        PackageOfRegion(region)->updateInstalledPackageOperation(Installed::PackageUpdate, false);
    }
    const auto inProgress = manager->GetDownloadPackagesInProgress();
    ASSERT_EQ(inProgress.size(), 2);
    EXPECT_EQ(inProgress[0], PackageOfRegion(1));
    EXPECT_EQ(inProgress[1], PackageOfRegion(2));
}

// One device with the expected answers to the three questions. The list is built from packages and
// then catalog, as on a real stick.
struct DeviceCase
{
    // Forms part of the test's name, so it must be unique and free of spaces and punctuation.
    std::string name;
    std::vector<NChartfix::TInstalledPackage> packages;
    std::vector<NChartfix::TUpdatePackage> catalog;
    // Counts updates for regions of navigation products only.
    int availableUpdates;
    // Becomes false as soon as a region has an update, even one that the count leaves out.
    bool upToDate;
    // True unless a navigation region is installed. Product entries and maps that are merely
    // offered do not count.
    bool noMapsInstalled;
};

// ctest lists the case by its name.
void PrintTo(const DeviceCase& aCase, std::ostream* aOut)
{
    *aOut << aCase.name;
}

class DeviceQuestions : public testing::TestWithParam<DeviceCase>
{};

TEST_P(DeviceQuestions, AnsweredFromTheList)
{
    const DeviceCase& c = GetParam();
    const auto adapter = QSharedPointer<LodestarLibraryAdapter>::create();
    NdsMapsManager manager(adapter);
    manager.FetchInstalledProductsRegions(c.packages, NChartfix::EErrorNone);
    manager.UpdateCatalog(c.catalog, NChartfix::EErrorNone);
    // Both reports are still queued up to here. Asked earlier, the manager would answer for an
    // empty list.
    QCoreApplication::processEvents();
    EXPECT_EQ(manager.GetAvailableUpdatesCount(), c.availableUpdates);
    EXPECT_EQ(manager.IsDeviceUpToDate(), c.upToDate);
    EXPECT_EQ(manager.IsDeviceNoMapsInstalled(), c.noMapsInstalled);
}

// Product 4 differs from the default product, so its regions find no navigation entry among the
// default product's records.
Ids OtherProduct(int aRegion)
{
    Ids ids;
    ids.product = 4;
    ids.region = aRegion;
    return ids;
}

// Same ids as Region(1) of the fixture, which the case list below cannot reach.
Ids RegionOne()
{
    Ids ids;
    ids.region = 1;
    return ids;
}

// Whether a region counts as navigation depends on the region 0 entry of its own product. In
// RegionWithoutItsProductEntry that entry is missing, so the update makes the device out of date,
// yet the count stays 0 and no maps count as installed.
INSTANTIATE_TEST_SUITE_P(
    Lists, DeviceQuestions,
    testing::Values(
        DeviceCase{"Empty", {}, {}, 0, true, true},
        DeviceCase{"OnlyAllRegionPackages",
                   {ProductRecord(1, 1), ProductRecord(2, 1, OtherProduct(0))},
                   {},
                   0,
                   true,
                   true},
        DeviceCase{"InstalledNavigationRegion",
                   {ProductRecord(1, 1), RegionRecord(1, {}, RegionOne())},
                   {},
                   0,
                   true,
                   false},
        DeviceCase{"UpdateForNavigationRegion",
                   {ProductRecord(1, 1), RegionRecord(1, {}, RegionOne())},
                   {UpdateCandidate(11, 1, 2, 0, 1, false, false, RegionOne())},
                   1,
                   false,
                   false},
        DeviceCase{"UpdateForRegionOfAProductWithoutNavigation",
                   {ProductRecord(1, 2, OtherProduct(0)), RegionRecord(1, {}, OtherProduct(1))},
                   {UpdateCandidate(11, 1, 2, 0, 1, false, false, OtherProduct(1))},
                   0,
                   false,
                   true},
        DeviceCase{"RegionWithoutItsProductEntry",
                   {RegionRecord(1, {}, RegionOne())},
                   {UpdateCandidate(11, 1, 2, 0, 1, false, false, RegionOne())},
                   0,
                   false,
                   true},
        DeviceCase{
            "OnlyOfferedMaps", {ProductRecord(1, 1), RegionRecord(0, {}, RegionOne())}, {}, 0, true, true}),
    [](const testing::TestParamInfo<DeviceCase>& aInfo) { return aInfo.param.name; });

// The product entry itself counts as navigation too. A region of product 4, which has no entry in
// the list, and a null package both answer false.
TEST_F(MapsManager, NavigationTypeComesFromTheProductEntry)
{
    LoadDevice({});
    EXPECT_TRUE(manager->IsNavigationType(PackageOfRegion(1)));
    EXPECT_TRUE(manager->IsNavigationType(PackageOfRegion(0)));
    EXPECT_FALSE(
        manager->IsNavigationType(NdsMapsManager::PackagePtr::create(RegionRecord(1, {}, OtherProduct(1)))));
    EXPECT_FALSE(manager->IsNavigationType({}));
}

// Setting true twice sends one signal, and the change back to false sends the second.
TEST_F(MapsManager, DownloadingFlagSignalsChangesOnly)
{
    QSignalSpy changed(manager.data(), &NdsMapsManager::SendDownloadStatusChanged);
    manager->SetDownloading(true);
    manager->SetDownloading(true);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(manager->IsDownloading());
    manager->SetDownloading(false);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_FALSE(manager->IsDownloading());
}

// The engine calls the adapter's observer operations on the library thread; the manager's signals
// reach QSignalSpy once each, with their arguments, in the order of a stick's course, all on the
// manager's own thread.
TEST(MapsManagerOnLibraryThread, SignalsComeInOrderOnTheManagersThread)
{
    QThread library;
    const auto adapter = QSharedPointer<LodestarLibraryAdapter>::create();
    const auto manager = QSharedPointer<NdsMapsManager>::create(adapter);
    // The adapter passes engine results on to the manager set here, so this must happen before the
    // first report.
    adapter->SetNdsMapsManager(manager);
    // From here on, calls queued to the adapter run on the library thread. The manager stays on
    // this one.
    adapter->moveToThread(&library);

    SignalLog order(*manager);
    QSignalSpy status(manager.data(), &NdsMapsManager::SendDownloadStatusChanged);
    QSignalSpy catalog(manager.data(), &NdsMapsManager::SendCatalogUpdated);
    QSignalSpy refresh(manager.data(), &NdsMapsManager::SendUpdateMainWindowUI);
    QSignalSpy files(manager.data(), &NdsMapsManager::SendUpdateActionsCheckSums);
    QSignalSpy progress(manager.data(), &NdsMapsManager::SendUpdateProgress);
    QSignalSpy inProgress(manager.data(), &NdsMapsManager::SendUpdateInstalledPackagesInProgress);

    // As the engine reports: on the library thread, through the adapter's observer operations.
    const auto onLibraryThread = [adapter](std::function<void(LodestarLibraryAdapter&)> aReport) {
        // Queued with the adapter as context, so the report runs in the event loop of the
        // adapter's thread, and reports run in the order they were posted.
        QMetaObject::invokeMethod(
            adapter.data(),
            [adapter = adapter.data(), aReport] {
                EXPECT_NE(QThread::currentThread(), QCoreApplication::instance()->thread());
                aReport(*adapter);
            },
            Qt::QueuedConnection);
    };
    const auto installed = RegionRecord(1);
    // The same package as above, now with its candidate and action. Neither keeps the manager from
    // finding it in the list.
    auto requested = RegionRecord(1, {UpdateCandidate(11, 1, 2, 0, 1)});
    requested.updateAction = Action(NChartfix::EOperationUpdate, NChartfix::ETypeIncremental);

    // Posted before the thread starts, so both results wait and run one after the other once its
    // event loop is up.
    onLibraryThread([installed](LodestarLibraryAdapter& a) {
        a.FetchInstalledProductsRegions(1, {ProductRecord(1, 1), installed}, NChartfix::EErrorNone);
        a.UpdateCatalog(2, NChartfix::ECatalogRefresh3, {UpdateCandidate(11, 1, 2, 0, 1)},
                        NChartfix::EErrorNone);
    });
    library.start();
    // Waiting runs this thread's event loop, which applies the manager's changes. This signal is
    // the last one a catalog sends, so its arrival means that the first batch is complete.
    ASSERT_TRUE(files.wait(5000));
    onLibraryThread([requested](LodestarLibraryAdapter& a) {
        a.OnTaskProgress(requested, 40);
        a.OnScheduledTaskFinished(requested, {11}, NChartfixScheduler::ETaskUpdate);
        a.OnScheduledTaskFailed(requested, NChartfix::EErrorConnectionFailed,
                                NChartfixScheduler::ETaskUpdate);
    });
    // The three are one each for the catalog, the finished task and the failed task.
    ASSERT_TRUE(SignalLog::WaitUntil([&] { return files.count() == 3; }, 5000));
    // The thread must have ended before its QThread object is destroyed, since Qt aborts the
    // program otherwise.
    library.quit();
    library.wait();

    EXPECT_EQ(order.Names(),
              (QStringList{"DownloadStatusChanged", "CatalogUpdated", "UpdateMainWindowUI",
                           "ActionsCheckSums(0,1)", "Progress(1,40,1)", "InProgress", "UpdateMainWindowUI",
                           "ActionsCheckSums(0,0)", "UpdateMainWindowUI", "ActionsCheckSums(11,0)"}));
    EXPECT_TRUE(order.AllOnThisThread());
    EXPECT_EQ(status.count(), 1);
    EXPECT_EQ(catalog.count(), 1);
    // One refresh each for the catalog, the finished task and the failed task.
    EXPECT_EQ(refresh.count(), 3);
    EXPECT_EQ(inProgress.count(), 1);
    ASSERT_EQ(files.count(), 3);
    EXPECT_EQ(files[0][0].value<NChartfix::TError>(), NChartfix::EErrorNone);
    EXPECT_TRUE(files[0][1].toBool());
    EXPECT_FALSE(files[1][1].toBool());
    EXPECT_EQ(files[2][0].value<NChartfix::TError>(), NChartfix::EErrorConnectionFailed);
    ASSERT_EQ(progress.count(), 1);
    const auto package = progress[0][0].value<QSharedPointer<InstalledPackageWithState>>();
    EXPECT_EQ(package, manager->GetDownloadedPackagesWithState().at(1)) << "the list's own object";
    EXPECT_EQ(package->getState(), Installed::StateUpdateAvailable) << "put back by the failure";
}

// The adapter must not keep the manager alive, nor reach for it after its end. The test passes if
// the three reports and the event loop run through without a crash.
TEST(MapsManagerGone, AdapterDropsResultsForAManagerThatIsGone)
{
    const auto adapter = QSharedPointer<LodestarLibraryAdapter>::create();
    {
        const auto manager = QSharedPointer<NdsMapsManager>::create(adapter);
        adapter->SetNdsMapsManager(manager);
    }
    adapter->FetchInstalledProductsRegions(1, {RegionRecord(1)}, NChartfix::EErrorNone);
    adapter->UpdateCatalog(2, NChartfix::ECatalogRefresh3, {}, NChartfix::EErrorNone);
    adapter->OnScheduledTaskFailed(RegionRecord(1), NChartfix::EErrorUnexpected,
                                   NChartfixScheduler::ETaskUpdate);
    // Gives anything still queued for the manager a chance to run, so that a late access would
    // show up inside this test.
    QCoreApplication::processEvents();
    SUCCEED();
}

} // namespace
