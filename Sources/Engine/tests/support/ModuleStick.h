#pragma once

#include "ScopedPublicKey.h"

#include "GeneralJsonBuilder.h"
#include "GeneratedStick.h"
#include "TestKeys.h"

#include <Chartfix/CChartfixConfigurationProvider.h>
#include <Chartfix/CChartfixModule.h>

#include <boost/make_shared.hpp>

#include <filesystem>
#include <string>

namespace ChartfixTest {

// A USB stick laid out as the application lays it out, around a generated stick (1 product x 3
// regions x 2 versions unless told) and its signed mirror:
//
//   <stick>/VeltorNDSUpdate/meta_data/GENERAL.JSON            from a GeneralJsonBuilder
//   <stick>/VeltorNDSUpdate/meta_data/nds_meta_data/...       ROOT.NDS and the product databases
//   <stick>/VeltorNDSUpdate/packages/downloaded_packages_info/ the fetched-updates cache folder
//
// ACTIONS.JSON is absent; the fetch folder "packages/nds_update_packages" is made by the engine.
// The engine checks signatures with the shared test keys while the stick lives.
class ModuleStick
{
public:
    explicit ModuleStick(int aProducts = 1, int aRegions = 3, int aVersions = 2,
                         const TestSupport::GeneralJsonBuilder& aGeneral = TestSupport::GeneralJsonBuilder())
        : iKey(TestSupport::TestKeys::shared().publicKeyBase64()), iGenerated(aProducts, aRegions, aVersions)
    {
        std::filesystem::create_directories(MetaDataRoot());
        std::filesystem::copy(iGenerated.deviceDir(), MetaDataRoot() + "/nds_meta_data",
                              std::filesystem::copy_options::recursive);
        aGeneral.write(MetaDataRoot() + "/GENERAL.JSON");
        std::filesystem::create_directories(CacheFolder());
    }

    std::string Stick() const { return iFolder.path(); }
    std::string MetaDataRoot() const { return Stick() + "/VeltorNDSUpdate/meta_data"; }
    std::string PackagesRoot() const { return Stick() + "/VeltorNDSUpdate/packages"; }
    std::string FetchDir() const { return PackagesRoot() + "/nds_update_packages"; }
    // Ends in a separator, as the application passes it.
    std::string CacheFolder() const { return PackagesRoot() + "/downloaded_packages_info/"; }
    std::string CacheFile() const { return CacheFolder() + "fetched_cache.txt"; }
    std::string ActionsFile() const { return PackagesRoot() + "/ACTIONS.JSON"; }
    std::string MirrorDir() const { return iGenerated.mirrorDir(); }
    std::string FileMirrorUri() const { return "file://" + MirrorDir(); }

    // CreateEngine for this stick and the source, as the adapter calls it (no copied catalogs).
    void CreateEngine(NChartfix::CChartfixModule& aModule, NChartfix::IChartfixObserver& aObserver,
                      const std::string& aSourceUri) const
    {
        aModule.CreateEngine(MetaDataRoot(), PackagesRoot(), Stick(), CacheFolder(), aSourceUri, "", "eng",
                             "USA", aObserver, false);
    }

private:
    ScopedPublicKey iKey;
    TestSupport::TempDir iFolder;
    TestSupport::GeneratedStick iGenerated;
};

} // namespace ChartfixTest
