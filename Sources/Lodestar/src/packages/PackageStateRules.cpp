/*
 * Derives a package's state by testing rules from top to bottom, without side effects. Fetching
 * and fetched candidates count only under the matching action; whatever is left is decided mainly
 * by whether the map is installed.
 */
#include "packages/PackageStateRules.h"

namespace LodestarPackages {

using Candidate = UpdatePackageWithState;
using Package = InstalledPackageWithState;

InstalledPackageWithState::PackageState DeriveState(const StateInputs& aInputs)
{
    if (aInputs.action.isUpdateOperation()) {
        if (aInputs.update == Candidate::UpdatePackageFetched)
            return aInputs.installed ? Package::StateUpdateFetched : Package::StateNewMapFetched;
        if (aInputs.update == Candidate::UpdatePackageFetching)
            return Package::StateFetching;
    }
    if (aInputs.action.isDeleteOperation()) {
        if (aInputs.removal == Candidate::UpdatePackageFetched)
            return Package::StateRemovalFetched;
        if (aInputs.removal == Candidate::UpdatePackageFetching)
            return Package::StateRemovalFetching;
    }
    // Also reached with an action still set: an installed map with an update action and an
    // available update gives StateUpdateAvailable.
    if (aInputs.installed)
        return aInputs.update == Candidate::UpdatePackageAvailable ? Package::StateUpdateAvailable
                                                                   : Package::StateInstalled;
    if (aInputs.action.isUpdateOperation())
        return Package::StateUnknown;
    return Package::StateNotInstalled;
}

} // namespace LodestarPackages
