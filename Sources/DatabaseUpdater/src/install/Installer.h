#pragma once

#include "databases/ProductDatabase.h"
#include "databases/RootDatabase.h"
#include "databases/UpdateStep.h"
#include "files/FileLayout.h"

#include <Veltor/Nds/Update/ClientConfig.h>
#include <Veltor/Nds/Update/Product.h>

namespace Veltor::Nds::Update {

// Applies a fetched plan to the device's map below the root folder, one run (one version step of
// one region, closed by its metadata block) at a time: operations are built from the run's summary
// transactions, executed, the product and region marked dirty, committed, the region verified and
// the marks cleared. A failing run undoes its uncommitted operations; runs before it stay.
// Made per installation, on the caller's thread.
class Installer
{
public:
    // Opens ROOT.NDS and the product's database read-write; ProductNotFoundError when not installed.
    Installer(const ClientConfig& config, const Product& product);

    // wholeProduct: finally record the product's new version in ROOT.NDS, not dirty.
    void install(const UpdatePlan& plan, bool wholeProduct);

private:
    class Installation;

    // The path, once it is known to lead to no symbolic link.
    std::string writable(std::string path) const;

    const ClientConfig& mConfig;
    FileLayout mLayout;
    Product mProduct;
    RootDatabase mRoot;
    ProductDatabase mProductDatabase;
};

} // namespace Veltor::Nds::Update
