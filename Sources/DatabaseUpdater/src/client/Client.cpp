/*
 * Offers the library's operations on installed products, catalogs and updates, and builds the
 * helper objects for each call from the configuration held in Body. Work on an update runs in two
 * stages: Body makes a plan for a product or a region, then the plan goes to the collector,
 * retriever, installer or deleter. Questions about available versions need a fetched catalog, and
 * an installation needs an update that is already fetched. The operations run inside guarded(),
 * which turns memory exhaustion into the library's own exception.
 */
#include <Veltor/Nds/Update/Client.h>

#include "databases/CatalogDatabase.h"
#include "databases/ProductDatabase.h"
#include "databases/RootDatabase.h"
#include "databases/UpdateStep.h"
#include "fetch/CatalogTrimmer.h"
#include "fetch/UpdateDeleter.h"
#include "fetch/UpdateRetriever.h"
#include "files/FileLayout.h"
#include "install/Installer.h"
#include "install/PartialUpdateReclaimer.h"
#include "plan/InfoCollectorImpl.h"
#include "plan/UpdatePlanner.h"

#include <Veltor/Nds/Update/Exception.h>
#include <Veltor/Nds/Update/Log.h>

#include <new>

namespace Veltor::Nds::Update {

namespace {

// Memory runs out on a huge or hostile file or under an address-space limit; the caller still
// gets an error of this library, after the operation has undone itself.
template <typename Operation> void guarded(Operation operation)
{
    // Only std::bad_alloc is translated; the library's own exceptions pass through unchanged.
    // Calls may therefore nest, as in the deprecated overloads: the inner call has already made an
    // Exception, which the outer one lets through.
    try {
        operation();
    } catch (const std::bad_alloc&) {
        // The stack has been unwound by now, so locals of the operation have released their memory
        // before the message is logged.
        Log::error() << "Out of memory";
        throw Exception("Out of memory");
    }
}

// Refuses the id reserved for the product level. Without this test, a region overload could be
// used to plan for something that is not a region.
void requireRegion(const UpdateRegion& region)
{
    if (region.getId() == kProductLevel)
        throw Exception::UpdateRegionNotFoundError(region);
}

} // namespace

// Holds the configuration and the steps that several public methods share. It adds no guard of its
// own, so its methods are to be called from within guarded().
struct Client::Body
{
    explicit Body(const ClientConfig& c) : config(c) {}

    UpdatePlan planProduct(const Product& product, int toVersion) const
    {
        UpdatePlan plan;
        UpdatePlanner(config).planProduct(product, toVersion, plan);
        return plan;
    }

    UpdatePlan planProduct(const Product& product, int fromVersion, int toVersion) const
    {
        UpdatePlan plan;
        UpdatePlanner(config).planProduct(product, fromVersion, toVersion, plan);
        return plan;
    }

    UpdatePlan planRegion(const UpdateRegion& region, int toVersion) const
    {
        // Tested before planning, so a refused region costs no access to the databases.
        requireRegion(region);
        UpdatePlan plan;
        UpdatePlanner(config).planRegion(region, toVersion, plan);
        return plan;
    }

    UpdatePlan planRegion(const UpdateRegion& region, int fromVersion, int toVersion) const
    {
        requireRegion(region);
        UpdatePlan plan;
        UpdatePlanner(config).planRegion(region, fromVersion, toVersion, plan);
        return plan;
    }

    // Throws CatalogNotFoundError when the catalog has not been fetched. The caller owns the
    // result; since it may come from a cached image, opening it anew for each question stays
    // cheap.
    std::unique_ptr<CatalogDatabase> openCatalog(const Product& product) const
    {
        return CatalogDatabase::openFetched(FileLayout(config), product);
    }

    // Questions reuse earlier checks of files in the same state; an installation checks every file
    // afresh.
    void collect(const Product& product, const UpdatePlan& plan, UpdateInfo& info,
                 InfoCollectorImpl::Checks checks = InfoCollectorImpl::Checks::Reuse) const
    {
        InfoCollectorImpl(config, checks).getInfo(product, plan, info);
    }

    // The order matters: reclaim first, then check, then install. Files handed back by the
    // reclaimer have to be in place before the check, or an interrupted installation could not be
    // resumed from them.
    void install(const Product& product, const UpdatePlan& plan, int toVersion, bool wholeProduct) const
    {
        // A killed installation in move mode may hold fetched files back; they count as fetched.
        PartialUpdateReclaimer(config).walk(product, plan, false);
        // A new object rather than one from the caller, because the result serves only to decide
        // whether the installation may start.
        UpdateInfo info;
        collect(product, plan, info, InfoCollectorImpl::Checks::Fresh);
        // An incomplete update is refused here, before the Installer is created. The plan is the
        // same one that is installed below, so the check covers what the installation will use.
        if (!info.isFetched())
            throw Exception::UpdateNotFoundError(0, toVersion);
        Installer(config, product).install(plan, wholeProduct);
    }

    ClientConfig config;
};

Client::Client(const ClientConfig& config) : mBody(std::make_unique<Body>(config))
{
    // A configuration may ask for an API version up to the library's own: with ApiVersion 4, a
    // request for 4 or 3 passes and 5 throws. On a throw the destructor does not run, so no
    // "uninitialized" message appears, but mBody is still released.
    if (config.getApiVersion() > ApiVersion) {
        Log::error() << "Required client API version not supported: " << config.getApiVersion();
        Log::error() << "Current client API version is: " << ApiVersion;
        throw Exception::ApiVersionError(config.getApiVersion());
    }
    Log::debug() << "Chartfix Library Version: 0840cae-master";
    Log::info() << "Zelko initialized Ver: " << LibraryVersion;
    Log::debug() << "-- Using database directory: " << config.getRootDir();
    Log::debug() << "-- Using fetch directory: " << config.getFetchDir();
}

// Defined here because Body is complete only in this source file, and the unique_ptr needs the
// complete type to delete it.
Client::~Client()
{
    Log::info() << "Zelko uninitialized";
}

const ClientConfig& Client::getConfig() const
{
    return mBody->config;
}

void Client::setConfig(const ClientConfig& config)
{
    // Assigns in place, so a reference obtained from getConfig() stays valid and shows the new
    // values. The next operation uses them, as its helpers are built from this object.
    mBody->config = config;
}

int Client::getVersion()
{
    return LibraryVersion;
}

void Client::getInstalledProducts(std::list<ProductInfo>& products) const
{
    guarded([&] { RootDatabase(FileLayout(mBody->config).rootDatabasePath(), true).getProducts(products); });
}

void Client::getInstalledUpdateRegions(const Product& product, std::list<UpdateRegionInfo>& regions) const
{
    guarded([&] {
        const ClientConfig& config = mBody->config;
        ProductDatabase database(product, ProductDatabase::locate(FileLayout(config), product), true);
        database.getUpdateRegionInfos(regions, config.getIsoCountryCode(), config.getIsoLanguageCode());
    });
}

void Client::fetchCatalog(const Product& product) const
{
    guarded([&] { UpdateRetriever(mBody->config).fetchCatalog(product); });
}

void Client::getAvailableVersions(const Product& product, std::list<VersionInfo>& versions) const
{
    guarded([&] {
        // Cleared before the catalog is opened, so the caller holds an empty list, not stale
        // versions, when opening throws.
        versions.clear();
        mBody->openCatalog(product)->getAvailableVersions(versions, mBody->config.isForcePartialUpdates());
    });
}

void Client::getAvailableVersions(const UpdateRegion& region, std::list<VersionInfo>& versions) const
{
    guarded([&] {
        // Comes before the clearing, so a refused region leaves the caller's list as it was.
        requireRegion(region);
        versions.clear();
        // The temporary catalog lives until the end of the full expression, which is long enough
        // for the query to fill the list.
        mBody->openCatalog(region.getProduct())
            ->getRegionAvailableVersions(region.getId(), versions, mBody->config.isForcePartialUpdates());
    });
}

void Client::getUpdateInfo(const Product& product, int toVersion, UpdateInfo& info) const
{
    // Uses the default Checks::Reuse, so repeated questions about unchanged files need not check
    // them again; installUpdate asks for fresh checks instead.
    guarded([&] { mBody->collect(product, mBody->planProduct(product, toVersion), info); });
}

void Client::getUpdateInfo(const Product& product, int fromVersion, int toVersion, UpdateInfo& info) const
{
    guarded([&] { mBody->collect(product, mBody->planProduct(product, fromVersion, toVersion), info); });
}

void Client::getUpdateInfo(const UpdateRegion& region, int toVersion, UpdateInfo& info) const
{
    guarded([&] { mBody->collect(region.getProduct(), mBody->planRegion(region, toVersion), info); });
}

void Client::getUpdateInfo(const UpdateRegion& region, int fromVersion, int toVersion, UpdateInfo& info) const
{
    guarded([&] {
        mBody->collect(region.getProduct(), mBody->planRegion(region, fromVersion, toVersion), info);
    });
}

void Client::fetchUpdate(const Product& product, int toVersion) const
{
    guarded(
        [&] { UpdateRetriever(mBody->config).fetchUpdate(product, mBody->planProduct(product, toVersion)); });
}

void Client::fetchUpdate(const Product& product, int fromVersion, int toVersion) const
{
    guarded([&] {
        UpdateRetriever(mBody->config)
            .fetchUpdate(product, mBody->planProduct(product, fromVersion, toVersion));
    });
}

void Client::fetchUpdate(const UpdateRegion& region, int toVersion) const
{
    guarded([&] {
        // The plan is complete before a retriever exists, so a failure in planning leaves nothing
        // half fetched.
        const UpdatePlan plan = mBody->planRegion(region, toVersion);
        UpdateRetriever(mBody->config).fetchUpdate(region.getProduct(), plan);
    });
}

void Client::fetchUpdate(const UpdateRegion& region, int fromVersion, int toVersion) const
{
    guarded([&] {
        const UpdatePlan plan = mBody->planRegion(region, fromVersion, toVersion);
        UpdateRetriever(mBody->config).fetchUpdate(region.getProduct(), plan);
    });
}

void Client::installUpdate(const Product& product, int toVersion) const
{
    // The last argument tells the Installer that the plan covers the whole product; the region
    // overload passes false.
    guarded([&] { mBody->install(product, mBody->planProduct(product, toVersion), toVersion, true); });
}

void Client::installUpdate(const UpdateRegion& region, int toVersion) const
{
    guarded(
        [&] { mBody->install(region.getProduct(), mBody->planRegion(region, toVersion), toVersion, false); });
}

void Client::deleteUpdate(const Product& product, int fromVersion, int toVersion) const
{
    guarded([&] {
        UpdateDeleter(mBody->config)
            .deleteUpdate(product, mBody->planProduct(product, fromVersion, toVersion));
    });
}

void Client::deleteUpdate(const UpdateRegion& region, int toVersion) const
{
    // Hands over the region itself, not just its product as fetchUpdate does, so the deleter knows
    // which region the plan was made for.
    guarded([&] { UpdateDeleter(mBody->config).deleteUpdate(region, mBody->planRegion(region, toVersion)); });
}

void Client::deleteUpdate(const UpdateRegion& region, int fromVersion, int toVersion) const
{
    guarded([&] {
        UpdateDeleter(mBody->config).deleteUpdate(region, mBody->planRegion(region, fromVersion, toVersion));
    });
}

void Client::trimCatalog(const Product& product) const
{
    guarded([&] { CatalogTrimmer(mBody->config, product).run(); });
}

// The type of the third argument picks the overload: (product, 5, 7) fetches from version 5 to 7,
// while (product, 7, true) comes here and fetches up to 7. The flag has no effect.
void Client::fetchUpdate(const Product& product, int toVersion, bool) const
{
    guarded([&] {
        Log::warning() << "Fetching updates with force flag is deprecated, ignoring force flag";
        fetchUpdate(product, toVersion);
    });
}

void Client::getUpdateInfo(const Product& product, int toVersion, bool, UpdateInfo& info) const
{
    guarded([&] {
        Log::warning() << "Getting update info with force flag is deprecated, ignoring force flag";
        getUpdateInfo(product, toVersion, info);
    });
}

void Client::installUpdate(const Product& product, int toVersion, bool) const
{
    guarded([&] {
        Log::warning() << "Installing updates with force flag is deprecated, ignoring force flag";
        installUpdate(product, toVersion);
    });
}

// Plans with a target version alone, and ignores the flag without a warning. There is no overload
// without the flag to forward to, so the work is done here.
void Client::deleteUpdate(const Product& product, int toVersion, bool) const
{
    guarded(
        [&] { UpdateDeleter(mBody->config).deleteUpdate(product, mBody->planProduct(product, toVersion)); });
}

} // namespace Veltor::Nds::Update
