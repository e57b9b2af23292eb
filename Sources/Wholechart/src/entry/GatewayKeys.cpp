/*
 * Hands out gateway keys, each from a constant that pairs a setting's name with a built-in value;
 * the value is asked for anew at each call and not kept here.
 */
#include <Wholechart/GatewayKeys.h>

#include <Platform/DeploymentSetting.h>

namespace {

// The BUILT_ macros have no fallback here: if one is undefined, compilation fails.
constexpr Platform::DeploymentSetting kQB60("WHOLECHART_QB60_API_KEY", BUILT_WHOLECHART_QB60_API_KEY);
constexpr Platform::DeploymentSetting kQB60PreProd("WHOLECHART_QB60_PREPROD_API_KEY",
                                                   BUILT_WHOLECHART_QB60_PREPROD_API_KEY);
constexpr Platform::DeploymentSetting kQB61("WHOLECHART_QB61_API_KEY", BUILT_WHOLECHART_QB61_API_KEY);
constexpr Platform::DeploymentSetting kQB61PreProd("WHOLECHART_QB61_PREPROD_API_KEY",
                                                   BUILT_WHOLECHART_QB61_PREPROD_API_KEY);

// Takes any type whose Value() gives a std::string, and reads the bytes as UTF-8.
template <typename Setting> QString Key(const Setting& setting)
{
    return QString::fromStdString(setting.Value());
}

} // namespace

QString GetQB60APIGeeKey()
{
    return Key(kQB60);
}

QString GetQB60PreProdAPIGeeKey()
{
    return Key(kQB60PreProd);
}

QString GetQB61APIGeeKey()
{
    return Key(kQB61);
}

QString GetQB61PreProdAPIGeeKey()
{
    return Key(kQB61PreProd);
}
