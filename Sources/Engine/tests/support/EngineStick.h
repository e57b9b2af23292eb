#pragma once

#include "Pump.h"
#include "RecordingChartfixObserver.h"
#include "ScopedPublicKey.h"

#include "execution/CIsolatedExecutionStrategy.h"
#include "files/CGeneralFileParser.h"

#include "Files.h"
#include "GeneralJsonBuilder.h"
#include "TempDir.h"
#include "TestKeys.h"

#include <Chartfix/CJobExecutor.h>
#include <Chartfix/CUpdateClientConfig.h>

#include <filesystem>
#include <memory>
#include <string>

namespace ChartfixTest {

// A stick as the engine's jobs see it, around a map root and a fetch folder made elsewhere (an
// NdsFixture's device/ and fetch/, say): GENERAL.JSON (written from a GeneralJsonBuilder), the
// folder of ACTIONS.JSON and the fetched-updates cache folder, and the engine's configuration and
// GENERAL.JSON reader for it, reporting to a recording client. The engine checks signatures with
// the shared test keys while it lives.
class EngineStick
{
public:
    EngineStick(const std::string& aMapRoot, const std::string& aFetchDirectory,
                const TestSupport::GeneralJsonBuilder& aGeneral = TestSupport::GeneralJsonBuilder())
        : iKey(TestSupport::TestKeys::shared().publicKeyBase64()),
          iGeneral(iFolder.file("GENERAL.JSON"), iClient)
    {
        std::filesystem::create_directories(CacheFolder());
        aGeneral.write(GeneralFilePath());
        iConfig = std::make_unique<NChartfix::CUpdateClientConfig>(
            aMapRoot, aFetchDirectory, iFolder.path(), ActionsFolder(), CacheFolder(), "eng", "GBR");
    }

    const NChartfix::CUpdateClientConfig& Config() const { return *iConfig; }
    NChartfix::CGeneralFileParser& General() { return iGeneral; }
    RecordingChartfixObserver& Client() { return iClient; }

    std::string DiskLocation() const { return iFolder.path(); }
    std::string GeneralFilePath() const { return iFolder.file("GENERAL.JSON"); }
    std::string ActionsFolder() const { return iFolder.file("packages"); }
    std::string ActionsFilePath() const { return ActionsFolder() + "/ACTIONS.JSON"; }
    // Ends in a separator, as the engine's configuration gives it.
    std::string CacheFolder() const { return iFolder.file("packages/downloaded_packages_info/"); }
    std::string CacheFilePath() const { return CacheFolder() + "fetched_cache.txt"; }

    void WriteCache(const std::string& aText) const { TestSupport::writeFile(CacheFilePath(), aText); }
    std::string ReadCache() const
    {
        return TestSupport::exists(CacheFilePath()) ? TestSupport::readFile(CacheFilePath()) : "<none>";
    }

private:
    ScopedPublicKey iKey;
    TestSupport::TempDir iFolder;
    RecordingChartfixObserver iClient;
    NChartfix::CGeneralFileParser iGeneral;
    std::unique_ptr<NChartfix::CUpdateClientConfig> iConfig;
};

// Runs one job through an executor with the engine's isolation strategy on this thread until it
// has completed (a generous limit for real work on a stick); true when it did.
inline bool RunJob(const boost::shared_ptr<NChartfix::IJob>& aJob,
                   std::chrono::milliseconds aLimit = std::chrono::seconds(60))
{
    NChartfix::CIsolatedExecutionStrategy strategy;
    NChartfix::CJobExecutor executor(strategy, 1);
    executor.AddNewJob(aJob);
    return PumpUntilIdle(executor, aLimit);
}

} // namespace ChartfixTest
