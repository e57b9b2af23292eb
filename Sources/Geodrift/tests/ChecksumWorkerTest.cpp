// The stick's check against its CHECKSUMS.MD5 (files listed by md5sum itself), on the worker's own
// thread: one answer per walk, every way a stick can be wrong, a cancel within one chunk.
#include "devices/ChecksumWorker.h"

#include "Files.h"
#include "ProcessStatus.h"
#include "TempDir.h"

#include "QtPrinters.h"
#include "TimeScale.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QThread>

#include <cctype>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <vector>

namespace {

using Result = ChecksumWorker::WorkerResult;
using TestSupport::run;
using TestSupport::shellQuote;
using TestSupport::writeFile;

// The worker on a thread of its own, as the USB manager runs it; its answers reach this thread.
class WorkerOnItsThread
{
public:
    // The queued connection to iContext, which stays on the constructing thread, delivers answers
    // through that thread's event loop. The signal is connected before the thread starts, so no
    // answer can come before something is there to record it.
    WorkerOnItsThread()
    {
        QObject::connect(
            &iWorker, &ChecksumWorker::CheckComplete, &iContext,
            [this](ChecksumWorker::WorkerResult aResult) { iResults.push_back(aResult); },
            Qt::QueuedConnection);
        // From here on, calls queued to the worker run in iThread. The move comes before start,
        // while nothing else uses the object.
        iWorker.moveToThread(&iThread);
        iThread.start();
    }

    ~WorkerOnItsThread()
    {
        // Cancel comes first: quit takes effect only when the thread is back in its event loop, so
        // a walk in progress would otherwise hold up wait() until it ended. The wait is needed
        // because a QThread must not be destroyed while it still runs, and iWorker must not go
        // while its thread may be using it.
        iWorker.Cancel();
        iThread.quit();
        iThread.wait();
    }

    // The answer to one walk; WorkerCanceled + 100 when none came.
    int check(const std::string& aRoot)
    {
        // The count is taken before the walk is asked for, so the answer is the first one appended
        // after it. This holds only if no earlier walk is still unanswered.
        const size_t before = iResults.size();
        iWorker.OnStart(QString::fromStdString(aRoot));
        // qWaitFor runs this thread's event loop, without which the queued answer would never be
        // delivered. The return type is int so that the timeout value fits beside the results, and
        // it equals no expected value in the tests, so a missing answer fails the comparison.
        if (!QTest::qWaitFor([&] { return iResults.size() > before; }, TestSupport::scaledMs(30000)))
            return ChecksumWorker::WorkerCanceled + 100;
        return iResults[before];
    }

    // The object lives on the other thread. The tests call OnStart and Cancel on it directly from
    // their own thread.
    ChecksumWorker& worker() { return iWorker; }
    const std::vector<Result>& results() const { return iResults; }
    // Keeps the worker's thread busy until release: what is asked for meanwhile waits in its queue.
    // The posted call carries nothing and waits on standard locks, so that a race detector sees
    // every hand-off (Qt's own locks it cannot see).
    void holdThread()
    {
        // The gate is closed before the call is posted; in the other order the worker could pass
        // the still open gate and the hold would have no effect.
        Hold().Close();
        QMetaObject::invokeMethod(
            &iWorker, [] { Hold().Pass(); }, Qt::QueuedConnection);
    }
    // Needed after each holdThread before this object goes: a thread left in Pass never returns to
    // its event loop, and the destructor's wait() would not end.
    void release() { Hold().Open(); }

private:
    QObject iContext;
    ChecksumWorker iWorker;
    QThread iThread;
    // Appended to and read on the constructing thread alone, so it needs no lock.
    std::vector<Result> iResults;

    // A door that threads wait at while it is closed. It starts open, so Pass returns at once
    // unless Close came before it.
    class Gate
    {
    public:
        void Close()
        {
            std::lock_guard<std::mutex> lock(iMutex);
            iOpen = false;
        }
        void Open()
        {
            std::lock_guard<std::mutex> lock(iMutex);
            iOpen = true;
            iChanged.notify_all();
        }
        void Pass()
        {
            // A unique_lock, because the wait has to give up the mutex while it sleeps; otherwise
            // Open could never take it to set the flag.
            std::unique_lock<std::mutex> lock(iMutex);
            // The condition is tested before sleeping as well as after waking, so an Open that
            // came first is not missed and a spurious wake-up goes back to sleep.
            iChanged.wait(lock, [this] { return iOpen; });
        }

    private:
        std::mutex iMutex;
        std::condition_variable iChanged;
        bool iOpen = true;
    };
    // One gate for the whole process, which is what lets the posted lambda capture nothing. Two
    // helpers alive at once would share it, and holding one could hold the other.
    static Gate& Hold()
    {
        static Gate gate;
        return gate;
    }
};

// A stick: S/VeltorNDSUpdate with three files and a checksum file made by md5sum.
class Stick
{
public:
    // Makes no checksum file: a test adds one with listWithMd5sum or setListing, or leaves it out
    // on purpose.
    Stick()
    {
        write("meta_data/GENERAL.JSON", "{}");
        write("packages/ACTIONS.JSON", "{\"actions\":[]}");
        // The literal is split after \x9f because a hex escape takes in every hex digit that
        // follows, and the e of the name is one. The two bytes are one UTF-8 letter, so this path
        // also covers names outside ASCII.
        write("packages/nds_update_packages/P1/Stra\xc3\x9f"
              "e.NDS",
              std::string(300000, 's'));
    }

    // What the worker is given is this parent folder; it looks for the update folder beneath it by
    // itself.
    std::string root() const { return iFolder.path(); }
    std::string folder() const { return iFolder.file("VeltorNDSUpdate"); }
    std::string path(const std::string& aRelative) const { return folder() + "/" + aRelative; }
    void write(const std::string& aRelative, const std::string& aContent) const
    {
        writeFile(path(aRelative), aContent);
    }

    // CHECKSUMS.MD5 as md5sum writes it for these paths (all regular files but itself by default).
    void
    listWithMd5sum(const std::string& aFind = "find . -type f ! -name CHECKSUMS.MD5 ! -path '*/.*'") const
    {
        // Written beside the update folder and moved in when complete, since a file called listing
        // inside it would be found and listed too.
        const std::string listing = iFolder.file("listing");
        // NUL separators keep unusual names whole, and -r stops md5sum from reading standard input
        // when find yields nothing. The default -path pattern drops whatever has a slash followed
        // by a dot: ./packages/._x goes, while ./packages/v1./x stays. A failed assertion leaves
        // only this method, and the caller goes on.
        ASSERT_EQ(run("cd " + shellQuote(folder()) + " && " + aFind + " -print0 | xargs -0 -r md5sum > " +
                      shellQuote(listing) + " && mv " + shellQuote(listing) + " CHECKSUMS.MD5"),
                  0);
    }

    std::string listing() const { return TestSupport::readFile(path("CHECKSUMS.MD5")); }
    void setListing(const std::string& aText) const { write("CHECKSUMS.MD5", aText); }
    // The listing with one text replaced.
    void edit(const std::string& aFrom, const std::string& aTo) const
    {
        // Replaces the first occurrence only. The assertion matters because an edit that found
        // nothing would leave a valid listing and a case that tests something else.
        std::string text = listing();
        const size_t at = text.find(aFrom);
        ASSERT_NE(at, std::string::npos) << aFrom;
        setListing(text.replace(at, aFrom.size(), aTo));
    }

private:
    TestSupport::TempDir iFolder;
};

// One row of the table: prepare receives a fresh stick without a checksum file and changes it on
// disk, which is why a const Stick is enough.
struct Case
{
    // Also becomes the test's name with every character but letters and digits turned into an
    // underscore, so two names must still differ after that.
    const char* name;
    std::function<void(const Stick&)> prepare;
    Result expected;
};

// GoogleTest names a failing case by its name.
void PrintTo(const Case& aCase, std::ostream* aOut)
{
    *aOut << aCase.name;
}

const auto kListed = [](const Stick& s) { s.listWithMd5sum(); };

// Where a case lists the files first and then changes one thing, the answer hangs on that change;
// the order of the two steps decides whether a new file is listed or not.
std::vector<Case> Cases()
{
    return {
        {"valid", kListed, ChecksumWorker::WorkerOk},
        {"no update folder", [](const Stick& s) { std::filesystem::remove_all(s.folder()); },
         ChecksumWorker::WorkerNoUpdateFolder},
        {"no checksum file", [](const Stick&) {}, ChecksumWorker::WorkerMismatch},
        {"a flipped byte",
         [](const Stick& s) {
             s.listWithMd5sum();
             // The same length as before, so only the digest can tell the difference.
             s.write("meta_data/GENERAL.JSON", "{]");
         },
         ChecksumWorker::WorkerMismatch},
        {"an unlisted file",
         [](const Stick& s) {
             s.listWithMd5sum();
             s.write("packages/extra.NDS", "x");
         },
         ChecksumWorker::WorkerMismatch},
        {"a listed file missing",
         [](const Stick& s) {
             s.listWithMd5sum();
             std::filesystem::remove(s.path("packages/ACTIONS.JSON"));
         },
         ChecksumWorker::WorkerMismatch},
        {"upper-case digest",
         [](const Stick& s) {
             s.listWithMd5sum();
             std::string text = s.listing();
             // The first 32 characters are the digest of the first line. Only its letters change,
             // so the answer shows that hex digits are compared by case.
             for (size_t i = 0; i < 32; ++i)
                 text[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
             s.setListing(text);
         },
         ChecksumWorker::WorkerMismatch},
        {"a blank line",
         [](const Stick& s) {
             s.listWithMd5sum();
             // Only the first line end is doubled, which puts the blank line after the first
             // entry.
             s.edit("\n", "\n\n");
         },
         ChecksumWorker::WorkerMismatch},
        {"a line of three words",
         [](const Stick& s) {
             s.listWithMd5sum();
             s.setListing(s.listing() + "d41d8cd98f00b204e9800998ecf8427e  ./a b\n");
         },
         ChecksumWorker::WorkerMismatch},
        {"carriage returns",
         [](const Stick& s) {
             s.listWithMd5sum();
             // The detour through QString gives a replace for all line ends; the conversion is
             // UTF-8 both ways, so the non-ASCII path survives.
             s.setListing(QString::fromStdString(s.listing()).replace("\n", "\r\n").toStdString());
         },
         ChecksumWorker::WorkerOk},
        {"the first of two listings counts",
         [](const Stick& s) {
             s.listWithMd5sum();
             // The added digest does not fit the file, so WorkerOk shows that the earlier line is
             // the one used. The next case swaps the order and expects the opposite.
             s.setListing(s.listing() + "0123456789abcdef0123456789abcdef  ./meta_data/GENERAL.JSON\n");
         },
         ChecksumWorker::WorkerOk},
        {"a wrong first listing is not saved by a second",
         [](const Stick& s) {
             s.listWithMd5sum();
             s.setListing("0123456789abcdef0123456789abcdef  ./meta_data/GENERAL.JSON\n" + s.listing());
         },
         ChecksumWorker::WorkerMismatch},
        {"CHECKSUMS.MD5 in a sub-folder is left out",
         [](const Stick& s) {
             s.listWithMd5sum();
             s.write("packages/CHECKSUMS.MD5", "anything");
         },
         ChecksumWorker::WorkerOk},
        {"checksums.md5 is an ordinary file",
         [](const Stick& s) {
             s.listWithMd5sum();
             // Written after the listing, so it is present but unlisted. The exemption of
             // CHECKSUMS.MD5 goes by exact letter case and does not cover it.
             s.write("packages/checksums.md5", "anything");
         },
         ChecksumWorker::WorkerMismatch},
        {"checksums.md5 listed",
         [](const Stick& s) {
             // Written before the listing this time; find's -name is case-sensitive too, so md5sum
             // lists the file.
             s.write("packages/checksums.md5", "anything");
             s.listWithMd5sum();
         },
         ChecksumWorker::WorkerOk},
        {"a path in another letter case",
         [](const Stick& s) {
             s.listWithMd5sum();
             s.edit("./packages/ACTIONS.JSON", "./packages/actions.json");
         },
         ChecksumWorker::WorkerMismatch},
        {"hidden files and folders are left out",
         [](const Stick& s) {
             s.listWithMd5sum();
             // old.NDS has an ordinary name; it is the hidden folder above it that takes it out of
             // the check.
             s.write(".Trash-1000/files/old.NDS", "x");
             s.write("packages/._ACTIONS.JSON", "x");
         },
         ChecksumWorker::WorkerOk},
        {"a killed writer's temporary is left out",
         [](const Stick& s) {
             s.listWithMd5sum();
             s.write("CHECKSUMS.MD5.Ab12Cd", "half");
         },
         ChecksumWorker::WorkerOk},
        {"a folder whose name ends in a dot",
         [](const Stick& s) {
             // The path holds a dot before a slash, not after one, so the file is not hidden and
             // has to be both listed and checked.
             s.write("packages/v1./x.NDS", "x");
             s.listWithMd5sum();
         },
         ChecksumWorker::WorkerOk},
        {"a line too long to be a listing",
         [](const Stick& s) {
             s.listWithMd5sum();
             s.setListing(s.listing() + "d41d8cd98f00b204e9800998ecf8427e  ./" + std::string(9000, 'n') +
                          "\n");
         },
         ChecksumWorker::WorkerMismatch},
        {"a checksum file above 64 MiB",
         [](const Stick& s) {
             s.listWithMd5sum();
             // truncate lengthens the file with zero bytes. The valid listing still stands at its
             // start, so the size is what sets this apart from a good file.
             ASSERT_EQ(run("truncate -s 65M " + shellQuote(s.path("CHECKSUMS.MD5"))), 0);
         },
         ChecksumWorker::WorkerMismatch},
        {"a symbolic link",
         [](const Stick& s) {
             std::filesystem::create_symlink("ACTIONS.JSON", s.path("packages/LINK.JSON"));
             // Uses ! -type d in place of -type f so that the link is listed. md5sum follows it
             // and writes the right digest of its target, so a mismatch can only come from its
             // being a link.
             s.listWithMd5sum("find . ! -type d ! -name CHECKSUMS.MD5");
         },
         ChecksumWorker::WorkerMismatch},
        {"a link to a folder is not followed",
         [](const Stick& s) {
             s.listWithMd5sum();
             // Following this link would lead the walk through the whole file system.
             std::filesystem::create_directory_symlink("/", s.path("packages/root"));
         },
         ChecksumWorker::WorkerMismatch},
        {"a FIFO is never opened",
         [](const Stick& s) {
             s.listWithMd5sum();
             // A plain open of a FIFO for reading blocks until a writer comes, and none does here,
             // so no answer would arrive. The pipe is also listed, so that being unlisted is not
             // the reason for the mismatch.
             ASSERT_EQ(::mkfifo(s.path("packages/pipe").c_str(), 0600), 0);
             s.setListing(s.listing() + "d41d8cd98f00b204e9800998ecf8427e  ./packages/pipe\n");
         },
         ChecksumWorker::WorkerMismatch},
        {"a checksum file that is a FIFO is never opened",
         [](const Stick& s) { ASSERT_EQ(::mkfifo(s.path("CHECKSUMS.MD5").c_str(), 0600), 0); },
         ChecksumWorker::WorkerMismatch},
        {"only the checksum file, empty",
         [](const Stick& s) {
             // With nothing else in the folder an empty listing is complete, unlike in the next
             // case, where the stick's three files are unlisted.
             std::filesystem::remove_all(s.folder());
             s.setListing("");
         },
         ChecksumWorker::WorkerOk},
        {"an empty checksum file beside files", [](const Stick& s) { s.setListing(""); },
         ChecksumWorker::WorkerMismatch},
    };
}

class ChecksumWorkerTable : public testing::TestWithParam<Case>
{};

TEST_P(ChecksumWorkerTable, OneAnswer)
{
    const Stick stick;
    // The stick is finished before the worker exists, so no walk sees it half prepared. An
    // assertion that fails in prepare leaves only the lambda, and the check below still runs.
    GetParam().prepare(stick);
    WorkerOnItsThread worker;
    EXPECT_EQ(worker.check(stick.root()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChecksumWorkerTable, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<Case>& aInfo) {
                             // GoogleTest accepts only letters, digits and underscores here: "a
                             // flipped byte" becomes a_flipped_byte.
                             std::string name;
                             for (const char c : std::string(aInfo.param.name))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

TEST(ChecksumWorker, EveryWalkAnswersOnceAndAWorkerWalksAgain)
{
    Stick stick;
    stick.listWithMd5sum();
    WorkerOnItsThread worker;
    EXPECT_EQ(worker.check(stick.root()), ChecksumWorker::WorkerOk);
    stick.write("packages/extra", "x");
    EXPECT_EQ(worker.check(stick.root()), ChecksumWorker::WorkerMismatch);
    // The wait runs the event loop, so that a surplus answer would be delivered and counted.
    QTest::qWait(TestSupport::scaledMs(50)); // no third answer
    EXPECT_EQ(worker.results().size(), 2u);
}

// A walk still queued when Cancel comes (the manager's Stop) is cancelled as the running one is,
// without reading the stick; a walk asked for after the Cancel runs.
TEST(ChecksumWorker, ACancelReachesAWalkThatWaitsInTheQueue)
{
    Stick stick;
    stick.listWithMd5sum();
    WorkerOnItsThread worker;
    // With the thread held, both walks are asked for before either can begin, so the outcome does
    // not depend on timing. A cancel flag cleared at the start of each walk would let the first
    // one run, and a flag never cleared would stop the second as well.
    worker.holdThread();
    worker.worker().OnStart(QString::fromStdString(stick.root()));
    worker.worker().Cancel();
    worker.worker().OnStart(QString::fromStdString(stick.root()));
    worker.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return worker.results().size() == 2; }, TestSupport::scaledMs(30000)));
    EXPECT_EQ(worker.results(),
              (std::vector<Result>{ChecksumWorker::WorkerCanceled, ChecksumWorker::WorkerOk}));
}

TEST(ChecksumWorker, ADeviceNodeIsNeverOpened)
{
    Stick stick;
    stick.listWithMd5sum();
    // The same number as /dev/null; making it needs the right to (root, outside a container).
    if (::mknod(stick.path("packages/null").c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0)
        GTEST_SKIP() << "no device node can be made here";
    // Listed, so that the mismatch does not come merely from an unlisted file.
    stick.setListing(stick.listing() + "d41d8cd98f00b204e9800998ecf8427e  ./packages/null\n");
    WorkerOnItsThread worker;
    EXPECT_EQ(worker.check(stick.root()), ChecksumWorker::WorkerMismatch);
}

// 2.5 GiB (sparse): read in chunks with flat memory, and a cancel ends the walk at the next chunk
// (the time it takes is measured by bench/stick_verify_bench).
TEST(ChecksumWorker, ACancelEndsAWalkOfALargeFileWithinAChunk)
{
    Stick stick;
    const std::string big = stick.path("packages/BIG.NDS");
    ASSERT_EQ(run("truncate -s 2560M " + shellQuote(big)), 0);
    stick.setListing("00000000000000000000000000000000  ./packages/BIG.NDS\n");
    // The other files go so that the large one is all there is to read, and the bytes counted
    // below come from it.
    std::filesystem::remove_all(stick.path("meta_data"));
    std::filesystem::remove(stick.path("packages/ACTIONS.JSON"));
    std::filesystem::remove_all(stick.path("packages/nds_update_packages"));

    WorkerOnItsThread worker;
    std::mutex mutex;
    long long readWhenAnswered = 0;
    // The direct connection runs the lambda on the worker's thread at the moment of the answer. A
    // queued one would take the count later, when this thread got round to it. The mutex is there
    // because the value is written on one thread and read on the other.
    QObject::connect(
        &worker.worker(), &ChecksumWorker::CheckComplete, &worker.worker(),
        [&](ChecksumWorker::WorkerResult) {
            std::lock_guard<std::mutex> lock(mutex);
            readWhenAnswered = TestSupport::bytesRead();
        },
        Qt::DirectConnection);
    // The peak is reset before the walk, so that VmHWM reflects this walk and not an earlier
    // test's memory.
    TestSupport::resetPeakMemory();
    const long residentBefore = TestSupport::statusKiB("VmRSS");
    const long long readBefore = TestSupport::bytesRead();
    worker.worker().OnStart(QString::fromStdString(stick.root()));
    // Cancels only after more than 1 GiB has been read, which puts the cancel in the middle of the
    // file with up to 1.5 GiB still to go.
    ASSERT_TRUE(QTest::qWaitFor([&] { return TestSupport::bytesRead() - readBefore > (1LL << 30); },
                                TestSupport::scaledMs(60000)));
    // Taken after more than 1 GiB was read: a worker that kept the content in memory would be far
    // above the 256 MiB allowed below.
    const long peak = TestSupport::statusKiB("VmHWM");
    worker.worker().Cancel();
    const long long readWhenCancelled = TestSupport::bytesRead();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !worker.results().empty(); }, TestSupport::scaledMs(30000)));

    EXPECT_EQ(worker.results(), std::vector<Result>{ChecksumWorker::WorkerCanceled});
    std::lock_guard<std::mutex> lock(mutex);
    // One chunk of 1 MiB in flight when the flag was set, and room for what else the process read.
    EXPECT_LT(readWhenAnswered - readWhenCancelled, 8LL << 20) << "bytes read after the cancel";
    // Far below the file (a sanitizer adds its own shadow of what is touched).
    EXPECT_LT(peak - residentBefore, 256 * 1024) << "KiB above the resident size before the walk";
}

} // namespace
