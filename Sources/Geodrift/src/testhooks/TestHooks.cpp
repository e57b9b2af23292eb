/*
 * Answers the program's questions about test overrides from environment variables, or with fixed
 * "no override" values when GEODRIFT_TEST_HOOKS is not defined. Both halves define the same
 * functions, so callers need no conditional code. The variables are read at each call and nothing
 * is cached but the compiled host pattern. Values that fail their check are treated as if none had
 * been given.
 */
#include "testhooks/TestHooks.h"

#include <QRegularExpression>
#include <QtGlobal>

namespace TestHooks {

#if defined(GEODRIFT_TEST_HOOKS)

namespace {

const char* portVariable(Service service)
{
    switch (service) {
    case Service::Update:
        return "GEODRIFT_TEST_UPDATE_PORT";
    case Service::QB60:
        return "GEODRIFT_TEST_QB60_PORT";
    case Service::QB61:
        return "GEODRIFT_TEST_QB61_PORT";
    }
    return "";
}

} // namespace

QString ServiceOrigin(Service service)
{
    bool isNumber = false;
    const int port = qEnvironmentVariableIntValue(portVariable(service), &isNumber);
    // The flag catches an unset variable or one that is no number, the range the rest: 8080 is
    // taken, 0 and 70000 give an empty origin.
    if (!isNumber || port <= 0 || port > 65535)
        return QString();
    // Only the loopback host: a test build must not be pointed at another machine.
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

bool ExitWhenStarted()
{
    return qEnvironmentVariableIsSet("GEODRIFT_TEST_EXIT_ON_START");
}

QString LinkHost(Link link)
{
    const char* variable = "";
    switch (link) {
    case Link::WebShop:
        variable = "GEODRIFT_TEST_WEB_SHOP_HOST";
        break;
    case Link::MapShop:
        variable = "GEODRIFT_TEST_MAP_SHOP_HOST";
        break;
    case Link::OpenSource:
        variable = "GEODRIFT_TEST_OPEN_SOURCE_HOST";
        break;
    }
    const QString host = qEnvironmentVariable(variable);
    static const QRegularExpression kHost(QStringLiteral("^[A-Za-z0-9.-]+(:[0-9]{1,5})?$"));
    // An unset variable reads as an empty string, which the pattern refuses because it needs at
    // least one character. "shop.test:8080" passes, "shop.test/path" does not.
    return kHost.match(host).hasMatch() ? host : QString();
}

std::optional<QString> Brand()
{
    // Tested apart from the value, because a variable that is set but empty is an override with an
    // empty brand, while an unset one is no override.
    if (!qEnvironmentVariableIsSet("GEODRIFT_TEST_BRAND"))
        return std::nullopt;
    return qEnvironmentVariable("GEODRIFT_TEST_BRAND");
}

UsbProbeSources UsbProbe()
{
    // The order must match the fields of UsbProbeSources: sysRoot, then mountInfo. An unset
    // variable leaves its field empty.
    return {qEnvironmentVariable("GEODRIFT_TEST_SYSFS_ROOT"),
            qEnvironmentVariable("GEODRIFT_TEST_MOUNTINFO")};
}

#else

QString ServiceOrigin(Service)
{
    return QString();
}

bool ExitWhenStarted()
{
    return false;
}

QString LinkHost(Link)
{
    return QString();
}

std::optional<QString> Brand()
{
    return std::nullopt;
}

UsbProbeSources UsbProbe()
{
    return {};
}

#endif

} // namespace TestHooks
