#pragma once

#include <initializer_list>
#include <string>

namespace TestSupport {

// Failures of a stick that a test cannot make otherwise (a test runs as root, which permissions do
// not bind, and tmpfs mounts are not allowed everywhere): the current test runs again in a child
// process with the fault shim preloaded, and there it arms the shim around the call it tests.
//
//     TEST(Cache, ReadErrorFailsTheListing)
//     {
//         if (!TestSupport::FaultInjection::InChild())
//             return; // the parent ran this test in a child and reported its outcome
//         ... make the stick ...
//         {
//             TestSupport::FaultInjection pulled(cacheFile, {FaultInjection::EOpenForReading}, EIO);
//             ... the call under test ...
//         }
//         ... check what is left ...
//     }
class FaultInjection
{
public:
    // The calls that fail: opens of a path below the prefix, and reads, writes and syncs on
    // descriptors opened there (calls made through the C library's own descriptors, by stdio
    // streams, are not seen), new folders, renames and removals below it.
    enum ECall : unsigned
    {
        EOpenForReading = 1u << 0,
        EOpenForWriting = 1u << 1,
        ERead = 1u << 2,
        EWrite = 1u << 3,
        ESync = 1u << 4,
        EMakeFolder = 1u << 5,
        ERename = 1u << 6,
        ERemove = 1u << 7,
    };

    // In the test process: runs the current test in a child under the shim, records a failure when
    // it fails there (with its output), and answers false. In that child: answers true.
    static bool InChild();

    // Arms the shim for its lifetime (child only): the calls on paths below aPrefix fail with aErrno.
    FaultInjection(const std::string& aPrefix, std::initializer_list<ECall> aCalls, int aErrno);
    FaultInjection(const FaultInjection&) = delete;
    FaultInjection& operator=(const FaultInjection&) = delete;
    ~FaultInjection();
};

} // namespace TestSupport
