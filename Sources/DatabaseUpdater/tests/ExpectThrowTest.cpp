/*
 * Checks that expectThrow reports a failure of its own when nothing is thrown, when another type
 * arrives or when the message differs; EXPECT_NONFATAL_FAILURE catches that failure and compares
 * its text, so the test itself passes.
 */
#include <Veltor/Nds/Update/Exception.h>

#include "ExpectThrow.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using TestSupport::expectThrow;
using Veltor::Nds::Update::Exception;

// The helper every exception test relies on must fail when the exception is missing or wrong.
TEST(ExpectThrow, FailsUnlessTheExpectedExceptionArrives)
{
    EXPECT_NONFATAL_FAILURE(expectThrow<Exception::SanityError>([] {}, "x"), "nothing was thrown");
    EXPECT_NONFATAL_FAILURE(expectThrow<Exception::SanityError>([] { throw Exception("other"); }, "x"),
                            "caught Veltor::Nds::Update::Exception: other");
    EXPECT_NONFATAL_FAILURE(expectThrow<Exception::SanityError>([] { throw Exception::SanityError("y"); },
                                                                "Sanity check failed: x"),
                            "Sanity check failed: y");
    // A derived exception satisfies a base type, and the callback must really have run.
    bool checked = false;
    expectThrow<Exception>([] { throw Exception::SanityError("z"); },
                           [&](const Exception&) { checked = true; });
    EXPECT_TRUE(checked);
}
