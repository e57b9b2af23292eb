#pragma once

#include <Lodestar/InstalledPackageWithState.h>

namespace LodestarPackages {

// The inputs of a package's state: the chosen action, the states of the update package and of the
// removal package (UpdatePackageUnavailable for a missing one) and whether the map is installed.
struct StateInputs
{
    UpdateAction action;
    UpdatePackageWithState::UpdatePackageState update;
    UpdatePackageWithState::UpdatePackageState removal;
    bool installed;
};

// The package state; the first rule that fits wins. StateUnknown stands for an update action on a
// map that is not installed whose update package is neither fetched nor being fetched.
InstalledPackageWithState::PackageState DeriveState(const StateInputs& aInputs);

} // namespace LodestarPackages
