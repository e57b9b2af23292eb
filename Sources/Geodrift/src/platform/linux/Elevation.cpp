/*
 * Logs a warning when the effective user is root, then returns false either way, so nothing is
 * restarted.
 */
#include "platform/Elevation.h"

#include <Logger/Logger.h>

#include <unistd.h>

bool RestartWithoutElevation()
{
    if (::geteuid() == 0) {
        Logger::LogAllowed(
            QStringLiteral("main"),
            QStringLiteral("Running as the superuser; Geodrift is meant to run as the logged-on user."), true,
            Logger::ELogWarning, 0);
    }
    return false;
}
