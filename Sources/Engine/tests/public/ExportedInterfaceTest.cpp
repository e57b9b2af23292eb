// What a client of the shared library reaches through the public headers alone.
#include <Chartfix/CChartfixConfigurationProvider.h>
#include <Chartfix/CKeyProvider.h>
#include <Chartfix/CUpdateClientConfig.h>
#include <Chartfix/CUpdateRegistry.h>
#include <Chartfix/ChartfixErrors.h>
#include <Chartfix/ChartfixLog.h>
#include <Chartfix/NUpdatePackageUtil.h>
#include <Chartfix/NdsFileTreeJsonFilesParser.h>
#include <Chartfix/TError.h>

#include <Veltor/Nds/Update/Update.h>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <vector>

using namespace NChartfix;

namespace {

// Every level lands in the same list without its level, so a test can tell that something was
// logged but not how serious it was.
class Lines : public IChartfixLogger
{
public:
    void LogInformation(const std::string& aText) override { lines.push_back(aText); }
    void LogError(const std::string& aText) override { lines.push_back(aText); }
    void LogWarning(const std::string& aText) override { lines.push_back(aText); }
    void LogException(const std::string& aText) override { lines.push_back(aText); }
    void LogTrace(const std::string& aText) override { lines.push_back(aText); }
    std::vector<std::string> lines;
};

} // namespace

TEST(ExportedInterface, LogFacadeRegistryAndFiles)
{
    const auto logger = boost::make_shared<Lines>();
    // The registration comes before the calls under test so that their messages reach this logger.
    // The test keeps its own shared pointer, which keeps the lines readable after CleanLogger.
    ChartfixLog::RegisterLogger(logger);

    const Veltor::Nds::Update::Product product(1, 2, 3, "EUROPE", 1, 7);
    const Veltor::Nds::Update::VersionInfo from(1, "V1", "d1");
    const Veltor::Nds::Update::VersionInfo to(2, "V2", "d2");
    const CUpdateInfo update(from, to, Veltor::Nds::Update::ProductInfo(product, 1, false),
                             Veltor::Nds::Update::UpdateInfo(1, 100, 0, false, false), false, nullptr);
    CUpdateRegistry registry;
    const int32_t id = registry.AddUpdate(update);
    EXPECT_EQ(registry.GetUpdateState(id), EStateAvailable);
    // The 100 given to UpdateInfo above has to come back as the size of the package made from the
    // registered update.
    EXPECT_EQ(NUpdatePackageUtil::Create(*registry.GetUpdate(id), id).sizeInBytes, 100);

    NdsFileTreeJsonFilesParser parser;
    TInstalledPackage package =
        NInstalledPackageUtil::Create(Veltor::Nds::Update::ProductInfo(product, 1, false));
    package.updateAction = TUpdateAction{EOperationDelete, ETypeUndefined, false};
    // A round trip: one package marked for deletion is written as JSON and read back as one
    // action. Only the count is compared, not the action's fields.
    EXPECT_EQ(parser.ParseActionsJson(parser.CreateActionsJson({package})).size(), 1u);

    ChartfixLog::CleanLogger();
    EXPECT_FALSE(logger->lines.empty());
    EXPECT_EQ(ToString(EErrorAccessDenied), "EErrorAccessDenied");
}

TEST(ExportedInterface, ErrorClassesCrossTheLibraryBoundary)
{
    // None of these paths is expected to exist, so the fetch directory has to be reported as
    // unavailable.
    const CUpdateClientConfig config("/nothing/map", "/nothing/at/all/fetch", "/nothing", "/nothing",
                                     "/nothing/", "eng", "GBR");
    EXPECT_FALSE(config.IsFetchDirectoryAvailable());
    // The handler names a base class of the thrown type. If the library and its client did not
    // agree on the type information of these classes, the handler would not match and the
    // exception would escape and fail the test.
    try {
        throw NoNetworkConnectionError("No network connection");
    } catch (const ConnectivityError& error) {
        EXPECT_STREQ(error.what(), "No network connection");
    }
    try {
        throw AccessDenied("Access denied");
    } catch (const Veltor::Nds::Update::Exception& error) {
        EXPECT_STREQ(error.what(), "Access denied");
    }
}

TEST(ExportedInterface, DeploymentSettings)
{
    CChartfixConfigurationProvider provider;
    provider.Initialise("/m", "/d", "/s", "/c/", "https://service", "/ca.pem", "eng", "GBR");
    // The root passed in is "/m"; the provider adds the nds_meta_data folder itself.
    EXPECT_EQ(provider.GetMapRootPath(), "/m/nds_meta_data");
    CKeyProvider::SetPublicKey("MIIBIjAN");
    EXPECT_EQ(CKeyProvider().getPublicKey(), "MIIBIjAN");
    // The key belongs to the class, not to one provider: it is set without an object and read
    // through a new one. It is overwritten here so that later tests in this process do not start
    // with "MIIBIjAN".
    CKeyProvider::SetPublicKey("");
}
