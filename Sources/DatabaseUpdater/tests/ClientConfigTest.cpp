/*
 * Checks the values and interfaces a ClientConfig holds, and how the adapters built from it call
 * the application's objects. An adapter takes the config, looks at its API version and either
 * forwards a call to the key provider or observer, replaces it with an older form, or answers by
 * itself. The gate tests therefore set the version first, then build the adapter, and let mocks
 * count which calls come through. Fixed version numbers on both sides of a switch pin down where
 * behaviour changes.
 */
#include "api/APIAdapter.h"

#include <Veltor/Nds/Update/ClientConfig.h>
#include <Veltor/Nds/Update/Exception.h>

#include "api/ClientConfigAccess.h"
#include <Veltor/Nds/Update/UpdateSourceBase.h>

#include "CaseName.h"
#include <gmock/gmock.h>

#include "ExpectThrow.h"

#include <gtest/gtest.h>
#include <sstream>

using namespace Veltor::Nds::Update;
using ::testing::_;

namespace {

class MockKeyProvider : public IKeyProvider
{
public:
    MOCK_METHOD(std::string, getPublicKey, (), (const, override));
    MOCK_METHOD(std::string, getDatabasePassword, (int), (const, override));
    MOCK_METHOD(std::string, getDatabasePassword, (const UpdateRegion&), (const, override));
    MOCK_METHOD(int, getKeyStoreId, (), (const, override));
    MOCK_METHOD(std::string, getKeyStorePath, (), (const, override));
    MOCK_METHOD(std::string, getKeyStorePassword, (), (const, override));
};

// Has both forms of onUpdateRegionFinished, with and without versions, so a test can tell which
// one an adapter chose.
class MockUpdateObserver : public IUpdateObserver
{
public:
    MOCK_METHOD(void, onUpdateProgress, (int), (override));
    MOCK_METHOD(void, onUpdateRegionFinished, (const UpdateRegion&, int, int), (override));
    MOCK_METHOD(void, onUpdateRegionFinished, (const UpdateRegion&), (override));
    MOCK_METHOD(void, onUpdateRegionStarted, (const UpdateRegion&, int, int), (override));
    MOCK_METHOD(void, onBuildingBlockStarted, (const BuildingBlock&, int, int), (override));
    MOCK_METHOD(void, onBuildingBlockFinished, (const BuildingBlock&, int, int), (override));
};

// Writes the path it is asked for instead of file content, so a test can read back what
// UpdateSourceBase made of a request. The using-declaration keeps the base's other fetch overloads
// visible, which the override would otherwise hide.
class PathRecordingSource : public UpdateSourceBase
{
public:
    using UpdateSourceBase::fetch;
    void fetch(const std::string& relativePath, std::ostream& out, IFetchObserver&) const override
    {
        out << relativePath;
    }
};

// Four different strings, so that a mix-up of the constructor's arguments shows in the getters.
ClientConfig makeConfig()
{
    return ClientConfig("/fetch", "/root", "deu", "DEU");
}

} // namespace

TEST(ClientConfig, FreshValues)
{
    const ClientConfig config = makeConfig();
    EXPECT_EQ(config.getApiVersion(), 20161111);
    EXPECT_EQ(config.getFetchDir(), "/fetch");
    EXPECT_EQ(config.getRootDir(), "/root");
    EXPECT_EQ(config.getIsoLanguageCode(), "deu");
    EXPECT_EQ(config.getIsoCountryCode(), "DEU");
    EXPECT_FALSE(config.isDeleteAfterInstall() || config.isMovePartialUpdates() ||
                 config.isForcePartialUpdates());
    EXPECT_EQ(config.getWriteBufferSize(), 0u);
    // The defaults are static and do not depend on the "DEU" and "deu" given to this config.
    EXPECT_EQ(ClientConfig::getDefaultCountry(), "GBR");
    EXPECT_EQ(ClientConfig::getDefaultLanguage(), "eng");
}

TEST(ClientConfig, UnsetInterfaces)
{
    const ClientConfig config = makeConfig();
    // Key provider and update source have no substitute, so asking for an unset one throws. The
    // observer is optional: a stand-by object takes its place.
    TestSupport::expectThrow<Exception::ConfigError>([&] { config.getKeyProvider(); },
                                                     "Key provider not defined");
    TestSupport::expectThrow<Exception::ConfigError>([&] { config.getUpdateSource(); },
                                                     "Update Source not defined");
    IUpdateObserver& observer = config.getUpdateObserver();
    // Repeated calls must return the same object, not a new one each time.
    EXPECT_EQ(&observer, &config.getUpdateObserver());
    const UpdateRegion region(Product(1, 2, 3), 4);
    // Nothing to compare here: these calls only have to return without an observer having been
    // set.
    observer.onUpdateProgress(5);
    observer.onUpdateRegionFinished(region);
    observer.onBuildingBlockStarted(BuildingBlock(region, 1), 1, 2);
}

TEST(ClientConfig, CopiesAreDeepButShareTheInterfaces)
{
    // Declared before the config, which refers to this very object rather than a copy, so it has
    // to outlive the config.
    MockKeyProvider keys;
    ClientConfig config = makeConfig();
    config.setKeyProvider(keys);
    {
        // The inner scope destroys the copy before the original is checked, so neither changing
        // nor destroying a copy may touch the original's values.
        ClientConfig copy(config);
        copy.setIsoLanguageCode("fra");
        EXPECT_EQ(&copy.getKeyProvider(), &keys);
    }
    EXPECT_EQ(config.getIsoLanguageCode(), "deu");
    config.setIsoLanguageCode(config.getIsoLanguageCode()); // self-assignment keeps the value
    EXPECT_EQ(config.getIsoLanguageCode(), "deu");
}

TEST(ClientConfig, UpdateSourceBaseMapsRequestsToRelativePaths)
{
    PathRecordingSource source;
    std::ostringstream out;
    IFetchObserver& observer = makeConfig().getFetchObserver();
    // Called through the interface, which takes a request object. Product 1, 2, 3 and version 5
    // become folders of eight digits each, and 6 becomes the file name.
    static_cast<const IUpdateSource&>(source).fetch(SummaryRequest(Product(1, 2, 3), 5, 6), out, observer);
    EXPECT_EQ(out.str(), "00000001/00000002/00000003/00000005/00000006.NUS");
}

// One API version and the groups of calls that must reach the provider at that version. The public
// key has no flag because it is always asked for.
struct KeyGateCase
{
    const char* name;
    int apiVersion;
    bool keyId, region, keyStore;
};

class KeyProviderGates : public ::testing::TestWithParam<KeyGateCase>
{};

TEST_P(KeyProviderGates, OlderApiVersionsAreNotAsked)
{
    const auto& c = GetParam();
    MockKeyProvider keys;
    ClientConfig config = makeConfig();
    config.setKeyProvider(keys);
    // Set before the adapter is built, so that the adapter sees the case's version from the start.
    detail::overrideApiVersion(config, c.apiVersion);
    APIAdapter::KeyProvider adapter(config);
    const UpdateRegion region(Product(1, 2, 3), 4);

    EXPECT_CALL(keys, getPublicKey()).WillOnce(::testing::Return("KEY"));
    // Times(0) makes a forwarded call fail the test, so a closed gate is checked twice: the
    // provider is not asked, and the adapter returns its own fallback. At 20150417, for instance,
    // key id 7 gives "" while the region password is still "R".
    EXPECT_CALL(keys, getDatabasePassword(7)).Times(c.keyId ? 1 : 0).WillRepeatedly(::testing::Return("K7"));
    EXPECT_CALL(keys, getDatabasePassword(region))
        .Times(c.region ? 1 : 0)
        .WillRepeatedly(::testing::Return("R"));
    EXPECT_CALL(keys, getKeyStoreId()).Times(c.keyStore ? 1 : 0).WillRepeatedly(::testing::Return(3));
    EXPECT_CALL(keys, getKeyStorePath()).Times(c.keyStore ? 1 : 0).WillRepeatedly(::testing::Return("P"));
    EXPECT_CALL(keys, getKeyStorePassword()).Times(c.keyStore ? 1 : 0).WillRepeatedly(::testing::Return("W"));

    EXPECT_EQ(adapter.getPublicKey(), "KEY");
    EXPECT_EQ(adapter.getDatabasePassword(7), c.keyId ? "K7" : "");
    EXPECT_EQ(adapter.getDatabasePassword(region), c.region ? "R" : "");
    // A closed key store gate yields -1 as the id, whereas the path and password come back empty.
    EXPECT_EQ(adapter.getKeyStoreId(), c.keyStore ? 3 : -1);
    EXPECT_EQ(adapter.getKeyStorePath(), c.keyStore ? "P" : "");
    EXPECT_EQ(adapter.getKeyStorePassword(), c.keyStore ? "W" : "");
}

// Neighbouring versions fix two switches exactly: region passwords start at 20140730 and key id
// passwords at 20160225.
INSTANTIATE_TEST_SUITE_P(
    ApiVersions, KeyProviderGates,
    ::testing::Values(KeyGateCase{"20140729 public key only", 20140729, false, false, false},
                      KeyGateCase{"20140730 region passwords", 20140730, false, true, false},
                      KeyGateCase{"20150417 key store", 20150417, false, true, true},
                      KeyGateCase{"20160224 no key id passwords yet", 20160224, false, true, true},
                      KeyGateCase{"20160225 key id passwords", 20160225, true, true, true},
                      KeyGateCase{"20161111 everything", 20161111, true, true, true}),
    TestSupport::CaseName());

TEST(UpdateObserverGates, RegionAndBlockEventsFollowTheApiVersion)
{
    const UpdateRegion region(Product(1, 2, 3), 4);
    const BuildingBlock block(region, 5);
    for (int api : {20141030, 20141031, 20160105, 20160106}) {
        // A new mock for each version: its expectations are verified when it is destroyed at the
        // end of the pass. Being declared first, it also outlives the config and adapter that
        // refer to it.
        MockUpdateObserver observer;
        ClientConfig config = makeConfig();
        config.setUpdateObserver(observer);
        detail::overrideApiVersion(config, api);
        APIAdapter::UpdateObserver adapter(config);
        // Two separate switches. At 20160105 versions is true and events false, so the observer
        // gets the finished call with versions and the progress, but no started or block events.
        const bool versions = api >= 20141031;
        const bool events = api >= 20160106;
        EXPECT_CALL(observer, onUpdateRegionFinished(region, 1, 2)).Times(versions ? 1 : 0);
        // Before 20141031 the event is not dropped: the adapter's three-argument call arrives as
        // the form without versions. Exactly one of the two forms is expected in each pass.
        EXPECT_CALL(observer, onUpdateRegionFinished(region)).Times(versions ? 0 : 1);
        EXPECT_CALL(observer, onUpdateRegionStarted(_, _, _)).Times(events ? 1 : 0);
        EXPECT_CALL(observer, onBuildingBlockStarted(_, _, _)).Times(events ? 1 : 0);
        EXPECT_CALL(observer, onBuildingBlockFinished(_, _, _)).Times(events ? 1 : 0);
        EXPECT_CALL(observer, onUpdateProgress(50)).Times(1);
        adapter.onUpdateRegionFinished(region, 1, 2);
        adapter.onUpdateRegionStarted(region, 1, 2);
        adapter.onBuildingBlockStarted(block, 1, 2);
        adapter.onBuildingBlockFinished(block, 1, 2);
        adapter.onUpdateProgress(50);
    }
}
