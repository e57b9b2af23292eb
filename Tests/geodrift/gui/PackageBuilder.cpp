/*
 * Builds an engine record that should derive to a wanted package state, then checks that it does.
 * The setters only store values and return the builder for chaining. build() looks up the state in
 * recipe(), makes the candidates and the action from it, wraps them in a package, sets the
 * candidates' states and compares the derived state with the wanted one. It is const and creates
 * new objects on each call, so one builder can make several packages.
 */
#include "PackageBuilder.h"

#include <stdexcept>
#include <string>

namespace {

using Installed = InstalledPackageWithState;
using Candidate = UpdatePackageWithState;

// These three go into the record and into both candidates, which keeps the candidates matched to
// the package they belong to.
constexpr int32_t kGroup = 7;
constexpr int32_t kBaseline = 2;
constexpr int32_t kSupplier = 1;

// What a state needs: the action, which candidates exist and in which state.
struct Recipe
{
    // A candidate's state is read only when its flag is true; where the flag is false, the state
    // is a filler for the aggregate.
    NChartfix::TUpdateOperation action;
    bool update;
    Candidate::UpdatePackageState updateState;
    bool removal;
    Candidate::UpdatePackageState removalState;
};

// States that share a recipe differ only in whether the map is installed: StateUpdateFetched and
// StateNewMapFetched have the same action and candidate, and build() tells them apart by version 1
// or 0.
Recipe recipe(Installed::PackageState state)
{
    using NChartfix::EOperationDelete;
    using NChartfix::EOperationUndefined;
    using NChartfix::EOperationUpdate;
    switch (state) {
    // The action already asks for the update, but the candidate is neither fetched nor being
    // fetched, a combination that no other case here uses.
    case Installed::StateUnknown:
        return {EOperationUpdate, true, Candidate::UpdatePackageAvailable, false,
                Candidate::UpdatePackageAvailable};
    case Installed::StateUpdateFetched:
    case Installed::StateNewMapFetched:
        return {EOperationUpdate, true, Candidate::UpdatePackageFetched, false,
                Candidate::UpdatePackageAvailable};
    // The removal candidate asked for here is made only for an installed map; for
    // StateNotInstalled build() leaves it out.
    case Installed::StateUpdateAvailable:
    case Installed::StateNotInstalled:
        return {EOperationUndefined, true, Candidate::UpdatePackageAvailable, true,
                Candidate::UpdatePackageAvailable};
    case Installed::StateFetching:
        return {EOperationUpdate, true, Candidate::UpdatePackageFetching, false,
                Candidate::UpdatePackageAvailable};
    case Installed::StateInstalled:
        return {EOperationUndefined, false, Candidate::UpdatePackageAvailable, true,
                Candidate::UpdatePackageAvailable};
    case Installed::StateRemovalFetched:
        return {EOperationDelete, false, Candidate::UpdatePackageAvailable, true,
                Candidate::UpdatePackageFetched};
    case Installed::StateRemovalFetching:
        return {EOperationDelete, false, Candidate::UpdatePackageAvailable, true,
                Candidate::UpdatePackageFetching};
    }
    // Reached only by a value outside the cases above. With no default label, compilers can warn
    // when a new enumerator lacks a recipe.
    throw std::logic_error("PackageBuilder: no such package state");
}

bool installedByDefault(Installed::PackageState state)
{
    // These three states start at version 0, the others at version 1. installed() can override
    // this, which StateFetching needs for a new map.
    return state != Installed::StateNotInstalled && state != Installed::StateNewMapFetched &&
           state != Installed::StateUnknown;
}

} // namespace

PackageBuilder::PackageBuilder(State state) : iState(state), iInstalled(installedByDefault(state)) {}

PackageBuilder& PackageBuilder::name(const QString& name)
{
    iName = name;
    return *this;
}

PackageBuilder& PackageBuilder::region(int regionId)
{
    iRegion = regionId;
    return *this;
}

PackageBuilder& PackageBuilder::product(int productId)
{
    iProduct = productId;
    return *this;
}

PackageBuilder& PackageBuilder::installed(bool installed)
{
    iInstalled = installed;
    return *this;
}

PackageBuilder& PackageBuilder::sizeInBytes(qint64 bytes)
{
    iSize = bytes;
    return *this;
}

PackageBuilder& PackageBuilder::updateSizeInBytes(qint64 bytes)
{
    iUpdateSize = bytes;
    return *this;
}

PackageBuilder& PackageBuilder::removalSizeInBytes(qint64 bytes)
{
    iRemovalSize = bytes;
    return *this;
}

PackageBuilder& PackageBuilder::updateVersionName(const QString& name)
{
    iUpdateVersionName = name;
    return *this;
}

PackageBuilder& PackageBuilder::downloadPercentage(int percentage)
{
    iPercentage = percentage;
    return *this;
}

PackageBuilder& PackageBuilder::productTypeMask(int mask)
{
    iTypeMask = mask;
    return *this;
}

PackageBuilder& PackageBuilder::allRegions()
{
    // Shares its field with region(), so the later of the two calls wins.
    iRegion = 0;
    return *this;
}

QSharedPointer<InstalledPackageWithState> PackageBuilder::build() const
{
    const Recipe how = recipe(iState);
    // The update candidate carries versions 1 and 2 for an installed map, 0 and 2 for one that is
    // not; the removal candidate carries 1 and 0.
    const int32_t version = iInstalled ? 1 : 0;
    std::vector<NChartfix::TUpdatePackage> candidates;
    if (how.update)
        candidates.emplace_back(11, kGroup, kBaseline, kSupplier, iProduct, iRegion, version, "2024-04", 2,
                                iUpdateVersionName.toStdString(), iUpdateSize, false, false, 0);
    // A map that is not installed has nothing to remove.
    if (how.removal && iInstalled)
        candidates.emplace_back(12, kGroup, kBaseline, kSupplier, iProduct, iRegion, version, "", 0, "",
                                iRemovalSize, false, false, 0);
    NChartfix::TUpdateAction action;
    action.operation = how.action;
    // The candidates are moved into the record, so the vector must not be read after this.
    const NChartfix::TInstalledPackage record(iName.toStdString(), kGroup, iProduct, iRegion, kBaseline,
                                              kSupplier, version, version ? "2024.Q1" : "", "2024-01",
                                              iTypeMask, std::move(candidates), iSize, action);
    auto package = QSharedPointer<Installed>::create(record);
    if (how.update)
        package->getUpdatePackage()->setPackageState(how.updateState);
    // The update package is used unchecked because the same flag added its candidate above. The
    // removal candidate also depends on iInstalled, hence the null check.
    if (how.removal && package->getRemovalPackage())
        package->getRemovalPackage()->setPackageState(how.removalState);
    package->setUpdatePackageDownloadPercentage(iPercentage);
    // The state is derived, not set, and setters can contradict it, as installed(false) does with
    // StateInstalled. Throwing here stops a test from running on a package in another state.
    if (package->getState() != iState)
        throw std::logic_error(std::string("PackageBuilder: the package derives to ") +
                               stateName(package->getState()) + ", not " + stateName(iState));
    return package;
}

QVector<PackageBuilder::State> PackageBuilder::allStates()
{
    // A new state must be added here by hand, as well as in recipe() and stateName().
    return {Installed::StateUnknown,       Installed::StateUpdateFetched, Installed::StateUpdateAvailable,
            Installed::StateFetching,      Installed::StateInstalled,     Installed::StateRemovalFetched,
            Installed::StateNewMapFetched, Installed::StateNotInstalled,  Installed::StateRemovalFetching};
}

const char* PackageBuilder::stateName(State state)
{
    switch (state) {
    case Installed::StateUnknown:
        return "StateUnknown";
    case Installed::StateUpdateFetched:
        return "StateUpdateFetched";
    case Installed::StateUpdateAvailable:
        return "StateUpdateAvailable";
    case Installed::StateFetching:
        return "StateFetching";
    case Installed::StateInstalled:
        return "StateInstalled";
    case Installed::StateRemovalFetched:
        return "StateRemovalFetched";
    case Installed::StateNewMapFetched:
        return "StateNewMapFetched";
    case Installed::StateNotInstalled:
        return "StateNotInstalled";
    case Installed::StateRemovalFetching:
        return "StateRemovalFetching";
    }
    // A real string rather than null, because build() appends the result to a std::string for its
    // error text.
    return "no state";
}
