// Unpacking a large ustar archive fed in 64 KiB pieces (as a map download delivers it) against
// GNU tar extracting the same file; the trees must be equal. Prints both times, their ratio and
// the peak memory of this process before and after our extraction (it must stay flat).
//
//   tar_extract_bench [GiB = 2] [runs = 3]
#include <Wholechart/TarExtractor.h>

#include "BenchTiming.h"
#include "Files.h"
#include "TarArchives.h"
#include "TempDir.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t kPiece = 64 * 1024;

long PeakKiB()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void ExtractInPieces(const std::string& archive, const std::string& destination)
{
    const int in = ::open(archive.c_str(), O_RDONLY | O_CLOEXEC);
    BenchTiming::check(in >= 0, "open the archive");
    std::vector<char> piece(kPiece);
    tar::Extractor extractor(destination);
    for (;;) {
        const ssize_t n = ::read(in, piece.data(), piece.size());
        BenchTiming::check(n >= 0, "read the archive");
        if (n == 0)
            break;
        extractor.Extract(piece.data(), n);
    }
    ::close(in);
    extractor.Finish();
}

} // namespace

int main(int argc, char** argv)
{
    const double gib = argc > 1 ? std::atof(argv[1]) : 2.0;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    TestSupport::TempDir work;
    std::printf("making a %.2f GiB tree and its ustar archive ...\n", gib);
    TestSupport::TarArchives::MakeMapTree(work.file("tree"), static_cast<std::uint64_t>(gib * (1u << 30)));
    TestSupport::TarArchives::GnuTar(work.file("tree"), work.file("map.tar"));
    std::filesystem::remove_all(work.file("tree"));
    const auto archiveBytes = std::filesystem::file_size(work.file("map.tar"));

    const auto clean = [&] {
        std::filesystem::remove_all(work.file("ours"));
        std::filesystem::remove_all(work.file("tar"));
        std::filesystem::create_directories(work.file("tar"));
        TestSupport::run("sync");
    };
    const long peakBefore = PeakKiB();
    const double ours = BenchTiming::bestSeconds(
        runs, clean, [&] { ExtractInPieces(work.file("map.tar"), work.file("ours")); });
    const long peakAfter = PeakKiB();
    const double tar = BenchTiming::bestSeconds(runs, clean, [&] {
        BenchTiming::check(TestSupport::run("tar -xf " + TestSupport::shellQuote(work.file("map.tar")) +
                                            " -C " + TestSupport::shellQuote(work.file("tar"))) == 0,
                           "tar -xf");
    });
    ExtractInPieces(work.file("map.tar"), work.file("ours"));
    BenchTiming::check(TestSupport::TarArchives::SameTree(work.file("ours"), work.file("tar")),
                       "the extracted trees are equal");

    std::printf("archive:              %.2f GiB\n", archiveBytes / double(1u << 30));
    std::printf("tar::Extractor (64 KiB pieces): %.3f s\n", ours);
    std::printf("tar -xf:                        %.3f s\n", tar);
    std::printf("ratio:                          %.2f\n", ours / tar);
    std::printf("peak memory before/after ours:  %ld KiB / %ld KiB\n", peakBefore, peakAfter);
    return 0;
}
