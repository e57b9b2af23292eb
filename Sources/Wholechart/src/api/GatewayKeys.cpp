#include <Wholechart/GatewayKeys.h>

#include <QByteArray>
#include <QtGlobal>

// The build's values (empty unless the deployment passes them to CMake).
#ifndef WHOLECHART_QB60_API_KEY
#define WHOLECHART_QB60_API_KEY ""
#endif
#ifndef WHOLECHART_QB60_PREPROD_API_KEY
#define WHOLECHART_QB60_PREPROD_API_KEY ""
#endif
#ifndef WHOLECHART_QB61_API_KEY
#define WHOLECHART_QB61_API_KEY ""
#endif
#ifndef WHOLECHART_QB61_PREPROD_API_KEY
#define WHOLECHART_QB61_PREPROD_API_KEY ""
#endif

namespace {

// The environment's value of the setting, or else the build's.
QString Key(const char* setting, const char* fromBuild)
{
    const QByteArray fromEnvironment = qgetenv(setting);
    return QString::fromUtf8(fromEnvironment.isEmpty() ? QByteArray(fromBuild) : fromEnvironment);
}

} // namespace

QString GetQB60APIGeeKey()
{
    return Key("WHOLECHART_QB60_API_KEY", WHOLECHART_QB60_API_KEY);
}

QString GetQB60PreProdAPIGeeKey()
{
    return Key("WHOLECHART_QB60_PREPROD_API_KEY", WHOLECHART_QB60_PREPROD_API_KEY);
}

QString GetQB61APIGeeKey()
{
    return Key("WHOLECHART_QB61_API_KEY", WHOLECHART_QB61_API_KEY);
}

QString GetQB61PreProdAPIGeeKey()
{
    return Key("WHOLECHART_QB61_PREPROD_API_KEY", WHOLECHART_QB61_PREPROD_API_KEY);
}
