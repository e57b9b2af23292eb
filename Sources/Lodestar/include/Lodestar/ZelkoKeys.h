#pragma once

#include <Lodestar/LodestarExport.h>

#include <string>

namespace ZelkoKeys {

// The access key of the update service, a deployment setting: the environment variable
// LODESTAR_UPDATE_SERVICE_KEY when set and not empty, else the value the library was built with
// (CMake cache LODESTAR_UPDATE_SERVICE_KEY; empty by default, no key is kept in the sources).
// The built-in value is stored masked and unmasked anew on every call; empty when none is
// configured. The key is never logged.
LODESTAR_API std::string getDefrobnicatedMasheryKey();

} // namespace ZelkoKeys
