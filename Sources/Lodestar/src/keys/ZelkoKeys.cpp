/*
 * Supplies the access key of the update service from a deployment setting.
 */
#include <Lodestar/ZelkoKeys.h>

#include <Logger/Logger.h>

#include <Platform/DeploymentSetting.h>

namespace {

constexpr Platform::DeploymentSetting kUpdateServiceKey("LODESTAR_UPDATE_SERVICE_KEY",
                                                        BUILT_LODESTAR_UPDATE_SERVICE_KEY);

} // namespace

namespace ZelkoKeys {

std::string getDefrobnicatedMasheryKey()
{
    std::string key = kUpdateServiceKey.Value();
    // An empty key is logged but still returned, so the caller has to deal with it; the warning
    // repeats on each such call.
    if (key.empty())
        Logger::LogWarning("ZelkoKeys::getDefrobnicatedMasheryKey",
                           QStringLiteral("No access key of the update service is configured."));
    return key;
}

} // namespace ZelkoKeys
