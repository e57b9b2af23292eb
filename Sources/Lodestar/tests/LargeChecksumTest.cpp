// A file above what one QByteArray holds (2 GiB) is hashed in chunks with flat memory.
#include "support/StickFolder.h"

#include <Lodestar/ChecksumChecker.h>

#include "ProcessStatus.h"

#include <gtest/gtest.h>

#include <future>
#include <string>

namespace {

using LodestarTest::StickFolder;

using TestSupport::resetPeakMemory;
using TestSupport::statusKiB;

// Grows a sparse file past 2 GiB and has the checksum writer hash it while md5sum makes the
// reference digest from a second thread. The test then compares the written line with that digest
// and checks how far the resident memory rose. md5sum runs as its own process, so its memory does
// not count here.
TEST(ChecksumLargeFile, SparseFileOfTwoAndAHalfGiBHashesWithFlatMemory)
{
    StickFolder stick;
    stick.write("packages/nds_update_packages/BIG.NDS", "");
    const std::string big = stick.file("packages/nds_update_packages/BIG.NDS");
    ASSERT_EQ(TestSupport::run("truncate -s 2560M " + TestSupport::shellQuote(big) + " && printf end >> " +
                               TestSupport::shellQuote(big)),
              0);
    // The reference digest is made meanwhile by md5sum.
    auto reference = std::async(std::launch::async, [&] {
        std::string output;
        TestSupport::run("md5sum " + TestSupport::shellQuote(big), &output);
        return output.substr(0, 32);
    });

    // VmHWM is a high-water mark, so without this reset an earlier peak would be blamed on the
    // hashing.
    resetPeakMemory();
    const long residentBefore = statusKiB("VmRSS");
    ASSERT_TRUE(ChecksumChecker(stick.rootQ()).CreateChecksumsFile());
    const long peak = statusKiB("VmHWM");

    EXPECT_EQ(TestSupport::readFile(stick.checksumFile()),
              reference.get() + "  ./packages/nds_update_packages/BIG.NDS\n");
    EXPECT_LT(peak - residentBefore, 64 * 1024) << "KiB above the resident size before hashing";
}

} // namespace
