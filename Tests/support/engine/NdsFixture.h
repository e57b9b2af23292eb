#pragma once

#include "FakeUpdateSource.h"
#include "MirrorBuilder.h"
#include "TempDir.h"
#include "TestKeyProvider.h"

#include <Veltor/Nds/Update/ClientConfig.h>
#include <Veltor/Nds/Update/Product.h>
#include <Veltor/Nds/Update/UpdateRegion.h>

#include <functional>
#include <string>
#include <vector>

namespace TestSupport {

// The standard NDS set, built at test time in a fresh temporary folder (the mirror, which costs
// signatures by the openssl tool, only when a test uses it):
//
//   mirror/  the update service's tree (served by source(), a FakeUpdateSource)
//   device/  the map root folder of the stick
//   fetch/   the fetch folder, empty (prefetch() copies the mirror into it)
//
// One product: supplier 1, baseline map 2, product 3, "EUROPE", type mask 1, group 7; its
// relative folder is 00000001/00000002/00000003. Two regions, 1 ("Bavaria", German "Bayern")
// and 2 ("Saxony", no German name). Three versions: 1 "2016.Q1", 2 "2016.Q2", 3 "2016.Q3".
//
// device/ (everything at version 1, nothing dirty):
//   ROOT.NDS               productDbTable: (1, 2, 3, 'EUROPE', 1, 7, version 1, clean, uri
//   'PRODUCT/PRODUCT.NDS') PRODUCT/PRODUCT.NDS    updateRegionTable: regions 1 and 2 at version 1, clean,
//   release date '2016-01';
//                          languagetable: 22 GBR/eng, 5 DEU/ger; updateRegionNameTable: (1, 22, Bavaria),
//                          (1, 5, Bayern), (2, 22, Saxony); versionTable: version 1 only;
//                          bBlockCompVersionTable: regions 1, 2 and -1 at version 1;
//                          urBuildingBlockVersionTable: R1/BB1.NDS and R2/BB1.NDS with key id -1
//   PRODUCT/R<r>/BB1.NDS   block 1 of region r: roadTable (id, name), rows (1, 'Main Street'),
//                          (4, 'Old Lane')
//   PRODUCT/R2/OBSOLETE.NDS  a file that the 2 -> 3 update of region 2 deletes
//
// Update SQL is written as real map updates are (REPLACE, UPDATE to absolute values, DELETE), so
// that applying a step again after an interrupted installation is harmless.
//
// mirror/ (relative paths as the update source serves them), all signed with SHA-256 (type 2)
// by the shared TestKeys; every catalog step available:
//   .../PRODUCT.NUC        metadata (min client version 20160101), versions 1 to 3, one
//                          statistics row per (from, to, region, block) below, summary signatures
//   1 -> 2 incremental (SQL files, transaction type 2, compression 0), .../00000001/00000002.NUS:
//     region r block 1    R<r>_BB1.SQL  -> PRODUCT/R<r>/BB1.NDS: renames road 1 'Main Street 2',
//                                          replaces (2, 'Ring Road'), deletes road 4    3 operations
//     region r block -1   R<r>_META.SQL -> PRODUCT/PRODUCT.NDS: adds version 2 to versionTable,
//                                          region r's bBlockCompVersionTable rows to 2,
//                                          updateRegionTable to (2, clean, '2016-04')  3 operations
//     region -1 block -1  PL_META.SQL   -> PRODUCT/PRODUCT.NDS: adds version 2, region -1's
//                                          bBlockCompVersionTable row to 2              2 operations
//   2 -> 3 partial for block 1, incremental for the metadata, .../00000002/00000003.NUS:
//     region r block 1    R<r>_BB1.NDS (type 0) replaces PRODUCT/R<r>/BB1.NDS with the version 3
//                         block database (roads 1 'Main Street 3', 2 'Ring Road', 3 'Bypass');
//                         region 2's block 1 also deletes PRODUCT/R2/OBSOLETE.NDS (type 0,
//                         empty sourceUri)
//     region r block -1, region -1 block -1: R<r>_META.SQL, PL_META.SQL as above, to version 3
//   0 -> 3 full installation of block 1 (type 0), .../00000000/00000003.NUS:
//     region r block 1    R<r>_BB1.NDS, the same version 3 block database
//
// Planning the product from the device to 3 gives, per region, block 1: 1->2, 2->3 and block -1:
// 1->2, 2->3, and region -1: 1->2, 2->3; with force partial block 1 takes 0->3 instead.
// After installing it every region, block row and the product stand at version 3.
class NdsFixture
{
public:
    static constexpr int kSupplierId = 1;
    static constexpr int kBaselineMapId = 2;
    static constexpr int kProductId = 3;

    static Veltor::Nds::Update::Product product();
    static Veltor::Nds::Update::UpdateRegion region(int regionId);

    // Lets a test change a mirror transaction (its update file's content, say) before the mirror
    // is built and signed, so that a faulty update still passes every signature check.
    using Tamper = std::function<void(MirrorTransaction&)>;

    NdsFixture();
    // extra: further transactions, added after the standard ones (so they come last in their summaries).
    explicit NdsFixture(Tamper tamper, std::vector<MirrorTransaction> extra = {});
    NdsFixture(const NdsFixture&) = delete;
    NdsFixture& operator=(const NdsFixture&) = delete;

    // The mirror is built and signed on first use: by this, by source()'s first fetch or by prefetch().
    std::string mirrorDir() const;
    std::string deviceDir() const { return mFolder.file("device"); }
    std::string fetchDir() const { return mFolder.file("fetch"); }

    // The mirror's source, the shared test keys' provider, and a configuration over both
    // (fetch/, device/, the given language and country).
    FakeUpdateSource& source() { return mSource; }
    const TestKeyProvider& keyProvider() const { return mKeyProvider; }
    Veltor::Nds::Update::ClientConfig config(const std::string& isoLanguageCode = "eng",
                                             const std::string& isoCountryCode = "GBR") const;

    // Local paths of device and fetch files; relative paths of mirror files.
    std::string rootDatabasePath() const { return deviceDir() + "/ROOT.NDS"; }
    std::string productDatabasePath() const { return deviceDir() + "/PRODUCT/PRODUCT.NDS"; }
    std::string blockDatabasePath(int regionId) const;
    static std::string catalogRelativePath();
    static std::string summaryRelativePath(int fromVersion, int toVersion);
    static std::string resourceRelativePath(int fromVersion, const std::string& name);
    std::string fetchedPath(const std::string& relativePath) const { return fetchDir() + "/" + relativePath; }

    // Copies the whole mirror into the fetch folder, as if every file had been fetched.
    void prefetch() const;

private:
    void buildDevice() const;
    void buildMirror() const;
    void ensureMirror() const;
    void add(MirrorBuilder& mirror, MirrorTransaction transaction) const;

    TempDir mFolder;
    FakeUpdateSource mSource;
    TestKeyProvider mKeyProvider;
    Tamper mTamper;
    std::vector<MirrorTransaction> mExtra;
    mutable bool mMirrorBuilt = false;
};

} // namespace TestSupport
