#pragma once

#include "ForkedChild.h"

#include <csignal>
#include <functional>
#include <string>
#include <sys/resource.h>

namespace ChartfixTest {

// Runs aCall in a child process whose files cannot grow beyond aMaxFileBytes, as on a stick that
// is full; the limit applies to the child only. Answers what became of the call: "true" or
// "false" for its answer, "threw" when it let an exception out, "died" when the child did not
// exit normally, so that a crash is not taken for a reported failure.
inline std::string RunWithFileSizeLimit(long aMaxFileBytes, const std::function<bool()>& aCall)
{
    const int status = TestSupport::runForked([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{static_cast<rlim_t>(aMaxFileBytes), static_cast<rlim_t>(aMaxFileBytes)};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        return aCall() ? 0 : 1;
    });
    switch (status) {
    case 0:
        return "true";
    case 1:
        return "false";
    case 100:
        return "threw";
    default:
        return "died";
    }
}

} // namespace ChartfixTest
