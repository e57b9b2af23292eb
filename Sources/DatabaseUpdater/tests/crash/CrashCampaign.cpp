// Kills an installation before each of its file-changing calls, one kill point per run, and checks
// what the kill left and what a retry makes of it:
//
//   zelko_crash_test --driver <zelko_crash_driver> --shim <crash shim> --scope region|product
//                    --mode copy|move [--shard <i>/<n>] [--verbose]
//
// Scope region installs region 1 of the standard test stick from version 1 to 3, scope product
// the whole product. For every kill point K (of the shard) the stick starts from the same fetched
// state and the driver is killed before its K-th file-changing call. On a copy of what the kill
// left (reading a database there may roll its journal back) every database must pass
// "PRAGMA integrity_check", a region that is neither at a whole version nor marked dirty counts as
// half written, and every fetched file must still be there (in move mode: or still on the stick);
// a retry that asks for a new fetch counts as a lost fetched file too.
// Then, on the stick exactly as the kill left it, the installation is retried; it must complete,
// and the stick must equal the one of an uninterrupted installation ("sqlite3 .sha3sum" for
// databases, bytes for other files). The last line sums it up; the exit status is 0 only when
// every kill point passed every check.
#include "Process.h"
#include "StickState.h"

#include "Files.h"
#include "NdsFixture.h"
#include "TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

using namespace CrashTest;

namespace {

struct Options
{
    std::string driver;
    std::string shim;
    std::string scope = "region";
    std::string mode = "copy";
    int shard = 0;
    int shards = 1;
    bool verbose = false;
};

Options parse(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--verbose") {
            options.verbose = true;
            continue;
        }
        if (i + 1 == argc)
            throw std::invalid_argument("missing value of " + name);
        const std::string value = argv[++i];
        if (name == "--driver")
            options.driver = value;
        else if (name == "--shim")
            options.shim = value;
        else if (name == "--scope")
            options.scope = value;
        else if (name == "--mode")
            options.mode = value;
        else if (name == "--shard" && value.find('/') != std::string::npos) {
            options.shard = std::stoi(value.substr(0, value.find('/')));
            options.shards = std::stoi(value.substr(value.find('/') + 1));
        } else
            throw std::invalid_argument("unknown option " + name);
    }
    if (options.driver.empty() || options.shim.empty() ||
        (options.scope != "region" && options.scope != "product") ||
        (options.mode != "copy" && options.mode != "move") || options.shards < 1 || options.shard < 0 ||
        options.shard >= options.shards)
        throw std::invalid_argument(
            "usage: zelko_crash_test --driver <path> --shim <path> --scope region|product "
            "--mode copy|move [--shard i/n] [--verbose]");
    return options;
}

void copyTree(const std::string& from, const std::string& to)
{
    std::filesystem::remove_all(to);
    std::filesystem::create_directories(to);
    std::filesystem::copy(from, to, std::filesystem::copy_options::recursive);
}

// Figures of a campaign; every kill point should count in every line but "lost".
struct Figures
{
    int points = 0;
    int killed = 0;
    int intact = 0;
    int marked = 0;
    int lost = 0;
    int retried = 0;
    int equal = 0;

    bool allPassed() const
    {
        return killed == points && intact == points && marked == points && lost == 0 && retried == points &&
               equal == points;
    }
};

class Campaign
{
public:
    explicit Campaign(Options options) : mOptions(std::move(options)) {}

    int run();

private:
    std::vector<std::string> installCall(int toVersion) const;
    Outcome drive(const std::string& stick, const std::vector<std::string>& call,
                  const std::map<std::string, std::string>& variables = {}) const;
    // The driver's environment with the crash shim preloaded, plus the given variables.
    std::map<std::string, std::string> underShim(std::map<std::string, std::string> variables) const;
    void require(const Outcome& outcome, const std::string& what) const;
    void prepare();
    void checkPoint(long point, Figures& figures);
    bool fetchedFilesKept(const StickState& killed, std::string& missing) const;

    Options mOptions;
    TestSupport::NdsFixture mFixture;
    TestSupport::TempDir mFolder;
    std::vector<int> mRegions;
    std::map<int, std::set<std::string>> mWholeVersions; // region -> its text at versions 1, 2 and 3
    std::map<std::string, std::string> mExpectedDevice;
    std::map<std::string, std::string> mExpectedFetch;
    long mCalls = 0;
};

std::vector<std::string> Campaign::installCall(int toVersion) const
{
    if (mOptions.scope == "region")
        return {"install-region", "1", std::to_string(toVersion)};
    return {"install-product", std::to_string(toVersion)};
}

Outcome Campaign::drive(const std::string& stick, const std::vector<std::string>& call,
                        const std::map<std::string, std::string>& variables) const
{
    std::vector<std::string> arguments = {mOptions.driver,      stick + "/fetch",    stick + "/device",
                                          mFixture.mirrorDir(), mFolder.file("key"), mOptions.mode};
    arguments.insert(arguments.end(), call.begin(), call.end());
    return runProgram(arguments, variables);
}

std::map<std::string, std::string> Campaign::underShim(std::map<std::string, std::string> variables) const
{
    variables["LD_PRELOAD"] = mOptions.shim;
    // A sanitizer build wants its runtime first; the shim carries none and may come before it.
    variables["ASAN_OPTIONS"] = "verify_asan_link_order=0";
    return variables;
}

void Campaign::require(const Outcome& outcome, const std::string& what) const
{
    if (!outcome.succeeded())
        throw std::runtime_error(what + " failed: " + outcome.output);
}

void Campaign::prepare()
{
    TestSupport::writeFile(mFolder.file("key"), mFixture.keyProvider().getPublicKey());
    const std::string base = mFolder.file("base");
    copyTree(mFixture.deviceDir(), base + "/device");
    std::filesystem::create_directories(base + "/fetch");
    require(drive(base, {"fetch-catalog"}), "fetching the catalog");
    const std::vector<std::string> fetch = mOptions.scope == "region"
                                               ? std::vector<std::string>{"fetch-region", "1", "3"}
                                               : std::vector<std::string>{"fetch-product", "3"};
    require(drive(base, fetch), "fetching the update");

    // The uninterrupted installation, counting its file-changing calls, and the stick at version 2.
    const std::string reference = mFolder.file("reference");
    copyTree(base, reference);
    const std::string counter = mFolder.file("count");
    require(drive(reference, installCall(3), underShim({{"GEODRIFT_CRASH_COUNT_FILE", counter}})),
            "the uninterrupted installation");
    mCalls = std::stol(TestSupport::readFile(counter));
    const std::string versionTwo = mFolder.file("version2");
    copyTree(base, versionTwo);
    require(drive(versionTwo, installCall(2)), "the installation of version 2");

    mRegions = mOptions.scope == "region" ? std::vector<int>{1} : std::vector<int>{1, 2};
    for (int regionId : mRegions)
        for (const std::string& stick : {base, versionTwo, reference})
            mWholeVersions[regionId].insert(StickState(stick).region(regionId));
    const StickState expected(reference);
    mExpectedDevice = expected.contentOf(expected.device(), true);
    // An installation writes no database of the fetch folder: its bytes must stay as they are.
    mExpectedFetch = expected.contentOf(expected.fetch(), false);
}

bool Campaign::fetchedFilesKept(const StickState& killed, std::string& missing) const
{
    const StickState base(mFolder.file("base"));
    std::set<std::string> onTheStick;
    for (const std::string& folder : {killed.device(), killed.fetch()})
        for (const std::string& file : filesBelow(folder))
            onTheStick.insert(TestSupport::readFile(folder + "/" + file));
    for (const std::string& file : filesBelow(base.fetch())) {
        const std::string content = TestSupport::readFile(base.fetch() + "/" + file);
        const std::string path = killed.fetch() + "/" + file;
        const bool inPlace = TestSupport::exists(path) && TestSupport::readFile(path) == content;
        // A move hands the fetched file to the stick: as "<destination>.part", or as the destination.
        if (!inPlace && !(mOptions.mode == "move" && onTheStick.count(content))) {
            missing = file;
            return false;
        }
    }
    return true;
}

void Campaign::checkPoint(long point, Figures& figures)
{
    ++figures.points;
    const std::string stick = mFolder.file("point");
    const std::string copy = mFolder.file("copy");
    copyTree(mFolder.file("base"), stick);
    std::ostringstream notes;

    const Outcome killed =
        drive(stick, installCall(3), underShim({{"GEODRIFT_CRASH_KILL_AT", std::to_string(point)}}));
    if (killed.killed())
        ++figures.killed;
    else
        notes << " not killed (" << killed.output << ")";

    copyTree(stick, copy);
    const StickState left(copy);
    const std::vector<std::string> damaged = left.damagedDatabases();
    if (damaged.empty())
        ++figures.intact;
    for (const std::string& database : damaged)
        notes << " damaged " << database;
    bool marked = true;
    for (int regionId : mRegions) {
        if (!mWholeVersions[regionId].count(left.region(regionId)) && !left.isRegionDirty(regionId)) {
            marked = false;
            notes << " region " << regionId << " half written and clean: " << left.region(regionId);
        }
    }
    figures.marked += marked ? 1 : 0;
    std::string missing;
    const bool kept = fetchedFilesKept(left, missing);
    if (!kept)
        notes << " lost fetched file " << missing;

    const Outcome retry = drive(stick, installCall(3));
    if (retry.succeeded())
        ++figures.retried;
    else
        notes << " retry failed: " << retry.output;
    // The driver's status 2: the retry found the update not fetched and would need a new fetch.
    const bool neededFetch = retry.exited && retry.status == 2;
    if (!kept || neededFetch)
        ++figures.lost;
    const StickState after(stick);
    if (retry.succeeded() && after.contentOf(after.device(), true) == mExpectedDevice &&
        after.contentOf(after.fetch(), false) == mExpectedFetch)
        ++figures.equal;
    else if (retry.succeeded())
        notes << " differs from the uninterrupted installation";

    if (mOptions.verbose || !notes.str().empty())
        std::cout << "kill point " << point << ":" << (notes.str().empty() ? " ok" : notes.str())
                  << std::endl;
}

int Campaign::run()
{
    prepare();
    Figures figures;
    for (long point = 1 + mOptions.shard; point <= mCalls; point += mOptions.shards)
        checkPoint(point, figures);
    std::cout << mOptions.scope << " install, " << mOptions.mode << " mode, shard " << mOptions.shard << "/"
              << mOptions.shards << " of " << mCalls << " file-changing calls\n"
              << "RESULT points=" << figures.points << " killed=" << figures.killed
              << " intact=" << figures.intact << " marked=" << figures.marked
              << " retried=" << figures.retried << " equal=" << figures.equal << " lost=" << figures.lost
              << std::endl;
    return figures.allPassed() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // A kill ends the process, not the machine: what it wrote stays in the page cache, on any file
    // system. Sticks in memory spare the thousands of syncs of a campaign their trip to the disk.
    if (!std::getenv("TMPDIR") && ::access("/dev/shm", W_OK) == 0)
        ::setenv("TMPDIR", "/dev/shm", 1);
    try {
        return Campaign(parse(argc, argv)).run();
    } catch (const std::exception& error) {
        std::cerr << error.what() << std::endl;
        return 2;
    }
}
