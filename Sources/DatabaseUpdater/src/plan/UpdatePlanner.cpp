/*
 * Plans an update by reading candidate steps from the catalog, thinning them out and checking that
 * what is left forms an unbroken chain for each block. Plans to a single target first derive the
 * start version from the product database; plans between two versions take it from the caller.
 * selectSteps() must come before checkChain(), because candidates may overlap and would then look
 * like broken chains. A Context lives for one call and shares its databases among the steps of
 * that call.
 */
#include "plan/UpdatePlanner.h"

#include "api/LogFormat.h"
#include "databases/CatalogDatabase.h"
#include "databases/ProductDatabase.h"

#include <Veltor/Nds/Update/BuildingBlock.h>
#include <Veltor/Nds/Update/Exception.h>
#include <Veltor/Nds/Update/Log.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <sstream>

namespace Veltor::Nds::Update {

// The databases of one planning call, opened on first use and closed with the call.
class UpdatePlanner::Context
{
public:
    // Keeps a reference to the layout but a copy of the product, so it must not outlive the
    // planner's layout.
    Context(const FileLayout& layout, const Product& product) : mLayout(layout), mProduct(product) {}

    const Product& product() const { return mProduct; }

    CatalogDatabase& catalog()
    {
        if (!mCatalog)
            mCatalog = CatalogDatabase::openFetched(mLayout, mProduct);
        return *mCatalog;
    }

    ProductDatabase& productDatabase()
    {
        if (!mProductDatabase)
            mProductDatabase =
                std::make_unique<ProductDatabase>(mProduct, ProductDatabase::locate(mLayout, mProduct), true);
        return *mProductDatabase;
    }

private:
    const FileLayout& mLayout;
    Product mProduct;
    std::unique_ptr<CatalogDatabase> mCatalog;
    std::unique_ptr<ProductDatabase> mProductDatabase;
};

namespace {

int lengthOf(const UpdateStep& step)
{
    return step.toVersion - step.fromVersion;
}

bool sameBlock(const UpdateStep& a, const UpdateStep& b)
{
    return a.updateRegionId == b.updateRegionId && a.buildingBlockId == b.buildingBlockId;
}

// By region and block, then forward steps before the others; within those two groups as told.
template <typename WithinGroup>
bool blockOrder(const UpdateStep& a, const UpdateStep& b, WithinGroup withinGroup)
{
    // prune() and checkChain() recognise a block by comparing neighbours, so region and block have
    // to be sorted first.
    if (a.updateRegionId != b.updateRegionId)
        return a.updateRegionId < b.updateRegionId;
    if (a.buildingBlockId != b.buildingBlockId)
        return a.buildingBlockId < b.buildingBlockId;
    if (a.isForward() != b.isForward())
        return a.isForward();
    return withinGroup(a, b);
}

// Forward steps longest first; then the longest step back first.
bool selectionOrder(const UpdateStep& a, const UpdateStep& b)
{
    return blockOrder(a, b, [](const UpdateStep& x, const UpdateStep& y) {
        // Lengths of steps back are negative: 5 to 2 gives -3 and sorts before 5 to 4 with -1.
        return x.isForward() ? lengthOf(x) > lengthOf(y) : lengthOf(x) < lengthOf(y);
    });
}

// Forward steps by ascending target, then backward steps by descending target.
bool chainOrder(const UpdateStep& a, const UpdateStep& b)
{
    return blockOrder(a, b, [](const UpdateStep& x, const UpdateStep& y) {
        return x.isForward() ? x.toVersion < y.toVersion : x.toVersion > y.toVersion;
    });
}

// Whether a later step s of q's block is superseded by q.
bool coveredBy(const UpdateStep& q, const UpdateStep& s)
{
    if (q.isForward() && s.toVersion < s.fromVersion)
        return true;
    // Tests for overlap, not containment. With q = 2 to 5, the steps 3 to 4 and 4 to 6 are
    // covered, while 5 to 6 only touches the end and stays. The last return mirrors this for steps
    // back: 5 to 2 covers 4 to 3 but not 2 to 1.
    if (s.isForward())
        return s.fromVersion < q.toVersion && q.fromVersion < s.toVersion;
    return s.fromVersion > q.toVersion && s.toVersion < q.fromVersion;
}

void removeUnwanted(std::vector<UpdateStep>& steps, int currentVersion, bool forcePartial)
{
    const auto unwanted = [&](const UpdateStep& step) {
        // A product-level step from 3 to 5 goes and 3 to 4 stays; steps back are measured alike.
        if (step.isProductLevel() && std::abs(lengthOf(step)) > 1)
            return true;
        // Metadata gets no exception: over an installed version its full installation is dropped
        // even with forcePartial.
        const bool keepFullInstallation = forcePartial && !step.isMetadata();
        return currentVersion > 0 && step.fromVersion == 0 && !keepFullInstallation;
    };
    steps.erase(std::remove_if(steps.begin(), steps.end(), unwanted), steps.end());
}

// Expects the steps in selectionOrder(), which puts the longest step of a block at q and lets it
// displace those behind it. Of 3 to 5, 3 to 4 and 4 to 5 in one block, only 3 to 5 is left.
void prune(std::vector<UpdateStep>& steps, int currentVersion)
{
    std::size_t q = 0;
    while (q < steps.size()) {
        bool onlyFullInstallations = true;
        std::size_t next = q + 1;
        while (next < steps.size() && sameBlock(steps[next], steps[q])) {
            // Noted before the step may be erased, so a regular step counts even if the full
            // installation covers it. With version 3 installed, 0 to 5 followed by 3 to 5 leaves 0
            // to 5, whereas 0 to 5 alone is erased.
            if (steps[next].fromVersion != 0)
                onlyFullInstallations = false;
            if (coveredBy(steps[q], steps[next]))
                steps.erase(steps.begin() + static_cast<std::ptrdiff_t>(next));
            else
                ++next;
        }
        // Over an installed version a full installation is kept only next to a regular step of
        // its block; the step now at q's place is compared with the rest in turn.
        if (currentVersion > 0 && steps[q].fromVersion == 0 && onlyFullInstallations)
            steps.erase(steps.begin() + static_cast<std::ptrdiff_t>(q));
        else
            q = next;
    }
}

} // namespace

UpdatePlanner::UpdatePlanner(const ClientConfig& config)
    : mLayout(config), mForcePartial(config.isForcePartialUpdates())
{}

// Each region starts from its own installed version; the product-level steps come last and without
// forcePartial. Steps are appended region by region, so a throw can leave those of earlier regions
// in plan.
void UpdatePlanner::planProduct(const Product& product, int toVersion, UpdatePlan& plan)
{
    Context context(mLayout, product);
    for (int regionId : context.productDatabase().getUpdateRegionIds()) {
        const int fromVersion = resolveCurrentVersion(context, regionId, toVersion);
        addRegionSteps(context, regionId, fromVersion, toVersion, mForcePartial, plan);
    }
    addRegionSteps(context, kProductLevel, context.productDatabase().getMaxBlockVersion(), toVersion, false,
                   plan);
}

// Filters and sorts the caller's plan in place, for all regions at once, with fromVersion standing
// for the installed version. The product database is not opened.
void UpdatePlanner::planProduct(const Product& product, int fromVersion, int toVersion, UpdatePlan& plan)
{
    Context context(mLayout, product);
    if (!context.catalog().hasVersions(fromVersion, toVersion))
        throw Exception::UpdateNotFoundError(fromVersion, toVersion);
    context.catalog().getUpdateSteps(fromVersion, toVersion, plan);
    selectSteps(plan, fromVersion, mForcePartial);
    checkChain(plan, product);
}

void UpdatePlanner::planRegion(const UpdateRegion& region, int toVersion, UpdatePlan& plan)
{
    if (region.getId() == kProductLevel)
        throw Exception::UpdateRegionNotFoundError(region);
    Context context(mLayout, region.getProduct());
    const int fromVersion = resolveCurrentVersion(context, region.getId(), toVersion);
    addRegionSteps(context, region.getId(), fromVersion, toVersion, mForcePartial, plan);
    if (plan.empty() || fromVersion >= toVersion)
        return;
    // The product-level data must reach at least the newest version the region's steps lead to.
    const int productVersion = context.productDatabase().getMaxBlockVersion();
    // With product-level data at 4 and region steps leading to 6, the steps from 4 to 6 are added.
    // Region steps ending at 3 leave endVersion at 4 and add nothing.
    int endVersion = productVersion;
    for (const UpdateStep& step : plan)
        endVersion = std::max(endVersion, step.toVersion);
    if (productVersion < endVersion)
        addRegionSteps(context, kProductLevel, productVersion, endVersion, false, plan);
}

void UpdatePlanner::planRegion(const UpdateRegion& region, int fromVersion, int toVersion, UpdatePlan& plan)
{
    if (region.getId() == kProductLevel)
        throw Exception::UpdateRegionNotFoundError(region);
    Context context(mLayout, region.getProduct());
    addRegionSteps(context, region.getId(), fromVersion, toVersion, mForcePartial, plan);
    addRegionSteps(context, kProductLevel, fromVersion, toVersion, false, plan);
}

std::optional<int> UpdatePlanner::currentVersion(const VersionState& claimed, int maxBlockVersion,
                                                 int toVersion)
{
    const int version = claimed.versionId;
    if (!claimed.dirty)
        return version;
    // Dirty: the blocks may already stand at another version than the region claims. Only a
    // target that leads every block back onto one chain can finish the interrupted installation.
    if (version < maxBlockVersion) {
        // For a region that claims 3 with blocks up to 5, target 2 starts from 5, so the blocks
        // ahead are taken back too. Target 6 starts from 3, so those behind are brought along.
        // Target 4 lies between and gives nothing.
        if (toVersion <= version)
            return maxBlockVersion;
        if (toVersion >= maxBlockVersion)
            return version;
        return std::nullopt;
    }
    // Here no block is beyond the claimed version. A claim of 5 with blocks at 3 at most starts
    // from 3 for target 5, while target 3 or lower gives nothing.
    if (toVersion > maxBlockVersion)
        return maxBlockVersion;
    return std::nullopt;
}

int UpdatePlanner::resolveCurrentVersion(Context& context, int regionId, int toVersion)
{
    ProductDatabase& database = context.productDatabase();
    const VersionState claimed = database.getUpdateRegionVersion(regionId);
    // The 0 for a region that is not dirty goes unused, since currentVersion() returns the claimed
    // version before looking at it.
    const int maxBlockVersion = claimed.dirty ? database.getMaxBlockVersion(regionId) : 0;
    const std::optional<int> version = currentVersion(claimed, maxBlockVersion, toVersion);
    if (version)
        return *version;
    const UpdateRegion region(context.product(), regionId);
    Log::error() << "Unable to update " << region << " from dirty version " << claimed.versionId
                 << " to version " << toVersion;
    throw Exception::UpdateNotPossibleError(region, toVersion);
}

void UpdatePlanner::addRegionSteps(Context& context, int regionId, int fromVersion, int toVersion,
                                   bool forcePartial, UpdatePlan& plan)
{
    CatalogDatabase& catalog = context.catalog();
    if (!catalog.hasVersions(fromVersion, toVersion))
        throw Exception::UpdateNotFoundError(fromVersion, toVersion);
    // A local list keeps steps already in plan out of the selection and the chain check; plan is
    // extended only after both have passed.
    std::vector<UpdateStep> steps;
    catalog.getRegionUpdateSteps(regionId, fromVersion, toVersion, steps);
    selectSteps(steps, fromVersion, forcePartial);
    checkChain(steps, context.product());
    plan.insert(plan.end(), steps.begin(), steps.end());
}

void UpdatePlanner::selectSteps(std::vector<UpdateStep>& steps, int currentVersion, bool forcePartial)
{
    // Unwanted steps have to go before prune(): a product-level step from 3 to 5 would otherwise
    // displace 3 to 4 and 4 to 5.
    removeUnwanted(steps, currentVersion, forcePartial);
    std::stable_sort(steps.begin(), steps.end(), selectionOrder);
    prune(steps, currentVersion);
}

void UpdatePlanner::checkChain(std::vector<UpdateStep>& steps, const Product& product)
{
    std::stable_sort(steps.begin(), steps.end(), chainOrder);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const UpdateStep& step = steps[i];
        if (!step.available) {
            Log::error() << "Update not available UR:" << step.updateRegionId
                         << ", BB: " << step.buildingBlockId << " from version " << step.fromVersion << " to "
                         << step.toVersion;
            throw Exception::UpdateNotAvailableError(
                BuildingBlock(UpdateRegion(product, step.updateRegionId), step.buildingBlockId),
                step.fromVersion, step.toVersion);
        }
        if (i + 1 == steps.size())
            break;
        const UpdateStep& next = steps[i + 1];
        // 3 to 4 followed by 4 to 6 passes, 3 to 4 followed by 5 to 6 throws. Neighbours of
        // different blocks are not compared.
        if (sameBlock(step, next) && step.toVersion != next.fromVersion) {
            std::ostringstream line;
            line << "Broken update chain, UR:" << next.updateRegionId << ", BB: " << next.buildingBlockId
                 << ", toVersion(" << step.toVersion << ") != fromVersion(" << next.fromVersion << ")";
            Log::error() << line.str();
            for (const UpdateStep& listed : steps)
                Log::error() << "UR: " << listed.updateRegionId << " BB: " << listed.buildingBlockId << " "
                             << listed.fromVersion << " to " << listed.toVersion;
            throw Exception::SanityError(line.str());
        }
    }
}

} // namespace Veltor::Nds::Update
