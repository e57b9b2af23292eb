// The update catalog job over a generated stick, with catalogs from a "file://" mirror and from the
// local update service; and the update package information job.
#include "DescribePackages.h"
#include "EngineStick.h"
#include "FailingSource.h"
#include "Pump.h"
#include "RecordingLogger.h"

#include "execution/CIsolatedExecutionStrategy.h"
#include "jobs/CGetUpdateCatalogJob.h"
#include "jobs/CGetUpdatePackageInfoJob.h"
#include "sources/CUpdateSourceFactory.h"

#include "GeneratedStick.h"
#include "NdsDatabases.h"
#include "ServedMirror.h"

#include <Chartfix/CGetUpdateCatalogObserver.h>
#include <Chartfix/CUpdateRegistry.h>
#include <Chartfix/ChartfixErrors.h>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <chrono>
#include <filesystem>
#include <functional>

using namespace NChartfix;
using ChartfixTest::Describe;
using ChartfixTest::EngineStick;
using ChartfixTest::Failing;
using ChartfixTest::ScopedRecordingLogger;
using TestSupport::GeneratedStick;
using Veltor::Nds::Update::UpdateInfo;

namespace {

// What two products with two regions each at version 1 are offered (strategy 1, none preferred):
// per product its own transitions, then those of its regions; the update to 3 of a region is
// partial by GENERAL.JSON's speeds.
const char* const kProduct1 = "P1 1->3, P1 1->0, P1 3->0, P1R1 1->3p, P1R1 1->0, P1R1 3->0, P1R2 1->3p, "
                              "P1R2 1->0, P1R2 3->0";
// Each product contributes nine entries: three of its own and three for each of its two regions.
// In "P2R1 1->3p" the p marks a partial update, and a target of 0 means removal.
const std::string kEverything =
    std::string(kProduct1) +
    ", P2 1->3, P2 1->0, P2 3->0, P2R1 1->3p, P2R1 1->0, P2R1 3->0, P2R2 1->3p, P2R2 1->0, "
    "P2R2 3->0";

// A generated stick (2 products x 2 regions x 3 versions unless told) with the engine's pieces
// a catalog job needs.
struct TCatalogStick
{
    explicit TCatalogStick(int aProducts = 2, int aRegions = 2)
        : generated(aProducts, aRegions, 3), stick(generated.deviceDir(), generated.fetchDir()),
          factory("", generated.fetchDir())
    {}

    // The mirror is the generated stick's own folder, so a test can change what the source offers
    // by deleting files under mirrorDir().
    boost::shared_ptr<CChartfixSource> FileMirror()
    {
        return factory.Create("file://" + generated.mirrorDir());
    }

    // Builds one job, runs it to its end and hands it back for inspection. All runs of one
    // TCatalogStick share the registry and the stick's files, so a second run sees the catalogs
    // and update ids the first one left.
    boost::shared_ptr<CGetUpdateCatalogJob> Run(const TSourceList& aSources,
                                                TUpdateCatalogType aType = ECatalogRefresh0,
                                                boost::optional<CProductRegions> aSelection = boost::none,
                                                TVersionsToInclude aVersions = EIncludeZeroAndHighestVersion,
                                                TPreferredUpdateType aPreferred = EPreferredUpdateTypeNone,
                                                CGeneralFileParser* aGeneral = nullptr)
    {
        auto job = boost::make_shared<CGetUpdateCatalogJob>(
            CGetCatalogJobInput{stick.Config(), registry, std::move(aSelection), aType, aVersions, aSources,
                                aGeneral ? *aGeneral : stick.General()});
        // The preferred type, the observer and the test's hook must all be in place before the job
        // runs. The observer is what passes the outcome on to the client's recorded calls.
        job->SetPreferredUpdateType(aPreferred);
        job->AttachObserver(boost::make_shared<CGetUpdateCatalogObserver>(stick.Client(), aType));
        onCreated(*job);
        // True here means the job ran to its end, not that it succeeded: failing jobs go through
        // the same line, and tests read their outcome from GetError().
        EXPECT_TRUE(ChartfixTest::RunJob(job));
        return job;
    }

    // Members are built in the order they are declared, and both stick and factory take their
    // folders from generated, so it has to stay first.
    GeneratedStick generated;
    EngineStick stick;
    CUpdateSourceFactory factory;
    CUpdateRegistry registry;
    // The default does nothing but must not be left empty, since Run calls it unconditionally and
    // calling an empty std::function throws.
    std::function<void(CGetUpdateCatalogJob&)> onCreated = [](CGetUpdateCatalogJob&) {};
};

} // namespace

TEST(CatalogJob, OffersUpdatesAndRemovalsFromAFileMirror)
{
    TCatalogStick catalog;
    const auto job = catalog.Run({catalog.FileMirror()});
    EXPECT_EQ(job->GetJobState(), EJobStateSucceeded);
    const auto packages = job->GetResult();
    EXPECT_EQ(Describe(packages), kEverything);
    // The 18 is the number of packages: two products with three transitions of their own and three
    // for each of two regions, 2 x (3 + 2 x 3).
    EXPECT_EQ(catalog.stick.Client().Calls().back(),
              "UpdateCatalog " + std::to_string(job->GetJobHandle()) + " 0 18 EErrorNone");
    // Each package given to the client must lead back through its updateId to a registered update
    // with the same target version.
    for (const TUpdatePackage& package : packages) {
        SCOPED_TRACE(Describe(package));
        const auto registered = catalog.registry.GetUpdate(package.updateId);
        ASSERT_TRUE(registered);
        EXPECT_EQ(registered->GetVersion().getId(), package.versionId);
        EXPECT_TRUE(catalog.registry.GetUpdateSource(package.updateId)) << "the product's source is kept";
        EXPECT_EQ(package.status, 0);
        EXPECT_EQ(package.isAllRegions, package.regionId == 0);
    }
    // The indexes follow the order of kProduct1: 0 is P1 1->3, 1 is P1 1->0 and 3 is P1R1 1->3p.
    EXPECT_EQ(packages[0].versionName, "2016.Q3");
    EXPECT_GT(packages[0].sizeInBytes, 0);
    EXPECT_EQ(packages[1].versionId, 0) << "a removal package";
    EXPECT_TRUE(packages[3].isPartial);
}

// The same over HTTP from the local update service; a second request without refresh needs no
// network, keeps the update ids, and its packages carry no source.
TEST(CatalogJob, RefreshesFromTheUpdateServiceAndReusesTheCatalogs)
{
    TCatalogStick catalog;
    TestSupport::ServedMirror served(catalog.generated.mirrorDir());
    const auto refreshed = catalog.Run({catalog.factory.Create(served.sourceUri())});
    EXPECT_EQ(refreshed->GetError(), EErrorNone);
    EXPECT_EQ(Describe(refreshed->GetResult()), kEverything);
    // Regions need no request of their own, because their transitions come from their product's
    // catalog. The list is copied here, before the second job runs.
    const auto requests = served.server().requestLines();
    EXPECT_EQ(requests.size(), 2u) << "one catalog per product";
    for (const auto& line : requests)
        EXPECT_NE(line.find("PRODUCT.NUC"), std::string::npos) << line;

    const auto again = catalog.Run({catalog.factory.Create(served.sourceUri())}, ECatalogNoRefresh);
    EXPECT_EQ(again->GetError(), EErrorNone);
    // The count is the server's total, so still 2 means that the second job sent nothing, although
    // it was given a working source.
    EXPECT_EQ(served.server().requestLines().size(), 2u);
    const auto first = refreshed->GetResult();
    const auto second = again->GetResult();
    ASSERT_EQ(second.size(), first.size());
    // Stable ids matter to a client that still holds packages from the first catalog: the registry
    // recognises the same transition and does not number it again.
    for (std::size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(second[i].updateId, first[i].updateId);
    EXPECT_FALSE(catalog.registry.GetUpdateSource(second[0].updateId));
}

// A service that answers nothing holds a refresh for up to 30 seconds a request: a cancel (a
// module destroyed, a new stick) ends it at the transfer's next progress report instead.
TEST(CatalogJob, ACancelEndsARefreshOnASilentService)
{
    TCatalogStick catalog(1, 1);
    TestSupport::ServedMirror served(catalog.generated.mirrorDir());
    served.server().control(R"({"stall": 30, "stall_after": 1})");
    // The job is put together by hand because Run returns only once a job is done, and this one
    // has to be cancelled while it runs.
    auto job = boost::make_shared<CGetUpdateCatalogJob>(CGetCatalogJobInput{
        catalog.stick.Config(), catalog.registry, boost::none, ECatalogRefresh0,
        EIncludeZeroAndHighestVersion, TSourceList{catalog.factory.Create(served.sourceUri())},
        catalog.stick.General()});
    CIsolatedExecutionStrategy strategy;
    CJobExecutor executor(strategy, 1);
    executor.AddNewJob(job);
    // Waiting for the request to reach the server makes sure the cancel meets a transfer under
    // way, not a job that has yet to start.
    ASSERT_TRUE(ChartfixTest::PumpUntil(
        executor, [&] { return !served.server().requestLines().empty(); }, std::chrono::seconds(10)));
    const auto cancelled = std::chrono::steady_clock::now();
    job->Cancel();
    ASSERT_TRUE(ChartfixTest::PumpUntilIdle(executor, std::chrono::seconds(20)));
    // Ten seconds lie well below the 30 the service would stall, so a job that merely waited for
    // the transfer to give up fails this check. The 20 seconds above only keep the test from
    // hanging.
    EXPECT_LT(std::chrono::steady_clock::now() - cancelled, std::chrono::seconds(10))
        << "long before the service would have answered";
    EXPECT_EQ(job->GetError(), EErrorJobCancelled);
}

TEST(CatalogJob, FetchedUpdatesAreMarked)
{
    TCatalogStick catalog(1, 1);
    // The updates must be on the stick before the job runs, as the status is determined while the
    // packages are collected.
    catalog.generated.prefetch();
    const auto packages = catalog.Run({catalog.FileMirror()})->GetResult();
    ASSERT_EQ(Describe(packages), "P1 1->3, P1 1->0, P1 3->0, P1R1 1->3p, P1R1 1->0, P1R1 3->0");
    // The mark reaches both the package, as status 1, and the registry entry. Removals to version
    // 0 carry it as well.
    for (const auto& package : packages) {
        EXPECT_EQ(package.status, 1) << Describe(package);
        EXPECT_EQ(catalog.registry.GetUpdateState(package.updateId), EStateFetched);
    }
}

TEST(CatalogJob, Selections)
{
    struct Case
    {
        const char* name;
        CProductRegions selection;
        TError error;
        const char* offered;
    };
    // AddUpdateRegions takes the product first, then the region, so this selects region 1 of
    // product 2.
    CProductRegions region;
    region.AddUpdateRegions(2, 1);
    CProductRegions product;
    product.AddAllUpdateRegions(1);
    CProductRegions unknownProduct;
    unknownProduct.AddUpdateRegions(9, 1);
    CProductRegions unknownRegion;
    unknownRegion.AddUpdateRegions(1, 9);
    // Choosing a single region leaves out its product's own transitions, while a whole product
    // brings them along with all its regions. An unknown id ends the job with an empty result; it
    // is not passed over.
    const Case cases[] = {
        {"one region", region, EErrorNone, "P2R1 1->3p, P2R1 1->0, P2R1 3->0"},
        {"a whole product", product, EErrorNone, kProduct1},
        {"a product that is not installed", unknownProduct, EErrorUnknownProduct, ""},
        {"a region that is not installed", unknownRegion, EErrorUnknownRegion, ""},
    };
    TCatalogStick catalog;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto job = catalog.Run({catalog.FileMirror()}, ECatalogRefresh0, c.selection);
        EXPECT_EQ(job->GetError(), c.error);
        EXPECT_EQ(Describe(job->GetResult()), c.offered);
    }
}

TEST(CatalogJob, RefreshFailures)
{
    struct Case
    {
        const char* name;
        std::function<TSourceList(TCatalogStick&)> sources;
        TError error;
    };
    // Sources are tried in order until one serves. A catalog missing from every source gives
    // EErrorCatalogNotAvailable, but after a different failure from an earlier source the same
    // final answer is reported as EErrorResourceNotFound. A failure before a source that works
    // leaves no error at all.
    const Case cases[] = {
        {"no source configured: what the stick offers", [](TCatalogStick&) { return TSourceList(); },
         EErrorNoSourcesConfigured},
        {"catalogs not found anywhere",
         [](TCatalogStick&) { return TSourceList{Failing<ResourceNotFoundError>()}; },
         EErrorCatalogNotAvailable},
        {"no network", [](TCatalogStick&) { return TSourceList{Failing<NoNetworkConnectionError>()}; },
         EErrorNoNetworkConnection},
        {"last failure counts",
         [](TCatalogStick&) {
             return TSourceList{Failing<ConnectivityError>(), Failing<ResourceNotFoundError>()};
         },
         EErrorResourceNotFound},
        {"access denied", [](TCatalogStick&) { return TSourceList{Failing<AccessDenied>()}; },
         EErrorAccessDenied},
        {"communication", [](TCatalogStick&) { return TSourceList{Failing<CommunicationError>()}; },
         EErrorCommunicationError},
        {"full stick ends the refresh",
         [](TCatalogStick&) { return TSourceList{Failing<NoStorageSpaceError>()}; }, EErrorNoStorageSpace},
        {"write-protected stick ends the refresh",
         [](TCatalogStick&) { return TSourceList{Failing<NoWriteAccessError>()}; }, EErrorNoWriteAccess},
        {"anything else ends the refresh",
         [](TCatalogStick&) { return TSourceList{Failing<std::runtime_error>()}; }, EErrorUnexpected},
        {"the next source serves",
         [](TCatalogStick& aCatalog) {
             return TSourceList{Failing<NoNetworkConnectionError>(), aCatalog.FileMirror()};
         },
         EErrorNone},
    };
    TCatalogStick catalog;
    // This run puts both catalogs on the stick. Without it the failing refreshes below would have
    // nothing to offer, as RefreshFailureLogs shows.
    catalog.Run({catalog.FileMirror()});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto job = catalog.Run(c.sources(catalog));
        // Error and result are independent: a job can report a failed refresh and still return all
        // 18 packages, so a client must not discard the result because of the error.
        EXPECT_EQ(job->GetError(), c.error);
        EXPECT_EQ(Describe(job->GetResult()), kEverything) << "the catalogs already on the stick still serve";
    }
}

TEST(CatalogJob, RefreshFailureLogs)
{
    ScopedRecordingLogger logger;
    // A fresh stick with no earlier run, so the failed refresh has no stored catalog to fall back
    // on and the result is empty.
    TCatalogStick catalog(1, 1);
    const auto job = catalog.Run({Failing<NoStorageSpaceError>()});
    EXPECT_TRUE(
        logger->Contains("E Error occurred during job (handle = " + std::to_string(job->GetJobHandle()) +
                         ") execution: No storage space left for catalog file"))
        << logger->Dump();
    EXPECT_EQ(job->GetResult().size(), 0u) << "no catalog on the stick yet";
}

// One product's catalog is fetched, the other's fails: the job succeeds with what both offer.
TEST(CatalogJob, OneProductFailsAnotherIsFetched)
{
    TCatalogStick catalog;
    catalog.Run({catalog.FileMirror()});
    // The last folder is the product id, so only product 2's catalog disappears from the mirror.
    // Product 1 is fetched anew, product 2 is served from the copy the first run stored, and one
    // successful fetch is enough for the job to report no error.
    std::filesystem::remove(catalog.generated.mirrorDir() + "/00000001/00000002/00000002/PRODUCT.NUC");
    const auto job = catalog.Run({catalog.FileMirror()});
    EXPECT_EQ(job->GetError(), EErrorNone);
    EXPECT_EQ(Describe(job->GetResult()), kEverything);
}

TEST(CatalogJob, ProductWithoutCatalogOffersNothing)
{
    TCatalogStick catalog;
    // Here the catalog is gone before anything was fetched, so product 2 has no stored copy either
    // and is left out without an error.
    std::filesystem::remove(catalog.generated.mirrorDir() + "/00000001/00000002/00000002/PRODUCT.NUC");
    const auto job = catalog.Run({catalog.FileMirror()});
    EXPECT_EQ(job->GetError(), EErrorNone);
    EXPECT_EQ(Describe(job->GetResult()), kProduct1);
}

TEST(CatalogJob, StrategyAndPreferredType)
{
    // The preference decides only under the first strategy, where it turns the region's partial
    // update 1->3p into a plain 1->3. The product's own transitions and the removals stay the
    // same.
    TCatalogStick catalog(1, 1);
    EXPECT_EQ(Describe(catalog
                           .Run({catalog.FileMirror()}, ECatalogRefresh0, boost::none,
                                EIncludeZeroAndHighestVersion, EPreferredUpdateTypeIncremental)
                           ->GetResult()),
              "P1 1->3, P1 1->0, P1 3->0, P1R1 1->3, P1R1 1->0, P1R1 3->0");
    EXPECT_EQ(Describe(catalog
                           .Run({catalog.FileMirror()}, ECatalogRefresh0, boost::none,
                                EIncludeZeroAndHighestVersion2, EPreferredUpdateTypeIncremental)
                           ->GetResult()),
              "P1 1->3, P1 1->0, P1 3->0, P1R1 1->3p, P1R1 1->0, P1R1 3->0")
        << "the second strategy goes by the version numbers";
    // A strategy value outside those the job knows is refused with an error and an empty result;
    // it does not fall back to a default.
    const auto unsupported = catalog.Run({catalog.FileMirror()}, ECatalogRefresh0, boost::none,
                                         static_cast<TVersionsToInclude>(5));
    EXPECT_EQ(unsupported->GetError(), EErrorUnsupportedParameter);
    EXPECT_TRUE(unsupported->GetResult().empty());
}

TEST(CatalogJob, GeneralFileAndDatabaseFailures)
{
    TCatalogStick catalog(1, 1);
    // An array is valid JSON but not the object expected of this file, so it counts as corrupt.
    TestSupport::writeFile(catalog.stick.GeneralFilePath(), "[]");
    EXPECT_EQ(catalog.Run({catalog.FileMirror()})->GetError(), EErrorGeneralFileCorrupt);
    // The corrupt general file stays in place for the rest of the test. That map access is
    // reported now, and missing products after it, shows that the stick's databases are examined
    // before that file.
    std::filesystem::remove(catalog.generated.deviceDir() + "/ROOT.NDS");
    EXPECT_EQ(catalog.Run({catalog.FileMirror()})->GetError(), EErrorMapAccess);
    TestSupport::makeRootDatabase(catalog.generated.deviceDir() + "/ROOT.NDS", "");
    EXPECT_EQ(catalog.Run({catalog.FileMirror()})->GetError(), EErrorNoProductsInstalled);
}

namespace {

// Cancels the job when the collection first asks for the temporary space (while measuring the first
// region's update).
class CCancellingGeneralFile : public CGeneralFileParser
{
public:
    CCancellingGeneralFile(const std::string& aPath, IChartfixObserver& aObserver)
        : CGeneralFileParser(aPath, aObserver)
    {}
    // The call comes from inside the collection, which makes it a repeatable moment to cancel
    // without threads or timing.
    int64_t GetTempMapSpace() const override
    {
        // The pointer stays null until the job exists, because the parser has to be built first to
        // be handed to that job.
        if (job)
            job->Cancel();
        // The true value is still returned, so the measurement under way ends normally and its
        // partial flag is right.
        return CGeneralFileParser::GetTempMapSpace();
    }
    // Not owned; the onCreated hook sets it just before the job runs.
    CGetUpdateCatalogJob* job = nullptr;
};

} // namespace

TEST(CatalogJob, CancelDuringTheCollectionKeepsWhatWasCollected)
{
    TCatalogStick catalog;
    CCancellingGeneralFile general(catalog.stick.GeneralFilePath(), catalog.stick.Client());
    // Run calls this hook after building the job and before starting it, which closes the circle
    // between the job and the parser it was given.
    catalog.onCreated = [&general](CGetUpdateCatalogJob& aJob) { general.job = &aJob; };
    const auto job = catalog.Run({catalog.FileMirror()}, ECatalogRefresh0, boost::none,
                                 EIncludeZeroAndHighestVersion, EPreferredUpdateTypeNone, &general);
    EXPECT_EQ(job->GetError(), EErrorJobCancelled);
    EXPECT_EQ(job->GetJobState(), EJobStateCancelled);
    // The region being measured when the cancel came is finished and kept with all three
    // transitions. Region 2 and product 2 are never reached, so a cancelled job returns the front
    // part of the usual list.
    EXPECT_EQ(Describe(job->GetResult()), "P1 1->3, P1 1->0, P1 3->0, P1R1 1->3p, P1R1 1->0, P1R1 3->0");
}

// --- the update package information job ------------------------------------------------------------

namespace {

struct TPackageInfoStick
{
    // Fetching happens in the constructor body, once both members exist, so every test starts with
    // the updates already on the stick.
    TPackageInfoStick() : generated(1, 1, 3), stick(generated.deviceDir(), generated.fetchDir())
    {
        generated.prefetch();
    }

    // Describes the step of region 1 in product 1 from version 1 to aTo. The costs are left to the
    // caller because they decide whether the registry regards the update as resolved or as
    // unknown.
    CUpdateInfo RegionUpdate(int aTo, const UpdateInfo& aCosts) const
    {
        const Veltor::Nds::Update::UpdateRegionInfo region(
            GeneratedStick::region(1, 1), Veltor::Nds::Update::VersionInfo(1, "2016.Q1", ""), false);
        return CUpdateInfo(Veltor::Nds::Update::VersionInfo(1, "2016.Q1", ""),
                           Veltor::Nds::Update::VersionInfo(aTo, "2016.Q" + std::to_string(aTo), ""), region,
                           aCosts, false, nullptr);
    }

    boost::shared_ptr<CGetUpdatePackageInfoJob> Run(int32_t aUpdateId)
    {
        auto job = boost::make_shared<CGetUpdatePackageInfoJob>(
            CUpdateClientJobInput{aUpdateId, stick.Config(), registry});
        EXPECT_TRUE(ChartfixTest::RunJob(job));
        return job;
    }

    // generated comes first because stick is built from its folders.
    GeneratedStick generated;
    EngineStick stick;
    CUpdateRegistry registry;
};

} // namespace

TEST(PackageInfoJob, ResolvedUpdateIsNotAskedAgain)
{
    ScopedRecordingLogger logger;
    TPackageInfoStick info;
    // The 5000 bytes are made up for the test. Getting exactly them back proves that the job
    // answered from the registry and did not measure the stick.
    const int32_t id = info.registry.AddUpdate(info.RegionUpdate(3, UpdateInfo(4, 5000, 0, false, false)));
    // The same entry is switched from available to fetched, and the package's status follows the
    // registry from 0 to 1.
    for (const auto& [state, status] :
         {std::pair<TUpdateState, int>{EStateAvailable, 0}, {EStateFetched, 1}}) {
        info.registry.SetUpdateState(id, state);
        const auto job = info.Run(id);
        EXPECT_EQ(job->GetError(), EErrorNone);
        const TUpdatePackage package = job->GetResult();
        EXPECT_EQ(package.updateId, id);
        EXPECT_EQ(package.sizeInBytes, 5000) << "the registered information";
        EXPECT_EQ(package.status, status);
    }
    EXPECT_TRUE(logger->Contains("I CGetUpdatePackageInfoJob::Prepare update package " + std::to_string(id) +
                                 " is already resolved."));
    // Absence of this line is the second proof that nothing was measured; the next test expects it
    // for an unresolved update.
    EXPECT_FALSE(logger->Contains("DoExecute GetUpdateInfo"));
}

TEST(PackageInfoJob, UnknownSizeIsMeasuredAndTheEntryRefreshed)
{
    ScopedRecordingLogger logger;
    TPackageInfoStick info;
    // Fetched size above the data size: nothing is known about what remains.
    const int32_t id = info.registry.AddUpdate(info.RegionUpdate(3, UpdateInfo(0, 0, 1, false, false)));
    // The test depends on this state: a resolved entry would be answered straight from the
    // registry and the measuring would never run.
    ASSERT_EQ(info.registry.GetUpdateState(id), EStateUnknown);
    const auto job = info.Run(id);
    EXPECT_EQ(job->GetError(), EErrorNone) << logger->Dump();
    const TUpdatePackage package = job->GetResult();
    EXPECT_EQ(package.updateId, id);
    EXPECT_EQ(package.fromVersionId, 1);
    EXPECT_EQ(package.versionId, 3);
    // The constructor fetched the updates, so measuring replaces the unknown state by fetched, in
    // the package as well as in the registry.
    EXPECT_EQ(package.status, 1) << "measured as fetched";
    EXPECT_EQ(info.registry.GetUpdateState(id), EStateFetched) << "the entry is refreshed under its id";
    // Adding the same transition again, even with other costs, yields the id it already has. This
    // comes last because it touches the entry whose state was just checked.
    EXPECT_EQ(info.registry.AddUpdate(info.RegionUpdate(3, UpdateInfo(1, 1, 0, false, false))), id);
    EXPECT_TRUE(
        logger->Contains("I CGetUpdatePackageInfoJob::DoExecute GetUpdateInfo: regionId: 1 toVersion: 3, "
                         "fetched: true"))
        << logger->Dump();
}

TEST(PackageInfoJob, Failures)
{
    TPackageInfoStick info;
    // No update was registered, so the id 42 leads nowhere. The result is then recognisable by the
    // update id -1.
    const auto unknown = info.Run(42);
    EXPECT_EQ(unknown->GetError(), EErrorUpdateNotFound);
    EXPECT_EQ(unknown->GetResult().updateId, -1) << "the default package";

    // The entry has to be unresolved, or the job would never open the database that is damaged in
    // the next step.
    const int32_t id = info.registry.AddUpdate(info.RegionUpdate(3, UpdateInfo(0, 0, 1, false, false)));
    TestSupport::writeFile(info.generated.deviceDir() + "/P1/PRODUCT.NDS", "garbage");
    const auto damaged = info.Run(id);
    EXPECT_EQ(damaged->GetError(), EErrorMapAccess);
    EXPECT_EQ(damaged->GetResult().updateId, -1);
    // A failed measurement leaves the entry as it was, still unknown, and does not record a guess.
    EXPECT_EQ(info.registry.GetUpdateState(id), EStateUnknown);
}
