/*
 * Waits for a thread first with a limit, then without one, logging a single warning in between;
 * asking the thread to end is left to the caller.
 */
#include "platform/ThreadEnd.h"

#include <Logger/Logger.h>

bool WaitForThreadEnd(QThread& aThread, int aWarningMs, const char* aTag)
{
    if (aThread.wait(static_cast<unsigned long>(aWarningMs)))
        return true;
    Logger::LogAllowed(QLatin1String(aTag),
                       QStringLiteral("A thread has not ended after %1 ms; waiting.").arg(aWarningMs), true,
                       Logger::ELogWarning, 0);
    return aThread.wait();
}
