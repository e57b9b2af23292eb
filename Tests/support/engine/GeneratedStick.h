#pragma once

#include "TempDir.h"
#include "TestKeys.h"

#include <Veltor/Nds/Update/Product.h>
#include <Veltor/Nds/Update/UpdateRegion.h>

#include <string>

namespace TestSupport {

// A stick and the update service's mirror for it, made at test time in a fresh temporary folder,
// for any number of products, regions and versions (NdsFixture is the one fixed, fully installable
// set; this one is for catalogs of every size):
//
//   device/  ROOT.NDS with products 1..N (supplier 1, baseline map 2, "PRODUCT<p>", type mask 1,
//            group 7, version 1, uri "P<p>/PRODUCT.NDS"); each product database lists regions 1..M
//            ("Region <r>", release date "2016-01") at version 1, clean.
//   mirror/  per product, signed by the shared TestKeys: versions 0 ("") and 1..K ("2016.Q<v>"),
//            transitions 0 -> 1 (a full installation of block 1 of every region, so version 1 is
//            listed), v -> v+1 for v < K (block 1 of every region and the product-level metadata,
//            incremental SQL), and the removals 1 -> 0 and K -> 0 (block 1 of every region deleted).
//            The regions of one transition share one update file, so that a large mirror needs few
//            signatures; each region's transaction still names, counts and validates it.
//   fetch/   empty; prefetch() copies the mirror into it, as if everything had been fetched,
//            prefetchCatalogs() only the catalogs, as if nothing else had been.
class GeneratedStick
{
public:
    static constexpr int kSupplierId = 1;
    static constexpr int kBaselineMapId = 2;
    static constexpr int kGroupId = 7;

    GeneratedStick(int products, int regions, int versions, const TestKeys& keys = TestKeys::shared());
    GeneratedStick(const GeneratedStick&) = delete;
    GeneratedStick& operator=(const GeneratedStick&) = delete;

    static Veltor::Nds::Update::Product product(int productId);
    static Veltor::Nds::Update::UpdateRegion region(int productId, int regionId);

    int products() const { return mProducts; }
    int regions() const { return mRegions; }
    int versions() const { return mVersions; }

    std::string rootDir() const { return mFolder.path(); }
    std::string mirrorDir() const { return mFolder.file("mirror"); }
    std::string deviceDir() const { return mFolder.file("device"); }
    std::string fetchDir() const { return mFolder.file("fetch"); }

    void prefetch() const;
    void prefetchCatalogs() const;

private:
    void buildDevice() const;
    void buildMirror(int productId) const;

    TempDir mFolder;
    int mProducts;
    int mRegions;
    int mVersions;
    const TestKeys& mKeys;
};

} // namespace TestSupport
