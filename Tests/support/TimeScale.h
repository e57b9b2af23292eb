#pragma once

#include <chrono>

namespace TestSupport {

// The factor by which the tests' deadlines are stretched: GEODRIFT_TEST_TIME_SCALE (a number above
// 0), 1 when it is not set. A slow or busy machine raises it; a wait for an event still ends as soon
// as the event comes, only its giving up comes later.
double timeScale();

// A deadline of ms milliseconds, times the factor.
int scaledMs(int ms);

// A deadline, times the factor.
template <class Rep, class Period>
std::chrono::milliseconds scaled(std::chrono::duration<Rep, Period> deadline)
{
    return std::chrono::milliseconds(
        scaledMs(static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline).count())));
}

} // namespace TestSupport
