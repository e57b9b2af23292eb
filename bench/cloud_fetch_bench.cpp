// Fetching one large file from the local update service through CChartfixSourceCloud, against curl
// on the same URL: both into nothing (`curl -s -o /dev/null`, the network and HTTP alone, the
// strongest peer) and both into a file (`curl -s -o FILE`, which writes in pieces of a few KiB);
// the files compared with `cmp`. Then the way a fetched file is stored: through the fetch
// writer (1 MiB buffer, the ".part" file synced and renamed) against `curl -s -o FILE` followed by
// `sync FILE`, with the time of the writer's final flush and rename on its own.
// Usage: cloud_fetch_bench [size in MiB, default 1024] [runs, default 3]
#include "fetch/FetchFileWriter.h"
#include "sources/CChartfixSourceCloud.h"

#include "Files.h"
#include "ServedMirror.h"
#include "TempDir.h"

#include "BenchTiming.h"

#include <Veltor/Nds/Update/IFetchObserver.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <streambuf>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using BenchTiming::bestSeconds;
using BenchTiming::check;
using TestSupport::shellQuote;

namespace {

// Used for our plain file buffer and for the fetch writer, so that both of our file measurements
// buffer the same amount.
constexpr std::size_t kBufferSize = 1024 * 1024;

// The highest resident size so far, in KiB on Linux. It never falls, so a difference of two
// readings shows only growth beyond the earlier peak.
long maxResidentKiB()
{
    struct rusage usage;
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A file stream buffer of 1 MiB that counts its write system calls.
class CountingFileBuffer : public std::streambuf
{
public:
    // O_TRUNC lets each run start from an empty file under the same name.
    explicit CountingFileBuffer(const std::string& path)
        : mDescriptor(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)),
          mBuffer(kBufferSize)
    {
        check(mDescriptor >= 0, "opening the output file");
        // The put area spans the whole buffer, with no spare place for the character that overflow
        // receives. That is why overflow has to flush before it can store it.
        setp(mBuffer.data(), mBuffer.data() + mBuffer.size());
    }
    ~CountingFileBuffer() override
    {
        // Writes what is still buffered before the descriptor closes. A failure can't be reported
        // from here, so fetch flushes its stream and checks it beforehand.
        sync();
        ::close(mDescriptor);
    }

    long writes() const { return mWrites; }

protected:
    // Called when the put area is full. After the flush there is room again, so sputc stores the
    // character without coming back here. An eof argument carries no character and asks for the
    // flush alone.
    int_type overflow(int_type c) override
    {
        if (!flushBuffer())
            return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof()))
            sputc(traits_type::to_char_type(c));
        // Gives a value other than eof even when c is eof, since eof would tell the stream that
        // the write failed.
        return traits_type::not_eof(c);
    }
    int sync() override { return flushBuffer() ? 0 : -1; }

private:
    // Writes everything pending and then empties the put area; with nothing pending it makes no
    // system call. On false the put area is not reset, and the caller turns the result into a
    // stream error.
    bool flushBuffer()
    {
        const char* data = pbase();
        std::size_t left = static_cast<std::size_t>(pptr() - pbase());
        while (left > 0) {
            // write may take fewer bytes than asked, so the loop goes on from where it stopped.
            // Each call is counted, including those interrupted by a signal and repeated.
            const ssize_t n = ::write(mDescriptor, data, left);
            ++mWrites;
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            data += n;
            left -= static_cast<std::size_t>(n);
        }
        setp(mBuffer.data(), mBuffer.data() + mBuffer.size());
        return true;
    }

    int mDescriptor;
    std::vector<char> mBuffer;
    long mWrites = 0;
};

// Takes every byte and keeps none.
class DiscardingBuffer : public std::streambuf
{
protected:
    // There is no put area, so single characters arrive here and blocks in xsputn. Both report
    // success, or the stream would go bad.
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

class QuietObserver : public Veltor::Nds::Update::IFetchObserver
{
public:
    void onFetchProgress(int percent) override { last = percent; }
    // Stays at -1 until progress is reported, so a fetch that reports none fails the check for
    // 100.
    int last = -1;
};

} // namespace

int main(int argc, char** argv)
{
    return BenchTiming::run([&] {
        const std::size_t mebibytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1024;
        const int runs = argc > 2 ? std::atoi(argv[2]) : 3;

        TestSupport::TempDir dir;
        std::filesystem::create_directories(dir.file("mirror/1"));
        TestSupport::writePseudoRandomFile(dir.file("mirror/1/big.bin"), mebibytes << 20);
        TestSupport::ServedMirror served(dir.file("mirror"));
        // Names the same file that fetch asks for by its relative path, so curl and our source get
        // the same bytes from one service.
        const std::string url = served.sourceUri() + "&uri=1/big.bin";
        const std::string ours = dir.file("ours.bin");
        const std::string theirs = dir.file("curl.bin");

        const CChartfixSourceCloud source(served.sourceUri(), "", "", dir.path());
        // The stream only borrows the buffer. The flush pushes the last partly filled buffer out
        // within the measured time and makes a late write error show in the stream's state, which
        // the check then reads.
        const auto fetch = [&](std::streambuf& buffer) {
            std::ostream out(&buffer);
            QuietObserver observer;
            source.fetch("1/big.bin", out, observer);
            out.flush();
            check(observer.last == 100 && static_cast<bool>(out), "fetching through CChartfixSourceCloud");
        };
        // --noproxy '*' keeps proxy settings in the environment from sending curl's local request
        // elsewhere.
        const auto curl = [&](const std::string& output) {
            return bestSeconds(runs, [&] {
                check(TestSupport::run("curl -s --noproxy '*' -o " + shellQuote(output) + " " +
                                       shellQuote(url)) == 0,
                      "fetching with curl");
            });
        };
        long writes = 0;
        // Read after the test file is made and served, so that the peak of the preparation is not
        // counted as growth.
        const long residentBefore = maxResidentKiB();
        const double oursToFile = bestSeconds(runs, [&] {
            CountingFileBuffer buffer(ours);
            fetch(buffer);
            // Read after fetch has flushed, so the last piece is included. The printed count is
            // that of the last run, not of the fastest.
            writes = buffer.writes();
        });
        // Taken before the fetches into nothing, so the figure covers the fetches into a file
        // alone.
        const long residentGrowth = maxResidentKiB() - residentBefore;
        const double oursToNothing = bestSeconds(runs, [&] {
            DiscardingBuffer buffer;
            fetch(buffer);
        });
        const double curlToNothing = curl("/dev/null");
        const double curlToFile = curl(theirs);
        // Compares what the last run of each side left behind, outside the measured time.
        check(TestSupport::run("cmp -s " + shellQuote(ours) + " " + shellQuote(theirs)) == 0, "equal files");

        // Stored as a fetched file, flushed: the final flush is what the writer leaves to its end.
        const std::string fetched = dir.file("fetched/big.bin");
        // The huge start value makes the first run's flush the smallest so far.
        double finalFlush = 1e300, slowestFlush = 0; // over the runs
        // The first function removes the file of the run before, so that each run creates it anew.
        // In the first run there is none, which remove accepts without an error.
        const double oursStored = bestSeconds(
            runs, [&] { std::filesystem::remove(fetched); },
            [&] {
                Veltor::Nds::Update::FetchFileWriter writer(fetched, kBufferSize, nullptr);
                // fetch puts its own stream over the writer's buffer, so its flush and checks work
                // here as for the other buffers.
                fetch(*writer.stream().rdbuf());
                const auto start = std::chrono::steady_clock::now();
                // Timed on its own and also part of the stored time, as sync is part of curl's
                // below.
                writer.commit();
                const double flush =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                finalFlush = std::min(finalFlush, flush);
                slowestFlush = std::max(slowestFlush, flush);
            });
        const double curlStored = bestSeconds(
            runs, [&] { std::filesystem::remove(theirs); },
            [&] {
                // The && skips sync when curl fails, and the status of the failed curl reaches the
                // check.
                check(TestSupport::run("curl -s --noproxy '*' -o " + shellQuote(theirs) + " " +
                                       shellQuote(url) + " && sync " + shellQuote(theirs)) == 0,
                      "fetching with curl, then sync");
            });
        check(TestSupport::run("cmp -s " + shellQuote(fetched) + " " + shellQuote(theirs)) == 0,
              "equal fetched files");

        const double megabytes = static_cast<double>(mebibytes);
        const auto line = [megabytes](const char* what, double seconds) {
            std::printf("  %-34s %8.3f s  %8.1f MiB/s\n", what, seconds, megabytes / seconds);
        };
        std::printf("fetching %zu MiB from the local update service (best of %d)\n", mebibytes, runs);
        line("CChartfixSourceCloud into nothing", oursToNothing);
        line("curl -s -o /dev/null", curlToNothing);
        line("CChartfixSourceCloud into a file", oursToFile);
        line("curl -s -o FILE", curlToFile);
        line("fetch writer, flushed", oursStored);
        line("curl -s -o FILE && sync FILE", curlStored);
        std::printf("  the fetch writer's final flush     %8.1f ms (slowest run %.1f ms)\n",
                    finalFlush * 1000, slowestFlush * 1000);
        // Ratios of times: 2.0 s against curl's 1.6 s prints 1.25, so a value above 1 means we
        // were slower.
        std::printf("  ratio into nothing (ours / curl)   %8.2f\n", oursToNothing / curlToNothing);
        std::printf("  ratio into a file (ours / curl)    %8.2f\n", oursToFile / curlToFile);
        std::printf("  ratio stored, flushed (ours / curl) %7.2f\n", oursStored / curlStored);
        // With full 1 MiB writes, 1024 MiB takes 1024 calls, or 1.00 per MiB; short or interrupted
        // writes raise the figure.
        std::printf("  our write calls into the file      %8ld (%.2f per MiB)\n", writes,
                    static_cast<double>(writes) / megabytes);
        std::printf("  peak memory growth                 %8ld KiB during our fetches\n", residentGrowth);
    });
}
