// Traces the file-changing calls of real Client calls through the crash shim and checks their order.
#include "Process.h"

#include "Files.h"
#include "NdsFixture.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

using namespace CrashTest;
using TestSupport::NdsFixture;

namespace {

// One line of the trace; a field stays empty when the line has no word left for it.
struct Call
{
    std::string name;
    std::string path;
    std::string target;
};

// Runs the driver in a process of its own, with the shim preloaded and told where to write its
// trace, then turns each line of that file into a Call, in file order.
std::vector<Call> traceOf(const NdsFixture& fixture, const TestSupport::TempDir& folder,
                          const std::string& mode, const std::vector<std::string>& call)
{
    const std::string trace = folder.file("trace");
    // The calls of a test share this path, so the old trace goes first and what is read below
    // belongs to this run alone.
    std::filesystem::remove(trace);
    std::vector<std::string> arguments = {ZELKO_CRASH_DRIVER,  fixture.fetchDir(), fixture.deviceDir(),
                                          fixture.mirrorDir(), folder.file("key"), mode};
    arguments.insert(arguments.end(), call.begin(), call.end());
    const Outcome outcome = runProgram(arguments, {{"LD_PRELOAD", ZELKO_CRASH_SHIM},
                                                   {"GEODRIFT_CRASH_TRACE_FILE", trace},
                                                   {"ASAN_OPTIONS", "verify_asan_link_order=0"}});
    EXPECT_TRUE(outcome.succeeded()) << outcome.output;
    std::vector<Call> calls;
    std::istringstream lines(TestSupport::readFile(trace));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        long number = 0;
        Call c;
        // The leading number is read only to get past it. Words end at white space, so the paths
        // must hold none.
        words >> number >> c.name >> c.path >> c.target;
        calls.push_back(c);
    }
    return calls;
}

} // namespace

// A rename is durable only once its folder is synced; until then a power cut can undo it, or
// leave neither name.
TEST(RenameTrace, EveryRenameIsFollowedBySyncingItsFolder)
{
    for (const std::string mode : {"copy", "move"}) {
        SCOPED_TRACE(mode);
        NdsFixture fixture;
        TestSupport::TempDir folder;
        TestSupport::writeFile(folder.file("key"), fixture.keyProvider().getPublicKey());
        std::vector<Call> calls;
        // The order matters: each call works on the stick the one before it left, and the
        // installation needs the fetched update.
        for (const std::vector<std::string>& call :
             {std::vector<std::string>{"fetch-catalog"}, {"fetch-product", "3"}, {"install-product", "3"}}) {
            const std::vector<Call> more = traceOf(fixture, folder, mode, call);
            calls.insert(calls.end(), more.begin(), more.end());
        }
        int renames = 0;
        for (std::size_t i = 0; i < calls.size(); ++i) {
            if (calls[i].name != "rename")
                continue;
            ++renames;
            // Compared as text below, so the synced folder must be spelled exactly as in the
            // rename's target.
            const std::string folderOfTarget = std::filesystem::path(calls[i].target).parent_path().string();
            bool synced = false;
            // The search ends at the next rename, so one sync cannot serve two: rename to d/a,
            // rename to d/b, fsync d fails for d/a.
            for (std::size_t j = i + 1; j < calls.size() && calls[j].name != "rename" && !synced; ++j)
                synced = calls[j].name == "fsync" && calls[j].path == folderOfTarget;
            EXPECT_TRUE(synced) << calls[i].path << " -> " << calls[i].target;
        }
        // Without this, a trace with no renames would pass.
        EXPECT_GT(renames, 10);
    }
}
