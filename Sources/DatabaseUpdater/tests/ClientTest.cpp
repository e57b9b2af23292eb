#include <Veltor/Nds/Update/Client.h>
#include <Veltor/Nds/Update/Exception.h>

#include "Files.h"
#include "NdsFixture.h"
#include "RecordingPrinter.h"
#include <Veltor/Nds/Update/ClientConfig.h>

#include <gtest/gtest.h>

using namespace Veltor::Nds::Update;
using TestSupport::NdsFixture;
using TestSupport::RecordingPrinter;

namespace {

class ClientTest : public ::testing::Test
{
protected:
    NdsFixture mFixture;
};

template <typename Call> void expectRegionNotFound(Call call, const UpdateRegion& region)
{
    try {
        call();
        ADD_FAILURE() << "no exception";
    } catch (const Exception::UpdateRegionNotFoundError& e) {
        EXPECT_EQ(e.getUpdateRegion(), region);
    }
}

} // namespace

TEST_F(ClientTest, RefusesNewerClientApiVersions)
{
    RecordingPrinter printer;
    ClientConfig config = mFixture.config();
    detail::overrideApiVersion(config, 20161112);
    try {
        Client client(config);
        FAIL() << "accepted API version 20161112";
    } catch (const Exception::ApiVersionError& e) {
        EXPECT_EQ(e.getApiVersion(), 20161112);
    }
    EXPECT_TRUE(printer.contains("E Required client API version not supported: 20161112"));
    EXPECT_NO_THROW(Client{mFixture.config()});
    EXPECT_TRUE(printer.contains("I Zelko initialized Ver: 20170123"));
    EXPECT_TRUE(printer.contains("I Zelko uninitialized"));
    EXPECT_EQ(Client::getVersion(), 20170123);
}

TEST_F(ClientTest, VersionsNeedAFetchedCatalog)
{
    const Client client(mFixture.config());
    std::list<VersionInfo> versions;
    try {
        client.getAvailableVersions(NdsFixture::product(), versions);
        FAIL() << "no exception";
    } catch (const Exception::CatalogNotFoundError& e) {
        EXPECT_EQ(e.getProduct(), NdsFixture::product());
    }
}

TEST_F(ClientTest, RegionOperationsRefuseTheNoRegionId)
{
    mFixture.prefetch();
    const Client client(mFixture.config());
    const UpdateRegion none(NdsFixture::product(), -1);
    std::list<VersionInfo> versions;
    UpdateInfo info;
    expectRegionNotFound([&] { client.getAvailableVersions(none, versions); }, none);
    expectRegionNotFound([&] { client.getUpdateInfo(none, 2, info); }, none);
    expectRegionNotFound([&] { client.getUpdateInfo(none, 1, 2, info); }, none);
    expectRegionNotFound([&] { client.fetchUpdate(none, 2); }, none);
    expectRegionNotFound([&] { client.fetchUpdate(none, 1, 2); }, none);
    expectRegionNotFound([&] { client.installUpdate(none, 2); }, none);
    expectRegionNotFound([&] { client.deleteUpdate(none, 2); }, none);
    expectRegionNotFound([&] { client.deleteUpdate(none, 1, 2); }, none);
}

TEST_F(ClientTest, InstallingAnUnfetchedUpdateIsNotFound)
{
    ClientConfig config = mFixture.config();
    const Client client(config);
    client.fetchCatalog(NdsFixture::product());
    try {
        client.installUpdate(NdsFixture::product(), 3);
        FAIL() << "installed without files";
    } catch (const Exception::UpdateNotFoundError& e) {
        EXPECT_EQ(e.getFromVersion(), 0);
        EXPECT_EQ(e.getToVersion(), 3);
    }
}

TEST_F(ClientTest, DeprecatedFetchIgnoresTheForceFlag)
{
    const Client client(mFixture.config());
    client.fetchCatalog(NdsFixture::product());
    client.fetchUpdate(NdsFixture::product(), 2);
    const auto plain = mFixture.source().requests();
    for (bool force : {true, false}) {
        mFixture.source().clearRequests();
        RecordingPrinter printer(Log::LevelWarning);
        client.fetchUpdate(NdsFixture::product(), 2, force);
        EXPECT_EQ(printer.count("Fetching updates with force flag is deprecated, ignoring force flag"), 1);
        EXPECT_TRUE(mFixture.source().requests().empty()); // everything is fetched and valid already
    }
    EXPECT_FALSE(plain.empty());
}

TEST_F(ClientTest, SetConfigRedirectsTheNextFetch)
{
    Client client(mFixture.config());
    TestSupport::TempDir other;
    ClientConfig moved(other.path(), mFixture.deviceDir(), "eng", "GBR");
    moved.setUpdateSource(mFixture.source());
    moved.setKeyProvider(mFixture.keyProvider());
    client.setConfig(moved);
    client.fetchCatalog(NdsFixture::product());
    EXPECT_TRUE(TestSupport::exists(other.file(NdsFixture::catalogRelativePath())));
    EXPECT_FALSE(TestSupport::exists(mFixture.fetchedPath(NdsFixture::catalogRelativePath())));
}
