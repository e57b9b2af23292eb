#pragma once

#include "databases/UpdateStep.h"
#include "databases/VersionState.h"
#include "files/FileLayout.h"

#include <Veltor/Nds/Update/ClientConfig.h>
#include <Veltor/Nds/Update/Product.h>
#include <Veltor/Nds/Update/UpdateRegion.h>

#include <optional>
#include <vector>

namespace Veltor::Nds::Update {

class CatalogDatabase;
class ProductDatabase;

// Turns "this product or region, to this version" into the building-block steps of the catalog
// that lead there. One target version plans from what the device has installed; a pair plans
// between two catalog versions. Opens the catalog and the product database lazily and closes
// them when the call ends; writes nothing.
class UpdatePlanner
{
public:
    explicit UpdatePlanner(const ClientConfig& config);

    void planProduct(const Product& product, int toVersion, UpdatePlan& plan);
    void planProduct(const Product& product, int fromVersion, int toVersion, UpdatePlan& plan);
    // Throw Exception::UpdateRegionNotFoundError for region id -1 before anything else.
    void planRegion(const UpdateRegion& region, int toVersion, UpdatePlan& plan);
    void planRegion(const UpdateRegion& region, int fromVersion, int toVersion, UpdatePlan& plan);

    // The version a region's update starts from: the claimed version, or for a dirty region the
    // one that lets the update finish what an interrupted installation began. Empty when the
    // target cannot repair the dirty region.
    static std::optional<int> currentVersion(const VersionState& claimed, int maxBlockVersion, int toVersion);
    // Drops candidates that must not or need not be installed: multi-version product-level steps,
    // full installations over an installed version, and steps covered by a longer one.
    static void selectSteps(std::vector<UpdateStep>& steps, int currentVersion, bool forcePartial);
    // Sorts the steps into chains per block and refuses unavailable steps and gaps.
    static void checkChain(std::vector<UpdateStep>& steps, const Product& product);

private:
    class Context;

    int resolveCurrentVersion(Context& context, int regionId, int toVersion);
    void addRegionSteps(Context& context, int regionId, int fromVersion, int toVersion, bool forcePartial,
                        UpdatePlan& plan);

    FileLayout mLayout;
    bool mForcePartial;
};

} // namespace Veltor::Nds::Update
