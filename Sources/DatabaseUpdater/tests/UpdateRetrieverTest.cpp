#include "fetch/UpdateRetriever.h"
#include "api/RelativePath.h"
#include "fetch/UpdateRetrieverImpl.h"
#include "plan/InfoCollectorImpl.h"
#include "plan/UpdatePlanner.h"

#include <Veltor/Nds/Update/Exception.h>

#include "CaseName.h"
#include "Files.h"
#include "ForkedChild.h"
#include "MirrorBuilder.h"
#include "NdsDatabases.h"
#include "NdsFixture.h"
#include "RecordingPrinter.h"
#include "RecordingProgress.h"
#include "SqlFixture.h"
#include "TempDir.h"
#include "TestKeys.h"

#include "ExpectThrow.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>

using namespace Veltor::Nds::Update;
using TestSupport::NdsFixture;
using TestSupport::readFile;
using TestSupport::RecordingPrinter;
using TestSupport::RecordingProgress;

namespace {

// Every file below a folder, as relative paths.
std::vector<std::string> filesBelow(const std::string& folder)
{
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files.push_back(std::filesystem::relative(entry.path(), folder).string());
    std::sort(files.begin(), files.end());
    return files;
}

bool hasPartFile(const std::string& folder)
{
    for (const std::string& file : filesBelow(folder))
        if (file.size() > 5 && file.compare(file.size() - 5, 5, ".part") == 0)
            return true;
    return false;
}

class RetrievalTest : public testing::Test
{
protected:
    void fetchCatalog() { UpdateRetriever(mConfig).fetchCatalog(NdsFixture::product()); }

    void fetchUpdate(int toVersion)
    {
        UpdatePlan plan;
        UpdatePlanner(mConfig).planProduct(NdsFixture::product(), toVersion, plan);
        UpdateRetriever(mConfig).fetchUpdate(NdsFixture::product(), plan);
    }

    UpdateInfo info(int toVersion)
    {
        UpdatePlan plan;
        UpdatePlanner(mConfig).planProduct(NdsFixture::product(), toVersion, plan);
        UpdateInfo result;
        InfoCollectorImpl(mConfig).getInfo(NdsFixture::product(), plan, result);
        return result;
    }

    std::string mirrored(const std::string& relative) const
    {
        return readFile(mFixture.mirrorDir() + "/" + relative);
    }

    NdsFixture mFixture;
    RecordingProgress mProgress;
    ClientConfig mConfig = [this] {
        ClientConfig config = mFixture.config();
        config.setFetchObserver(mProgress);
        return config;
    }();
};

} // namespace

TEST_F(RetrievalTest, CatalogIsFetchedAnewEveryTime)
{
    fetchCatalog();
    TestSupport::writeFile(mFixture.fetchedPath(NdsFixture::catalogRelativePath()), "stale");
    fetchCatalog();
    EXPECT_EQ(mFixture.source().requests(), (std::vector<std::string>{NdsFixture::catalogRelativePath(),
                                                                      NdsFixture::catalogRelativePath()}));
    EXPECT_EQ(readFile(mFixture.fetchedPath(NdsFixture::catalogRelativePath())),
              mirrored(NdsFixture::catalogRelativePath()));
    EXPECT_EQ(mProgress.last(), 100);
}

TEST_F(RetrievalTest, FetchesEveryFileOnceAndNothingTheSecondTime)
{
    fetchCatalog();
    EXPECT_FALSE(info(3).isFetched());
    mFixture.source().clearRequests();
    RecordingProgress first;
    mConfig.setFetchObserver(first);
    fetchUpdate(3);
    // 2 summaries and 10 update files; the partial delete of region 2 has none.
    EXPECT_EQ(mFixture.source().requests().size(), 12u);
    for (const std::string& file : filesBelow(mFixture.fetchDir()))
        EXPECT_EQ(readFile(mFixture.fetchedPath(file)), mirrored(file)) << file;
    EXPECT_TRUE(info(3).isFetched());
    EXPECT_TRUE(first.isMonotonic());
    EXPECT_EQ(first.last(), 100);

    mFixture.source().clearRequests();
    RecordingPrinter log;
    RecordingProgress second;
    mConfig.setFetchObserver(second);
    fetchUpdate(3);
    EXPECT_TRUE(mFixture.source().requests().empty());
    EXPECT_EQ(log.count("D No fetch needed for "), 12);
    EXPECT_EQ(second.last(), 100);
}

TEST_F(RetrievalTest, RefetchesOnlyWhatIsMissingOrDamaged)
{
    fetchCatalog();
    fetchUpdate(3);
    const std::string damaged = NdsFixture::resourceRelativePath(2, "R2_BB1.NDS");
    const std::string missing = NdsFixture::resourceRelativePath(1, "PL_META.SQL");
    TestSupport::writeFile(mFixture.fetchedPath(damaged), "garbage");
    std::filesystem::remove(mFixture.fetchedPath(missing));
    mFixture.source().clearRequests();
    fetchUpdate(3);
    std::vector<std::string> requests = mFixture.source().requests();
    std::sort(requests.begin(), requests.end());
    EXPECT_EQ(requests, (std::vector<std::string>{missing, damaged}));
    EXPECT_TRUE(info(3).isFetched());
}

class WriteBuffer : public RetrievalTest, public testing::WithParamInterface<uint32_t>
{};

TEST_P(WriteBuffer, AnySizeWritesTheSameFiles)
{
    mConfig.setWriteBufferSize(GetParam());
    fetchCatalog();
    fetchUpdate(3);
    EXPECT_TRUE(info(3).isFetched());
    EXPECT_FALSE(hasPartFile(mFixture.fetchDir()));
}

INSTANTIATE_TEST_SUITE_P(Sizes, WriteBuffer, testing::Values(0u, 7u, 4096u, 1048576u),
                         [](const testing::TestParamInfo<uint32_t>& info) {
                             return std::to_string(info.param);
                         });

TEST_F(RetrievalTest, SourceFailingHalfWayLeavesNothingBehind)
{
    fetchCatalog();
    mFixture.source().failAfter(10);
    RecordingPrinter log;
    EXPECT_THROW(fetchUpdate(3), Exception::UpdateSourceError);
    EXPECT_TRUE(log.contains("E Fetch aborted by exception: connection lost"));
    EXPECT_EQ(filesBelow(mFixture.fetchDir()), (std::vector<std::string>{NdsFixture::catalogRelativePath()}));
}

TEST_F(RetrievalTest, SourceFailingHalfWayKeepsTheOldFile)
{
    fetchCatalog();
    fetchUpdate(3);
    const std::string file = NdsFixture::resourceRelativePath(2, "R1_BB1.NDS");
    TestSupport::writeFile(mFixture.fetchedPath(file), "old content");
    mFixture.source().failAfter(100);
    EXPECT_THROW(fetchUpdate(3), Exception::UpdateSourceError);
    EXPECT_EQ(readFile(mFixture.fetchedPath(file)), "old content");
    EXPECT_FALSE(hasPartFile(mFixture.fetchDir()));
}

TEST_F(RetrievalTest, SummaryFailingItsSignatureIsNeverOpened)
{
    fetchCatalog();
    // The service hands out a summary other than the one the catalog signed.
    const std::string summary = NdsFixture::summaryRelativePath(1, 2);
    std::filesystem::copy_file(mFixture.mirrorDir() + "/" + NdsFixture::summaryRelativePath(2, 3),
                               mFixture.mirrorDir() + "/" + summary,
                               std::filesystem::copy_options::overwrite_existing);
    mFixture.source().clearRequests();
    TestSupport::expectThrow<Exception>(
        [&] { fetchUpdate(3); },
        [&](const Exception& error) {
            EXPECT_NE(std::string(error.what()).find(mFixture.fetchedPath(summary)), std::string::npos)
                << error.what();
        });
    EXPECT_EQ(mFixture.source().requests(), std::vector<std::string>{summary});
    EXPECT_FALSE(TestSupport::exists(mFixture.fetchedPath(summary)));
    EXPECT_FALSE(hasPartFile(mFixture.fetchDir()));
}

// --- transfers that end without an error but do not deliver the signed file -------------------

namespace {

// Serves the mirror, but changes one file on the way, as a broken proxy or a short read would.
class ManglingSource : public TestSupport::FakeUpdateSource
{
public:
    ManglingSource(const std::string& mirrorDir, std::string target,
                   std::function<std::string(std::string)> mangle)
        : FakeUpdateSource(mirrorDir), mMirrorDir(mirrorDir), mTarget(std::move(target)),
          mMangle(std::move(mangle))
    {}

    using FakeUpdateSource::fetch;
    void fetch(const std::string& relativePath, std::ostream& out, IFetchObserver& observer) const override
    {
        if (relativePath != mTarget)
            return FakeUpdateSource::fetch(relativePath, out, observer);
        const std::string content = mMangle(readFile(mMirrorDir + "/" + relativePath));
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        observer.onFetchProgress(100);
    }

private:
    std::string mMirrorDir;
    std::string mTarget;
    std::function<std::string(std::string)> mMangle;
};

struct Mangling
{
    const char* name;
    std::function<std::string(std::string)> mangle;
};

const Mangling kManglings[] = {
    {"short", [](std::string s) { return s.substr(0, s.size() / 2); }},
    {"empty", [](std::string) { return std::string(); }},
    {"longer", [](std::string s) { return s + "x"; }},
    {"different",
     [](std::string s) {
         s[s.size() / 2] ^= 1;
         return s;
     }},
};

} // namespace

TEST_F(RetrievalTest, FileThatFailsItsSignatureIsNeverCertified)
{
    fetchCatalog();
    fetchUpdate(3);
    for (const std::string& target :
         {NdsFixture::resourceRelativePath(1, "R1_BB1.SQL"), NdsFixture::summaryRelativePath(1, 2)}) {
        for (const Mangling& m : kManglings) {
            SCOPED_TRACE(target + ", " + m.name);
            // The file on the stick is damaged, so it is fetched again.
            TestSupport::writeFile(mFixture.fetchedPath(target), "earlier content");
            ManglingSource source(mFixture.mirrorDir(), target, m.mangle);
            mConfig.setUpdateSource(source);
            EXPECT_THROW(fetchUpdate(3), Exception);
            EXPECT_EQ(readFile(mFixture.fetchedPath(target)), "earlier content");
            EXPECT_FALSE(hasPartFile(mFixture.fetchDir()));
            EXPECT_FALSE(info(3).isFetched());
        }
        TestSupport::writeFile(mFixture.fetchedPath(target), mirrored(target));
    }
}

TEST_F(RetrievalTest, CatalogMustOpenAsThisProductsCatalogBeforeItReplacesTheOne)
{
    fetchCatalog();
    const std::string catalog = mFixture.fetchedPath(NdsFixture::catalogRelativePath());
    const std::string good = readFile(catalog);
    TestSupport::TempDir other;
    TestSupport::makeCatalog(other.file("other.NUC"), TestSupport::catalogMetadataSql(1, 2, 4));
    TestSupport::makeCatalog(other.file("new.NUC"), TestSupport::catalogMetadataSql(1, 2, 3, 20991231));
    const Mangling cases[] = {
        {"no database", [](std::string) { return std::string(5000, 'z'); }},
        {"empty", [](std::string) { return std::string(); }},
        {"cut short", [](std::string s) { return s.substr(0, s.size() / 2); }},
        {"another product's", [&](std::string) { return readFile(other.file("other.NUC")); }},
        {"too new for this library", [&](std::string) { return readFile(other.file("new.NUC")); }},
    };
    for (const Mangling& m : cases) {
        SCOPED_TRACE(m.name);
        ManglingSource source(mFixture.mirrorDir(), NdsFixture::catalogRelativePath(), m.mangle);
        mConfig.setUpdateSource(source);
        EXPECT_THROW(fetchCatalog(), Exception);
        EXPECT_EQ(readFile(catalog), good);
        EXPECT_FALSE(hasPartFile(mFixture.fetchDir()));
    }
}

// --- hostile names from a signed summary ------------------------------------------------------

struct HostileName
{
    const char* name;
    const char* sourceUri;
};

class HostileSourceUri : public testing::TestWithParam<HostileName>
{};

TEST_P(HostileSourceUri, IsRefusedBeforeAnythingIsFetched)
{
    TestSupport::TempDir folder;
    const Product product(1, 2, 3);
    TestSupport::MirrorBuilder mirror(folder.file("mirror"), product);
    mirror.addVersion(1, "V1", "");
    mirror.addVersion(2, "V2", "");
    TestSupport::MirrorTransaction transaction;
    transaction.fromVersion = 1;
    transaction.toVersion = 2;
    transaction.regionId = 1;
    transaction.blockId = 1;
    transaction.sourceUri = "GOOD.SQL";
    transaction.content = "SELECT 1;\n";
    mirror.addTransaction(transaction);
    mirror.build();
    // Sign a summary that names the hostile file, as a compromised service could.
    const std::string summary = folder.file("mirror/" + RelativePath::of(SummaryRequest(product, 1, 2)));
    TestSupport::makeDatabase(summary, "UPDATE transactionDefinition SET sourceUri = '" +
                                           std::string(GetParam().sourceUri) + "';");
    TestSupport::makeDatabase(folder.file("mirror/" + RelativePath::of(CatalogRequest(product))),
                              "UPDATE catalog SET checksum = '" +
                                  TestSupport::TestKeys::shared().sign(summary) + "';");

    TestSupport::FakeUpdateSource source(folder.file("mirror"));
    TestSupport::TestKeyProvider keys;
    ClientConfig config(folder.file("fetch"), folder.file("device"), "eng", "GBR");
    config.setUpdateSource(source);
    config.setKeyProvider(keys);
    UpdateRetriever(config).fetchCatalog(product);
    UpdateStep step;
    step.fromVersion = 1;
    step.toVersion = 2;
    step.updateRegionId = 1;
    step.buildingBlockId = 1;
    step.dataSize = 10;
    EXPECT_THROW(UpdateRetriever(config).fetchUpdate(product, UpdatePlan{step}), Exception::SanityError);
    EXPECT_EQ(source.requests().size(), 2u); // the catalog and the summary, nothing else
    EXPECT_EQ(filesBelow(folder.file("fetch")).size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Names, HostileSourceUri,
                         testing::Values(HostileName{"parent folders", "../../../../../escaped.SQL"},
                                         HostileName{"parent folders inside", "sub/../../x.SQL"},
                                         HostileName{"absolute path", "/tmp/absolute.SQL"},
                                         HostileName{"drive letter", "C:escaped.SQL"},
                                         HostileName{"backslashes", "..\\escaped.SQL"},
                                         HostileName{"parent folder alone", ".."}),
                         TestSupport::CaseName());

// --- a full disk ---------------------------------------------------------------------------------

TEST(FetchFileWriterLimits, FullDiskIsAnErrorAndLeavesNoFile)
{
    NdsFixture fixture;
    const std::string relative = RelativePath::of(ResourceRequest(NdsFixture::product(), 0, 1, "big.bin"));
    TestSupport::writeFile(fixture.mirrorDir() + "/" + relative, std::string(1 << 20, 'x'));
    const std::string signature = TestSupport::TestKeys::shared().sign(fixture.mirrorDir() + "/" + relative);
    const std::string target = fixture.fetchedPath(relative);
    const ClientConfig config = fixture.config();
    const UpdateRetrieverImpl retriever(config);

    // The file size limit applies to the child only; the parent keeps writing freely.
    const int status = TestSupport::runForked([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64 * 1024, 64 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        try {
            retriever.visitResource(ResourceRequest(NdsFixture::product(), 0, 1, "big.bin"), target,
                                    Signature{2, signature}, 1 << 20, NullProgressObserver::instance());
        } catch (const Exception& error) {
            return std::string(error.what()).find("Failed writing file: " + target + ".part") == 0 ? 0 : 2;
        }
        return 1;
    });
    EXPECT_EQ(status, 0) << "1: reported success, 2: other error text, 100: other exception";
    EXPECT_FALSE(TestSupport::exists(target));
    EXPECT_FALSE(TestSupport::exists(target + ".part"));

    // Without the limit the same file arrives whole.
    retriever.visitResource(ResourceRequest(NdsFixture::product(), 0, 1, "big.bin"), target,
                            Signature{2, signature}, 1 << 20, NullProgressObserver::instance());
    EXPECT_EQ(std::filesystem::file_size(target), 1u << 20);
}
