/*
 * Checks the text cache in which CleaningCacheFileManager records fetched products and update
 * regions, one colon-separated line per entry. The file tests each work in a temporary folder of
 * their own, call the one shared manager with that folder's path, and then compare either the raw
 * file text or the strings that Entries() makes of a selection read back. Because the manager gets
 * the folder with each call, tests stay apart although the instance is shared. Besides the line
 * format they pin down the failure rule: when reading or writing fails, the call returns false and
 * the old file stays as it was. The last test covers the helpers that read one field and write one
 * line.
 */
#include "ChildProcess.h"
#include "FaultyFileOps.h"
#include "RecordingLogger.h"

#include "files/CleaningCacheFileManager.h"

#include "Files.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

using namespace NChartfix;
using ChartfixTest::ScopedRecordingLogger;
using Veltor::Nds::Update::Product;
using Veltor::Nds::Update::UpdateRegion;

namespace {

CleaningCacheFileManager& Cache()
{
    return CleaningCacheFileManager::Instance();
}

// "P from to supplier baseline product" and "R ... region" lines, in selection order.
std::vector<std::string> Entries(const TCachedSelection& aSelection)
{
    // Products come out before regions because the selection holds them in two separate lists, so
    // the order of a P line relative to an R line in the file cannot be seen here; tests that care
    // about it compare the raw text.
    std::vector<std::string> entries;
    const auto product = [](const Product& p) {
        return std::to_string(p.getSupplierId()) + " " + std::to_string(p.getBaselineMapId()) + " " +
               std::to_string(p.getProductId());
    };
    for (const auto& p : aSelection.products)
        entries.push_back("P " + std::to_string(p.fromVersionId) + " " + std::to_string(p.toVersionId) + " " +
                          product(p.product));
    for (const auto& r : aSelection.updateRegions)
        entries.push_back("R " + std::to_string(r.fromVersionId) + " " + std::to_string(r.toVersionId) + " " +
                          product(r.updateRegion.getProduct()) + " " +
                          std::to_string(r.updateRegion.getId()));
    return entries;
}

// Declares the folder a test works in. path() adds the slash because the manager puts its file
// name directly behind the path it is given, as FolderWithoutSeparator shows.
struct CacheFolder
{
    TestSupport::TempDir folder;
    std::string path() const { return folder.path() + "/"; }
    std::string file() const { return folder.file("fetched_cache.txt"); }
};

} // namespace

TEST(FetchedCache, MissingOrEmptyFile)
{
    CacheFolder cache;
    ScopedRecordingLogger logger;
    // A missing file is a normal state: the selection is empty and the failed open is logged at
    // information level. A file of zero bytes gives the same empty selection.
    EXPECT_TRUE(Entries(Cache().ReadTheCachedSelection(cache.path())).empty());
    EXPECT_TRUE(logger->Contains(
        "I CleaningCacheFileManager::NChartfix::CleaningCacheFileManager::ReadTheCachedSelection"));
    EXPECT_TRUE(logger->Contains("I Could not open file " + cache.file()));
    TestSupport::writeFile(cache.file(), "");
    EXPECT_TRUE(Entries(Cache().ReadTheCachedSelection(cache.path())).empty());
}

TEST(FetchedCache, LinesAsTheFetchJobAddsThem)
{
    CacheFolder cache;
    // Only the first three numbers reach the file. The name and the two numbers after it leave no
    // trace in the "P:10:11:1:2:3:" line, so an entry read back cannot restore them.
    const Product product(1, 2, 3, "EUROPE", 1, 7);
    EXPECT_TRUE(Cache().SaveDownloadedPackageToCache(
        cache.path(), TDownloadedUpdateRegion(10, 11, UpdateRegion(product, 7))));
    EXPECT_TRUE(Cache().SaveDownloadedPackageToCache(cache.path(), TDownloadedProduct(10, 11, product)));
    // Appending does not filter: the entry from version -1 is written like the others, and it is
    // the reader that drops it.
    EXPECT_TRUE(
        Cache().SaveDownloadedPackageToCache(cache.path(), TDownloadedProduct(-1, 0, Product(-2, 2, 3))));
    EXPECT_EQ(TestSupport::readFile(cache.file()), "R:10:11:1:2:3:7:\nP:10:11:1:2:3:\nP:-1:0:-2:2:3:\n");

    // Read back: an entry from version -1 is dropped; products come first.
    EXPECT_EQ(Entries(Cache().ReadTheCachedSelection(cache.path())),
              (std::vector<std::string>{"P 10 11 1 2 3", "R 10 11 1 2 3 7"}));
}

TEST(FetchedCache, GoodAndBadLines)
{
    // One line under test. An entry can be dropped silently: a "bad line" message is expected only
    // where the line does not start with P or R, not where a known kind has broken fields.
    struct Case
    {
        const char* line;
        const char* entry; // nullptr: dropped
        bool badLine;
    };
    // A number counts only with its closing colon, so "P:1:2:3:4:5" is dropped, while text behind
    // the last needed colon is ignored, which lets a line ending in "\r" through. The from version
    // -1 is refused but -3 is not. "1x" fails although it starts with a digit, and 99999999999
    // does not fit a 32-bit int.
    const Case cases[] = {
        {"P:1:2:3:4:5:", "P 1 2 3 4 5", false},
        {"R:1:2:3:4:5:6:", "R 1 2 3 4 5 6", false},
        {"P:1:2:3:4:5:and more", "P 1 2 3 4 5", false},
        {"R:1:2:3:4:5:6:\r", "R 1 2 3 4 5 6", false},
        {"P:-3:-4:3:4:5:", "P -3 -4 3 4 5", false},
        {"P:1:2:3:4:5", nullptr, false},
        {"P:1:2:", nullptr, false},
        {"P", nullptr, false},
        {"R:1:2:3:4:5:", nullptr, false},
        {"P:-1:2:3:4:5:", nullptr, false},
        {"P:one:2:3:4:5:", nullptr, false},
        {"P:1x:2:3:4:5:", nullptr, false},
        {"P:99999999999:2:3:4:5:", nullptr, false},
        {"X:1:2:", nullptr, true},
        {"", nullptr, true},
        {" P:1:2:3:4:5:", nullptr, true},
        {"p:1:2:3:4:5:", nullptr, true},
    };
    for (const Case& c : cases) {
        CacheFolder cache;
        ScopedRecordingLogger logger;
        // The line between two good ones: the others are still read.
        TestSupport::writeFile(cache.file(), std::string("P:7:8:1:2:3:\n") + c.line + "\nR:7:8:1:2:3:4:");
        std::vector<std::string> expected = {"P 7 8 1 2 3"};
        if (c.entry)
            expected.push_back(c.entry);
        expected.push_back("R 7 8 1 2 3 4");
        std::vector<std::string> entries = Entries(Cache().ReadTheCachedSelection(cache.path()));
        // Sorting both sides limits this check to which entries survive, not their order.
        std::sort(entries.begin(), entries.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(entries, expected) << "line '" << c.line << "'";
        // The message has to quote the line itself. For the empty line the search text is just
        // "bad line: ".
        EXPECT_EQ(logger->Contains("bad line: " + std::string(c.line)), c.badLine) << logger->Dump();
    }
}

TEST(FetchedCache, SavingWritesProductsFirst)
{
    CacheFolder cache;
    TCachedSelection selection;
    // The region is added first, yet the product line must come first in the file: the order
    // depends on the kind, not on the order of adding.
    selection.updateRegions.emplace_back(1, 2, UpdateRegion(Product(3, 4, 5), 6));
    selection.products.emplace_back(1, 2, Product(3, 4, 5));
    ASSERT_TRUE(Cache().SaveTheSelection(cache.path(), selection));
    EXPECT_EQ(TestSupport::readFile(cache.file()), "P:1:2:3:4:5:\nR:1:2:3:4:5:6:\n");
}

TEST(FetchedCache, RemovingMatchesOneKindAndEveryCopy)
{
    CacheFolder cache;
    // The product line has the same five leading numbers as the region to be removed, so it
    // survives only if the kind is compared too. Both copies of region 6 go and region 7 stays.
    // The rewrite also loses the unparsable "X:bad:" line and moves the product to the front.
    TestSupport::writeFile(cache.file(),
                           "R:1:2:3:4:5:6:\nP:1:2:3:4:5:\nR:1:2:3:4:5:6:\nR:1:2:3:4:5:7:\nX:bad:\n");
    EXPECT_TRUE(Cache().RemoveDownloadedPackageFromCache(
        cache.path(), TDownloadedUpdateRegion(1, 2, UpdateRegion(Product(3, 4, 5), 6))));
    EXPECT_EQ(TestSupport::readFile(cache.file()), "P:1:2:3:4:5:\nR:1:2:3:4:5:7:\n");
    // To version 9 instead of 2 is enough to make no match, and removing something that is not
    // there still counts as success.
    EXPECT_TRUE(
        Cache().RemoveDownloadedPackageFromCache(cache.path(), TDownloadedProduct(1, 9, Product(3, 4, 5))));
    EXPECT_EQ(TestSupport::readFile(cache.file()), "P:1:2:3:4:5:\nR:1:2:3:4:5:7:\n")
        << "rewritten, nothing matched";
    EXPECT_TRUE(
        Cache().RemoveDownloadedPackageFromCache(cache.path(), TDownloadedProduct(1, 2, Product(3, 4, 5))));
    EXPECT_EQ(TestSupport::readFile(cache.file()), "R:1:2:3:4:5:7:\n");
}

TEST(FetchedCache, FolderWithoutSeparator)
{
    CacheFolder cache;
    // Path and file name are joined as they stand, so "info" ends up as the file
    // "infofetched_cache.txt" beside the folder rather than inside it.
    EXPECT_TRUE(Cache().SaveDownloadedPackageToCache(cache.folder.file("info"),
                                                     TDownloadedProduct(1, 2, Product(3, 4, 5))));
    EXPECT_EQ(TestSupport::readFile(cache.folder.file("infofetched_cache.txt")), "P:1:2:3:4:5:\n");
}

TEST(FetchedCache, AppendKeepsAFileWithoutFinalLineEnd)
{
    CacheFolder cache;
    // Without a line end put in first, the new entry would run on behind "4:5:" and be ignored on
    // reading as trailing text.
    TestSupport::writeFile(cache.file(), "P:1:2:3:4:5:");
    EXPECT_TRUE(
        Cache().SaveDownloadedPackageToCache(cache.path(), TDownloadedProduct(6, 7, Product(3, 4, 5))));
    EXPECT_EQ(TestSupport::readFile(cache.file()), "P:1:2:3:4:5:\nP:6:7:3:4:5:\n");
}

// A fetch retried after a kill records itself again: the line is there once.
TEST(FetchedCache, AnAppendNeverRepeatsALine)
{
    CacheFolder cache;
    TestSupport::writeFile(cache.file(), "R:1:2:3:4:5:6:\nP:1:2:3:4:5:");
    const TDownloadedUpdateRegion region(1, 2, UpdateRegion(Product(3, 4, 5), 6));
    const TDownloadedProduct product(1, 2, Product(3, 4, 5));
    // Saving a known entry reports success and leaves the file byte for byte alone. The product is
    // recognised even though its line has no line end, and none is added.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_TRUE(Cache().SaveDownloadedPackageToCache(cache.path(), region));
        EXPECT_TRUE(Cache().SaveDownloadedPackageToCache(cache.path(), product));
    }
    EXPECT_EQ(TestSupport::readFile(cache.file()), "R:1:2:3:4:5:6:\nP:1:2:3:4:5:");
    // Only the to version differs, 3 instead of 2, which makes this a new entry; the missing line
    // end is now supplied before it.
    EXPECT_TRUE(
        Cache().SaveDownloadedPackageToCache(cache.path(), TDownloadedProduct(1, 3, Product(3, 4, 5))));
    EXPECT_EQ(TestSupport::readFile(cache.file()), "R:1:2:3:4:5:6:\nP:1:2:3:4:5:\nP:1:3:3:4:5:\n");
}

// Only a file that does not exist is empty: one that exists but cannot be read (a damaged or pulled
// stick) is neither taken for empty nor replaced.
TEST(FetchedCache, AFileThatCannotBeReadIsNeverRewritten)
{
    using ChartfixTest::FaultyFileOps;
    CacheFolder cache;
    const std::string old = "R:1:2:3:4:5:6:\nP:1:2:3:4:5:\n";
    TestSupport::writeFile(cache.file(), old);
    for (const auto step : {FaultyFileOps::EOpenForReading, FaultyFileOps::ERead}) {
        SCOPED_TRACE(FaultyFileOps::Name(step));
        // Declared inside the loop so that each pass has just one fault and the checks after the
        // loop run without any.
        FaultyFileOps pulled(step, EIO, "fetched_cache.txt");
        // Starts as EOk so that the check below proves the read has set it. The selection is empty
        // for a missing file as well, so only this result tells the two apart.
        auto read = NFiles::EReadResult::EOk;
        EXPECT_TRUE(Entries(Cache().ReadTheCachedSelection(cache.path(), read)).empty());
        EXPECT_TRUE(NFiles::IsUnreadable(read));
        EXPECT_FALSE(
            Cache().SaveDownloadedPackageToCache(cache.path(), TDownloadedProduct(7, 8, Product(3, 4, 5))));
        EXPECT_FALSE(Cache().RemoveDownloadedPackageFromCache(cache.path(),
                                                              TDownloadedProduct(1, 2, Product(3, 4, 5))));
    }
    EXPECT_EQ(TestSupport::readFile(cache.file()), old);
    auto read = NFiles::EReadResult::EOk;
    Cache().ReadTheCachedSelection(cache.folder.file("missing/"), read);
    EXPECT_EQ(read, NFiles::EReadResult::EMissing);
}

// A full or pulled stick, or a file too large to read, keeps the file as it was.
TEST(FetchedCache, FailedWritesKeepTheOldFile)
{
    CacheFolder cache;
    std::string old;
    // The lines add up to 16890 bytes (14 fixed characters each plus 2890 digits), well over the
    // 4096 byte limit below, so a complete rewrite cannot fit.
    for (int i = 0; i < 1000; ++i)
        old += "R:1:2:3:4:5:" + std::to_string(i) + ":\n";
    TestSupport::writeFile(cache.file(), old);
    const TDownloadedProduct entry(1, 2, Product(3, 4, 5));

    // The helper hands back the callback's bool as text, hence the comparison with "false".
    EXPECT_EQ("false", ChartfixTest::RunWithFileSizeLimit(
                           4096, [&] { return Cache().SaveDownloadedPackageToCache(cache.path(), entry); }));
    EXPECT_EQ("false", ChartfixTest::RunWithFileSizeLimit(4096, [&] {
                  return Cache().SaveTheSelection(cache.path(), Cache().ReadTheCachedSelection(cache.path()));
              }));
    {
        // Here the sync to disk fails rather than the write, and that must count as a failed save
        // too. Region 1 is in the file, so the removal has a real change to write.
        ChartfixTest::FaultyFileOps pulled(ChartfixTest::FaultyFileOps::EFsync, EIO);
        EXPECT_FALSE(Cache().SaveDownloadedPackageToCache(cache.path(), entry));
        EXPECT_FALSE(Cache().RemoveDownloadedPackageFromCache(
            cache.path(), TDownloadedUpdateRegion(1, 2, UpdateRegion(Product(3, 4, 5), 1))));
    }
    EXPECT_EQ(TestSupport::readFile(cache.file()), old);

    // One byte more than 16 MiB. Both calls must refuse the file instead of going on with a part
    // of it, which would cut it down.
    const std::string huge(16 * 1024 * 1024 + 1, '\n');
    TestSupport::writeFile(cache.file(), huge);
    EXPECT_FALSE(Cache().SaveDownloadedPackageToCache(cache.path(), entry));
    EXPECT_FALSE(Cache().RemoveDownloadedPackageFromCache(cache.path(), entry));
    EXPECT_EQ(TestSupport::readFile(cache.file()).size(), huge.size());
}

// Appends from several threads: none is lost.
TEST(FetchedCache, ConcurrentAppends)
{
    CacheFolder cache;
    std::vector<std::thread> threads;
    // Four threads with 25 entries each make 100. All have different version pairs, since a
    // repeated line would not be appended and the count would fall short.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&cache, t] {
            for (int i = 0; i < 25; ++i)
                EXPECT_TRUE(Cache().SaveDownloadedPackageToCache(cache.path(),
                                                                 TDownloadedProduct(t, i, Product(1, 2, 3))));
        });
    }
    // The threads use the folder by reference, so they must end before it goes away, and before
    // the file is counted.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(Cache().ReadTheCachedSelection(cache.path()).products.size(), 100u);
}

TEST(FetchedCache, FieldReader)
{
    std::string remainder = "12:-3:x";
    // GetNext cuts the number and its colon off the string it is given: "12:-3:x" becomes "-3:x",
    // then "x". Reading on from there throws, as does an empty string, and a caller has to catch
    // that to skip the line.
    EXPECT_EQ(GetNext(remainder), 12);
    EXPECT_EQ(GetNext(remainder), -3);
    EXPECT_EQ(remainder, "x");
    EXPECT_THROW(GetNext(remainder), std::invalid_argument);
    std::string empty;
    EXPECT_THROW(GetNext(empty), std::invalid_argument);
    std::ostringstream line;
    // Writing does no range check: negative versions and ids go out unchanged, in the order from,
    // to, supplier, baseline, product, region.
    WriteDownloadedPackageToStream(line, TDownloadedUpdateRegion(0, -1, UpdateRegion(Product(1, 2, 3), -4)));
    EXPECT_EQ(line.str(), "R:0:-1:1:2:3:-4:\n");
}
