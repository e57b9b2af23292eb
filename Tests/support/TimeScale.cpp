/*
 * Reads the stretch factor from the environment and applies it to millisecond deadlines.
 */
#include "TimeScale.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace TestSupport {

namespace {

double readTimeScale()
{
    const char* setting = std::getenv("GEODRIFT_TEST_TIME_SCALE");
    if (!setting || !*setting)
        return 1.0;
    char* end = nullptr;
    const double factor = std::strtod(setting, &end);
    // Refuses trailing text ("2x"), zero, negatives, infinity and NaN; the negated comparison is
    // what catches NaN.
    if (*end != '\0' || !(factor > 0.0) || !std::isfinite(factor)) {
        std::fprintf(stderr, "GEODRIFT_TEST_TIME_SCALE=%s is no factor above 0; 1 is used\n", setting);
        return 1.0;
    }
    return factor;
}

} // namespace

double timeScale()
{
    // Read once, so later changes of the variable have no effect and a bad value is reported once.
    static const double factor = readTimeScale();
    return factor;
}

int scaledMs(int ms)
{
    // Rounds up, so a positive deadline never becomes 0: 1 ms times 0.2 gives 1. Too large results
    // stop at the int maximum, as converting them would be undefined.
    const double scaled = std::ceil(ms * timeScale());
    return scaled >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                     : static_cast<int>(scaled);
}

} // namespace TestSupport
