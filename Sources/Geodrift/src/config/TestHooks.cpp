/*
 * Lets a test build take service ports, an exit switch and USB probe paths from environment
 * variables, read anew at each call. Without GEODRIFT_TEST_HOOKS the same functions answer empty
 * or false, so callers compile unchanged.
 */
#include "config/TestHooks.h"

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
    if (!isNumber || port <= 0 || port > 65535)
        return QString();
    // Only the loopback host: a test build must not be pointed at another machine.
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

bool ExitWhenStarted()
{
    // Only presence counts: a value of "0" also answers true.
    return qEnvironmentVariableIsSet("GEODRIFT_TEST_EXIT_ON_START");
}

UsbProbeSources UsbProbe()
{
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

UsbProbeSources UsbProbe()
{
    return {};
}

#endif

} // namespace TestHooks
