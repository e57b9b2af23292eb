// Fetching one large file from the local update service through CChartfixSourceCloud into a file,
// against `curl -s -o` on the same URL; both results compared with `cmp`.
// Usage: cloud_fetch_bench [size in MiB, default 1024] [runs, default 3]
#include "sources/CChartfixSourceCloud.h"

#include "Files.h"
#include "ServedMirror.h"
#include "TempDir.h"

#include "BenchTiming.h"

#include <Veltor/Nds/Update/IFetchObserver.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <streambuf>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using BenchTiming::bestSeconds;
using BenchTiming::check;
using TestSupport::shellQuote;

namespace {

constexpr std::size_t kBufferSize = 1024 * 1024;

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
    explicit CountingFileBuffer(const std::string& path)
        : mDescriptor(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)),
          mBuffer(kBufferSize)
    {
        check(mDescriptor >= 0, "opening the output file");
        setp(mBuffer.data(), mBuffer.data() + mBuffer.size());
    }
    ~CountingFileBuffer() override
    {
        sync();
        ::close(mDescriptor);
    }

    long writes() const { return mWrites; }

protected:
    int_type overflow(int_type c) override
    {
        if (!flushBuffer())
            return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof()))
            sputc(traits_type::to_char_type(c));
        return traits_type::not_eof(c);
    }
    int sync() override { return flushBuffer() ? 0 : -1; }

private:
    bool flushBuffer()
    {
        const char* data = pbase();
        std::size_t left = static_cast<std::size_t>(pptr() - pbase());
        while (left > 0) {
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

class QuietObserver : public Veltor::Nds::Update::IFetchObserver
{
public:
    void onFetchProgress(int percent) override { last = percent; }
    int last = -1;
};

} // namespace

int main(int argc, char** argv)
{
    const std::size_t mebibytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1024;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;

    TestSupport::TempDir dir;
    {
        // Random-ish content from xorshift64, written in 1 MiB pieces.
        std::filesystem::create_directories(dir.file("mirror/1"));
        std::ofstream out(dir.file("mirror/1/big.bin"), std::ios::binary);
        std::vector<uint64_t> block(kBufferSize / sizeof(uint64_t));
        uint64_t state = 0x9E3779B97F4A7C15ull;
        for (std::size_t m = 0; m < mebibytes; ++m) {
            for (auto& word : block) {
                state ^= state << 13;
                state ^= state >> 7;
                state ^= state << 17;
                word = state;
            }
            out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(kBufferSize));
        }
        check(static_cast<bool>(out), "writing the data file");
    }
    TestSupport::ServedMirror served(dir.file("mirror"));
    const std::string url = served.sourceUri() + "&uri=1/big.bin";
    const std::string ours = dir.file("ours.bin");
    const std::string theirs = dir.file("curl.bin");

    const CChartfixSourceCloud source(served.sourceUri(), "", "", dir.path());
    long writes = 0;
    const long residentBefore = maxResidentKiB();
    const double ourSeconds = bestSeconds(runs, [&] {
        CountingFileBuffer buffer(ours);
        std::ostream out(&buffer);
        QuietObserver observer;
        source.fetch("1/big.bin", out, observer);
        out.flush();
        check(observer.last == 100 && static_cast<bool>(out), "fetching through CChartfixSourceCloud");
        writes = buffer.writes();
    });
    const long residentGrowth = maxResidentKiB() - residentBefore;

    const double curlSeconds = bestSeconds(runs, [&] {
        check(TestSupport::run("curl -s --noproxy '*' -o " + shellQuote(theirs) + " " + shellQuote(url)) == 0,
              "fetching with curl");
    });
    check(TestSupport::run("cmp -s " + shellQuote(ours) + " " + shellQuote(theirs)) == 0, "equal files");

    const double megabytes = static_cast<double>(mebibytes);
    std::printf("fetching %zu MiB from the local update service into a file (best of %d)\n", mebibytes, runs);
    std::printf("  CChartfixSourceCloud  %8.3f s  %8.1f MiB/s  %ld write calls (%.2f per MiB)\n", ourSeconds,
                megabytes / ourSeconds, writes, static_cast<double>(writes) / megabytes);
    std::printf("  curl -s -o            %8.3f s  %8.1f MiB/s\n", curlSeconds, megabytes / curlSeconds);
    std::printf("  ratio (ours / curl)   %8.2f\n", ourSeconds / curlSeconds);
    std::printf("  peak memory growth    %8ld KiB during our fetches\n", residentGrowth);
    return 0;
}
