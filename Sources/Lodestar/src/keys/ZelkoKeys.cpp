#include <Lodestar/ZelkoKeys.h>

#include "keys/KeyMask.h"

#include <Logger/Logger.h>

#include <cstdlib>

#ifndef LODESTAR_BUILD_UPDATE_SERVICE_KEY
#define LODESTAR_BUILD_UPDATE_SERVICE_KEY ""
#endif

namespace {

constexpr auto kStoredKey = LodestarKeys::Mask(LODESTAR_BUILD_UPDATE_SERVICE_KEY);

} // namespace

namespace ZelkoKeys {

std::string getDefrobnicatedMasheryKey()
{
    const char* deployed = std::getenv("LODESTAR_UPDATE_SERVICE_KEY");
    if (deployed && *deployed)
        return deployed;
    std::string key = LodestarKeys::Unmask(kStoredKey);
    if (key.empty())
        Logger::LogWarning("ZelkoKeys::getDefrobnicatedMasheryKey",
                           QStringLiteral("No access key of the update service is configured."));
    return key;
}

} // namespace ZelkoKeys
