#pragma once

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ChartfixTest {

// Runs aCall in a child process whose files cannot grow beyond aMaxFileBytes, as on a stick that
// is full; answers the child's answer. The limit applies to the child only.
inline bool RunWithFileSizeLimit(long aMaxFileBytes, const std::function<bool()>& aCall)
{
    const pid_t child = ::fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{static_cast<rlim_t>(aMaxFileBytes), static_cast<rlim_t>(aMaxFileBytes)};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(aCall() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace ChartfixTest
