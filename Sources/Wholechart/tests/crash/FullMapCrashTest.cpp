// Kills a full-map download over an old map before each of its file-changing calls and checks
// what each kill left: a map's marker ("<database>.meta.xml") stands only beside the whole map
// it describes. Then the download runs again on the stick as the kill left it (the recovery run)
// and must leave the new map and its marker, and nothing of the old map.
#include "Process.h"

#include "Files.h"
#include "FullMapDocuments.h"
#include "FullMapService.h"
#include "TarArchives.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using CrashTest::Outcome;
using TestSupport::FullMapDocuments;
using TestSupport::FullMapService;
using TestSupport::TarArchives;

// Kill points are spread over shards that CTest runs side by side.
constexpr int kShards = 4;
constexpr const char* kInstalled = "CP-VL-ZEPH.NAM.NDS-1.0.0";
constexpr const char* kPackage = "CP-VL-ZEPH.NAM.NDS-2.0.0";
constexpr const char* kNewDatabase = "ZEPH_ZEPH_VELTOR_2021.03_2.4.6_NAM";
constexpr const char* kMarker = ".meta.xml";

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::set<std::string> Entries(const std::string& folder)
{
    std::set<std::string> names;
    if (fs::exists(folder))
        for (const auto& entry : fs::directory_iterator(folder))
            names.insert(entry.path().filename().string());
    return names;
}

class FullMapCrash : public testing::TestWithParam<int>
{
protected:
    static void SetUpTestSuite()
    {
        // A kill ends the process, not the machine: what it wrote stays in the page cache, on any
        // file system. Sticks in memory spare the syncs of every run their trip to the disk.
        if (!std::getenv("TMPDIR") && ::access("/dev/shm", W_OK) == 0)
            ::setenv("TMPDIR", "/dev/shm", 1);
    }

    FullMapCrash()
    {
        // The new map: small files, so that every write is one call and the calls are the same
        // in every run.
        const std::string tree = iWork.file("new");
        TestSupport::writeFile(tree + "/maps/NAM/a.nds", TarArchives::Content(1000, 1));
        TestSupport::writeFile(tree + "/maps/NAM/b.nds", TarArchives::Content(20000, 2));
        TestSupport::writeFile(tree + "/maps/PRODUCT.NDS", TarArchives::Content(5000, 3));
        TestSupport::writeFile(tree + "/README.txt", "");
        TarArchives::GnuTar(tree, iWork.file("map.tar"));
        TarArchives::GnuUntar(iWork.file("map.tar"), iWork.file("reference"));
        // The old map, as an earlier download left it.
        TestSupport::writeFile(iWork.file("old/x.nds"), TarArchives::Content(3000, 4));
        TestSupport::writeFile(iWork.file("old/tiles/y.nds"), TarArchives::Content(300, 5));
        TestSupport::writeFile(iWork.file("old/tiles/z.nds"), TarArchives::Content(30, 6));

        FullMapService::writeStick(iWork.file("base"), FullMapDocuments::Group{});
        iService.related(kInstalled, {kPackage});
        FullMapDocuments::Package offered;
        offered.unpackedSize = "100000";
        offered.group.identifier = "CG-VL-ZEPH.NAM.NDS-2.0.0";
        offered.group.items[0].releaseCycle = "2021.03";
        iService.offer(offered, iService.map("map.tar", iWork.file("map.tar")), "North America");
        iNewMarker = TestSupport::readFile(iService.root() + "/metadata/" + kPackage + ".xml");
        iOldMarker = FullMapDocuments::ContentMetadata(FullMapDocuments::Package{});
    }

    // Writes the old map and its marker into the stick's full-map folder so that the folder is
    // listed before its marker, as a FAT volume lists a map written before its marker. File systems
    // that list by age are brought there by renaming, those that list by name by the choice of name.
    bool WriteOldMap(const std::string& stick)
    {
        const std::string fullMap = stick + "/VeltorNDSFull";
        for (int candidate = 0; candidate < 32; ++candidate) {
            const std::string name = iOldName.empty() ? "OLD_MAP_" + std::to_string(candidate) : iOldName;
            const std::string folder = fullMap + "/" + name;
            fs::remove_all(fullMap);
            fs::create_directories(fullMap);
            fs::copy(iWork.file("old"), folder, fs::copy_options::recursive);
            TestSupport::writeFile(folder + kMarker, iOldMarker);
            for (const std::string& moved : {folder, folder + kMarker, folder}) {
                if (ListedBeforeItsMarker(fullMap, name)) {
                    iOldName = name;
                    return true;
                }
                fs::rename(moved, moved + ".moving");
                fs::rename(moved + ".moving", moved);
            }
            if (ListedBeforeItsMarker(fullMap, name)) {
                iOldName = name;
                return true;
            }
            if (!iOldName.empty())
                return false;
        }
        return false;
    }

    static bool ListedBeforeItsMarker(const std::string& fullMap, const std::string& name)
    {
        for (const auto& entry : fs::directory_iterator(fullMap)) {
            const std::string found = entry.path().filename().string();
            if (found == name || found == name + kMarker)
                return found == name;
        }
        return false;
    }

    // A fresh stick with the old map on it.
    std::string FreshStick()
    {
        const std::string stick = iWork.file("stick");
        fs::remove_all(stick);
        fs::copy(iWork.file("base"), stick, fs::copy_options::recursive);
        EXPECT_TRUE(WriteOldMap(stick)) << "the old map's folder cannot be listed before its marker";
        return stick;
    }

    Outcome Download(const std::string& stick, std::map<std::string, std::string> variables = {}) const
    {
        if (!variables.empty()) {
            variables["LD_PRELOAD"] = GEODRIFT_CRASH_SHIM;
            // A sanitizer build wants its runtime first; the shim carries none and may come before it.
            variables["ASAN_OPTIONS"] = "verify_asan_link_order=0";
        }
        return CrashTest::runProgram(
            {WHOLECHART_CRASH_DRIVER, stick, iService.baseUrl(), FullMapService::kKey}, variables);
    }

    // Every marker of the full-map folder that does not stand beside the whole map it describes.
    std::string MarkersWithoutTheirMap(const std::string& stick) const
    {
        const std::string fullMap = stick + "/VeltorNDSFull";
        std::string faults;
        for (const std::string& name : Entries(fullMap)) {
            if (!EndsWith(name, kMarker))
                continue;
            const std::string folder = fullMap + "/" + name.substr(0, name.size() - std::strlen(kMarker));
            const std::string content = TestSupport::readFile(fullMap + "/" + name);
            const std::string expected = content == iOldMarker   ? iWork.file("old")
                                         : content == iNewMarker ? iWork.file("reference")
                                                                 : std::string();
            if (expected.empty() || !TarArchives::SameTree(expected, folder))
                faults += " " + name;
        }
        return faults;
    }

    ::testing::AssertionResult HoldsOnlyTheNewMap(const std::string& stick) const
    {
        const std::string fullMap = stick + "/VeltorNDSFull";
        const std::set<std::string> expected{kNewDatabase, std::string(kNewDatabase) + kMarker};
        if (Entries(fullMap) != expected)
            return ::testing::AssertionFailure() << "the full-map folder holds other entries";
        if (TestSupport::readFile(fullMap + "/" + kNewDatabase + kMarker) != iNewMarker)
            return ::testing::AssertionFailure() << "the marker is not the new map's";
        std::string differences;
        if (!TarArchives::SameTree(iWork.file("reference"), fullMap + "/" + kNewDatabase, &differences))
            return ::testing::AssertionFailure() << differences;
        return ::testing::AssertionSuccess();
    }

    TestSupport::TempDir iWork;
    mutable FullMapService iService;
    std::string iNewMarker;
    std::string iOldMarker;
    std::string iOldName;
};

TEST_P(FullMapCrash, AMarkerStandsOnlyBesideItsWholeMap)
{
#ifdef __SANITIZE_THREAD__
    GTEST_SKIP() << "the crash shim cannot be preloaded into a ThreadSanitizer build";
#endif
    // The uninterrupted download, counting its file-changing calls.
    const std::string counter = iWork.file("count");
    const Outcome whole = Download(FreshStick(), {{"GEODRIFT_CRASH_COUNT_FILE", counter}});
    ASSERT_TRUE(whole.succeeded()) << whole.output;
    ASSERT_TRUE(HoldsOnlyTheNewMap(iWork.file("stick")));
    const long calls = std::stol(TestSupport::readFile(counter));
    ASSERT_GT(calls, 10);

    for (long point = 1 + GetParam(); point <= calls; point += kShards) {
        SCOPED_TRACE("kill point " + std::to_string(point) + " of " + std::to_string(calls));
        const std::string stick = FreshStick();
        const Outcome killed = Download(stick, {{"GEODRIFT_CRASH_KILL_AT", std::to_string(point)}});
        EXPECT_TRUE(killed.killed()) << killed.output;
        EXPECT_EQ(MarkersWithoutTheirMap(stick), "");
        const Outcome recovery = Download(stick);
        EXPECT_TRUE(recovery.succeeded()) << recovery.output;
        EXPECT_TRUE(HoldsOnlyTheNewMap(stick));
    }
}

INSTANTIATE_TEST_SUITE_P(Shards, FullMapCrash, testing::Range(0, kShards));

} // namespace
