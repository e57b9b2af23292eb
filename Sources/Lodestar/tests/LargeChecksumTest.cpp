// A file above what one QByteArray holds (2 GiB) is hashed in chunks with flat memory.
#include "support/StickFolder.h"

#include <Lodestar/ChecksumChecker.h>

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <string>

namespace {

using LodestarTest::StickFolder;

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM").
long StatusKiB(const std::string& aField)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(aField + ":", 0) == 0)
            return std::stol(line.substr(aField.size() + 1));
    }
    return -1;
}

// Lets VmHWM start again from the current resident size.
void ResetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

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

    ResetPeakMemory();
    const long residentBefore = StatusKiB("VmRSS");
    ASSERT_TRUE(ChecksumChecker(stick.rootQ()).CreateChecksumsFile());
    const long peak = StatusKiB("VmHWM");

    EXPECT_EQ(TestSupport::readFile(stick.checksumFile()),
              reference.get() + "  ./packages/nds_update_packages/BIG.NDS\n");
    EXPECT_LT(peak - residentBefore, 64 * 1024) << "KiB above the resident size before hashing";
}

} // namespace
