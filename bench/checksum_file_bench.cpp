// Writing CHECKSUMS.MD5 for a stick's update folder (one 1 GiB file, 200 medium and 5,000 small
// files) against md5sum over the same tree, warm cache: run in parallel by
// `find … -print0 | xargs -0 -P <cores> -n 64 md5sum` (the strongest ordinary use, one md5sum per
// core; we hash on up to 4 threads) and as one `find … -print0 | xargs -0 md5sum`. Prints
// the times and the ratios, and our time with one hashing thread; md5sum must accept our file,
// and it must list exactly the files find lists.
//
//   checksum_file_bench [MiB of the large file = 1024] [runs = 3]
#include <Lodestar/ChecksumChecker.h>

#include "checksums/ChecksumLines.h"
#include "checksums/ParallelDigests.h"
#include "checksums/UpdateFolderFiles.h"

#include "BenchTiming.h"
#include "Files.h"
#include "TempDir.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// With the default large file the tree holds 1024 + 200 × 4 + 5000 × 4 / 1024 = about 1843.5 MiB.
// main computes its MiB/s from these same constants, so a change here carries through to the
// printed figures.
constexpr int kMediumFiles = 200;
constexpr std::uint64_t kMediumSize = 4u << 20;
constexpr int kSmallFiles = 5000;
constexpr std::uint64_t kSmallSize = 4096;

// Incompressible bytes, made quickly.
void WriteRandomFile(const std::string& path, std::uint64_t size, std::uint64_t seed)
{
    // The files of one folder each come through here; create_directories accepts a folder that
    // already exists.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    TestSupport::writePseudoRandomFile(path, size, seed);
}

// The last argument of each call is the seed: 1 for the large file, 100 to 299 for the medium ones
// and 10000 to 14999 for the small ones. Keep the ranges apart when changing the counts, so that
// no two files share a seed.
void MakeTree(const std::string& update, std::uint64_t largeSize)
{
    WriteRandomFile(update + "/packages/nds_update_packages/00000001/00000002/00000003/LARGE.NDS", largeSize,
                    1);
    // Twenty folders of ten files each: i = 37 becomes R17/BB37.NDS.
    for (int i = 0; i < kMediumFiles; ++i)
        WriteRandomFile(update + "/packages/nds_update_packages/R" + std::to_string(i % 20) + "/BB" +
                            std::to_string(i) + ".NDS",
                        kMediumSize, 100 + i);
    for (int i = 0; i < kSmallFiles; ++i)
        WriteRandomFile(update + "/meta_data/nds_meta_data/T" + std::to_string(i % 50) + "/S" +
                            std::to_string(i) + ".NDS",
                        kSmallSize, 10000 + i);
}

// The same file with one hashing thread, through the library's inner parts.
void WriteWithOneThread(const std::string& update, const std::string& output)
{
    // The order of this list ties the steps together: paths is filled in the same order, and the
    // loop below pairs digest i with files[i]. Sorting or filtering just one of them would put
    // digests beside the wrong names.
    const auto files = LodestarChecksums::ListUpdateFolderFiles(QString::fromStdString(update));
    std::vector<QString> paths;
    for (const auto& file : files)
        paths.push_back(file.path);
    const auto digests = LodestarChecksums::ParallelDigests::Compute(paths, {}, 1);
    // Checked before the digests are indexed, so a failed hash ends up in no line of the output.
    BenchTiming::check(digests.ok, "hash with one thread");
    QByteArray content;
    for (std::size_t i = 0; i < files.size(); ++i)
        content += LodestarChecksums::FormatLine(digests.digests[i], files[i].relativePath);
    TestSupport::writeFile(output, content.toStdString());
}

} // namespace

int main(int argc, char** argv)
{
    return BenchTiming::run([&] {
        QCoreApplication application(argc, argv);
        const std::uint64_t largeMiB = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1024;
        const int runs = argc > 2 ? std::atoi(argv[2]) : 3;

        TestSupport::TempDir stick;
        const std::string update = stick.file("VeltorNDSUpdate");
        // The shift turns MiB into bytes: 1024 << 20 is 1 GiB.
        MakeTree(update, largeMiB << 20);
        const std::string quoted = TestSupport::shellQuote(update);
        // The cd makes find print names relative to the update folder. The output lies beside that
        // folder, not in it: the shell creates it before md5sum has run, so find could otherwise
        // list it. xargs is the last command of the pipe, so its status is the one checked, and it
        // is nonzero when an md5sum fails.
        const auto md5sum = [&](const std::string& xargs, const std::string& output) {
            return "cd " + quoted + " && find . -type f ! -name CHECKSUMS.MD5 -print0 | " + xargs +
                   " md5sum > " + TestSupport::shellQuote(stick.file(output));
        };
        // Without -n, xargs puts as many names on a command line as fit, so few md5sum processes
        // do all the work one after another.
        const std::string one = md5sum("xargs -0", "one.md5");
        // The 5,201 files make 82 batches of at most 64. Without -n 64 one process could be handed
        // most of the names, and -P would have little to spread.
        const std::string parallel =
            md5sum("xargs -0 -P " + std::to_string(QThread::idealThreadCount()) + " -n 64", "parallel.md5");
        // Warm the cache.
        BenchTiming::check(TestSupport::run(one) == 0, "md5sum over the tree");

        // The checker gets the stick's root, while the commands below work in the update folder
        // under it.
        ChecksumChecker checker(QString::fromStdString(stick.path()));
        const double ours = BenchTiming::bestSeconds(
            runs, [&] { BenchTiming::check(checker.CreateChecksumsFile(), "write CHECKSUMS.MD5"); });
        // Listing, hashing, formatting and writing are all inside the timed part, as they are for
        // the pipelines.
        const double oneThread =
            BenchTiming::bestSeconds(runs, [&] { WriteWithOneThread(update, stick.file("one-thread.md5")); });
        // Each run overwrites the same output, so the results of the last runs remain for the
        // comparison below.
        const auto tool = [&](const std::string& command) {
            return BenchTiming::bestSeconds(
                runs, [&] { BenchTiming::check(TestSupport::run(command) == 0, "md5sum over the tree"); });
        };
        const double theirsParallel = tool(parallel);
        const double theirsOne = tool(one);

        // --strict makes a badly formed line count as a failure as well; --quiet leaves out the OK
        // line of each file.
        BenchTiming::check(
            TestSupport::run("cd " + quoted + " && md5sum -c --strict --quiet CHECKSUMS.MD5") == 0,
            "md5sum accepts CHECKSUMS.MD5");
        // sed strips the digest and the two spaces, leaving the name, which has to match find's
        // output including its leading "./". Both sides are sorted because their orders may
        // differ, and the list is written outside the tree.
        BenchTiming::check(
            TestSupport::run("cd " + quoted + " && sed 's/^[0-9a-f]*  //' CHECKSUMS.MD5 | sort > ../listed" +
                             " && find . -type f ! -name CHECKSUMS.MD5 | sort | cmp -s - ../listed") == 0,
            "CHECKSUMS.MD5 lists exactly the files of the tree");
        // Parallel processes finish in varying order, so both files are sorted by name before cmp.
        // A line that is missing, doubled or broken up makes them differ.
        BenchTiming::check(
            TestSupport::run("cd " + TestSupport::shellQuote(stick.path()) +
                             " && sort -k2 parallel.md5 > parallel.sorted && sort -k2 one.md5 > "
                             "one.sorted && cmp -s parallel.sorted one.sorted") == 0,
            "the parallel md5sum hashes every file once");

        const double total =
            double(largeMiB << 20) + kMediumFiles * double(kMediumSize) + kSmallFiles * double(kSmallSize);
        const double mib = total / (1 << 20);
        std::printf("tree: 1 file of %llu MiB, %d of %llu MiB, %d of %llu KiB (%.0f MiB), best of %d\n",
                    static_cast<unsigned long long>(largeMiB), kMediumFiles,
                    static_cast<unsigned long long>(kMediumSize >> 20), kSmallFiles,
                    static_cast<unsigned long long>(kSmallSize >> 10), mib, runs);
        std::printf("CreateChecksumsFile:               %.3f s (%.0f MiB/s)\n", ours, mib / ours);
        std::printf("  with one hashing thread:         %.3f s\n", oneThread);
        std::printf("find | xargs -P %d -n 64 md5sum:    %.3f s (%.0f MiB/s)\n", QThread::idealThreadCount(),
                    theirsParallel, mib / theirsParallel);
        std::printf("find | xargs md5sum (one md5sum):  %.3f s (%.0f MiB/s)\n", theirsOne, mib / theirsOne);
        // These are ratios of times, so a value below 1 means we were faster: 0.5 is half their
        // time.
        std::printf("ratio ours / parallel md5sum:      %.2f\n", ours / theirsParallel);
        std::printf("ratio ours / one md5sum:           %.2f (ours with one thread: %.2f)\n",
                    ours / theirsOne, oneThread / theirsOne);
    });
}
