/*
 * Overrides one environment variable for the object's lifetime, then restores its old value, or
 * unsets it if there was none.
 */
#include "ScopedBrand.h"

namespace {

const char* const kVariable = "GEODRIFT_TEST_BRAND";

} // namespace

ScopedBrand::ScopedBrand(const QString& brand)
    : iWasSet(qEnvironmentVariableIsSet(kVariable)), iPrevious(qgetenv(kVariable))
{
    qputenv(kVariable, brand.toUtf8());
}

ScopedBrand::~ScopedBrand()
{
    if (iWasSet)
        qputenv(kVariable, iPrevious);
    else
        qunsetenv(kVariable);
}
