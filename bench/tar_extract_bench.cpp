// Unpacking a large ustar archive fed in 64 KiB pieces (as a map download delivers it) against
// GNU tar extracting the same file with 64 KiB records (`tar -b 128 -xf`, the strongest ordinary
// use; by default tar reads 10 KiB records). Our extractor writes every file back to the disk as it
// writes it, so the headline compares it with tar followed by `sync -f` of its folder's file
// system (the same one); tar without the sync, and `tar -xf` without it, are printed beside. The
// trees must be equal. Prints the times, the ratios and the peak memory of this process before
// and after our extraction (it must stay flat).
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
    return BenchTiming::run([&] {
        const double gib = argc > 1 ? std::atof(argv[1]) : 2.0;
        const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
        TestSupport::TempDir work;
        std::printf("making a %.2f GiB tree and its ustar archive ...\n", gib);
        const std::uint64_t archiveBytes = TestSupport::TarArchives::MakeMapArchive(
            work.file("map.tar"), static_cast<std::uint64_t>(gib * (1u << 30)));

        const auto clean = [&] {
            std::filesystem::remove_all(work.file("ours"));
            std::filesystem::remove_all(work.file("tar"));
            std::filesystem::create_directories(work.file("tar"));
            TestSupport::run("sync");
        };
        // tar, then (when flushed) sync -f of the file system that holds its tree.
        const auto tar = [&](const std::string& command, bool flushed) {
            const std::string folder = TestSupport::shellQuote(work.file("tar"));
            const std::string line = command + " " + TestSupport::shellQuote(work.file("map.tar")) + " -C " +
                                     folder + (flushed ? " && sync -f " + folder : "");
            return BenchTiming::bestSeconds(
                runs, clean, [&] { BenchTiming::check(TestSupport::run(line) == 0, line.c_str()); });
        };
        const long peakBefore = PeakKiB();
        const double ours = BenchTiming::bestSeconds(
            runs, clean, [&] { ExtractInPieces(work.file("map.tar"), work.file("ours")); });
        const long peakAfter = PeakKiB();
        const double weak = tar("tar -xf", false);
        const double strongUnsynced = tar("tar -b 128 -xf", false);
        const double strong = tar("tar -b 128 -xf", true);
        ExtractInPieces(work.file("map.tar"), work.file("ours"));
        BenchTiming::check(TestSupport::TarArchives::SameTree(work.file("ours"), work.file("tar")),
                           "the extracted trees are equal");

        std::printf("archive:                                      %.2f GiB, best of %d\n",
                    archiveBytes / double(1u << 30), runs);
        std::printf("tar::Extractor (64 KiB pieces, written back): %.3f s\n", ours);
        std::printf("tar -b 128 -xf && sync -f (64 KiB records):   %.3f s\n", strong);
        std::printf("tar -b 128 -xf, not synced:                   %.3f s\n", strongUnsynced);
        std::printf("tar -xf (10 KiB records), not synced:         %.3f s\n", weak);
        std::printf("ratio ours / tar -b 128 -xf && sync -f:       %.2f\n", ours / strong);
        std::printf("ratio ours / tar -b 128 -xf, not synced:      %.2f\n", ours / strongUnsynced);
        std::printf("ratio ours / tar -xf, not synced:             %.2f\n", ours / weak);
        std::printf("peak memory before/after ours:                %ld KiB / %ld KiB\n", peakBefore,
                    peakAfter);
    });
}
