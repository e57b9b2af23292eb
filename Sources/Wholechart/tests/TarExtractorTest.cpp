#include <Wholechart/TarExtractor.h>

#include "FileSizeLimit.h"
#include "Files.h"
#include "TarArchives.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
#include <stdexcept>
#include <sys/resource.h>

using TestSupport::readFile;
using TestSupport::TarArchives;
using TestSupport::TempDir;
using WholechartTests::FileSizeLimit;

namespace {

// How an archive is cut into pieces: the size of the next piece, given its index.
using Cutting = std::function<std::size_t(std::size_t index)>;

void Feed(tar::Extractor& extractor, const std::string& archive, const Cutting& cut)
{
    std::size_t at = 0;
    for (std::size_t index = 0; at < archive.size(); ++index) {
        const std::size_t piece = std::min(std::max<std::size_t>(cut(index), 1), archive.size() - at);
        extractor.Extract(archive.data() + at, static_cast<std::int64_t>(piece));
        at += piece;
    }
}

void Extract(const std::string& archive, const std::string& destination, const Cutting& cut)
{
    tar::Extractor extractor(destination);
    Feed(extractor, archive, cut);
    extractor.Finish();
}

Cutting Whole()
{
    return [](std::size_t) { return std::numeric_limits<std::size_t>::max(); };
}

Cutting Fixed(std::size_t size)
{
    return [size](std::size_t) { return size; };
}

Cutting Random(unsigned seed, std::size_t largest)
{
    auto engine = std::make_shared<std::mt19937>(seed);
    return [engine, largest](std::size_t) {
        return std::uniform_int_distribution<std::size_t>(1, largest)(*engine);
    };
}

// Expects body to throw a std::runtime_error whose text contains part.
void ExpectError(const std::function<void()>& body, const std::string& part)
{
    try {
        body();
        ADD_FAILURE() << "no error, expected one containing: " << part;
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find(part), std::string::npos) << error.what();
    }
}

// --- real archives, every way of cutting them -------------------------------------------------

struct CuttingCase
{
    const char* label;
    friend void PrintTo(const CuttingCase& c, std::ostream* out) { *out << c.label; }
    std::function<Cutting()> make;
};

class GnuTarArchive : public testing::TestWithParam<CuttingCase>
{
protected:
    static void SetUpTestSuite()
    {
        sFolder = std::make_unique<TempDir>();
        TarArchives::MakeSampleTree(sFolder->file("tree"));
        TarArchives::GnuTar(sFolder->file("tree"), sFolder->file("sample.tar"));
        TarArchives::GnuUntar(sFolder->file("sample.tar"), sFolder->file("reference"));
        sArchive = readFile(sFolder->file("sample.tar"));
    }
    static void TearDownTestSuite() { sFolder.reset(); }

    static std::unique_ptr<TempDir> sFolder;
    static std::string sArchive;
    TempDir iOut;
};

std::unique_ptr<TempDir> GnuTarArchive::sFolder;
std::string GnuTarArchive::sArchive;

TEST_P(GnuTarArchive, GivesTheTreeThatTarGives)
{
    Extract(sArchive, iOut.file("out"), GetParam().make());
    std::string differences;
    EXPECT_TRUE(TarArchives::SameTree(sFolder->file("reference"), iOut.file("out"), &differences))
        << differences;
    // The reference really is the sample tree (so the comparison covers every case in it).
    EXPECT_TRUE(TarArchives::SameTree(sFolder->file("tree"), iOut.file("out"), &differences)) << differences;
}

INSTANTIATE_TEST_SUITE_P(
    Cuttings, GnuTarArchive,
    testing::Values(CuttingCase{"whole", [] { return Whole(); }},
                    CuttingCase{"byte_by_byte", [] { return Fixed(1); }},
                    CuttingCase{"header_split_300_212",
                                [] { return Cutting([](std::size_t i) { return i % 2 == 0 ? 300 : 212; }); }},
                    CuttingCase{"block_less_one", [] { return Fixed(511); }},
                    CuttingCase{"block_plus_one", [] { return Fixed(513); }},
                    CuttingCase{"pieces_of_64_KiB", [] { return Fixed(65536); }},
                    CuttingCase{"random_small_1", [] { return Random(1, 700); }},
                    CuttingCase{"random_small_2", [] { return Random(2, 1500); }},
                    CuttingCase{"random_large_3", [] { return Random(3, 100000); }},
                    CuttingCase{"random_large_4", [] { return Random(4, 40000); }}),
    [](const testing::TestParamInfo<CuttingCase>& info) { return std::string(info.param.label); });

TEST(TarExtractor, ReadsGnuAndOldFormatHeaders)
{
    for (const char* format : {"gnu", "v7", "posix"}) {
        TempDir folder;
        TestSupport::writeFile(folder.file("tree/dir/file.txt"), TarArchives::Content(1500, 7));
        TestSupport::writeFile(folder.file("tree/top.bin"), TarArchives::Content(512, 8));
        ASSERT_EQ(TestSupport::run(std::string("tar --format=") + format + " --sort=name -C " +
                                   TestSupport::shellQuote(folder.file("tree")) + " -cf " +
                                   TestSupport::shellQuote(folder.file("a.tar")) + " dir top.bin"),
                  0);
        if (std::string(format) == "posix") {
            // pax headers are not understood, so they are refused rather than written as files
            ExpectError([&] { Extract(readFile(folder.file("a.tar")), folder.file("out"), Whole()); },
                        "unsupported entry type 'x'");
            continue;
        }
        Extract(readFile(folder.file("a.tar")), folder.file("out"), Fixed(97));
        std::string differences;
        EXPECT_TRUE(TarArchives::SameTree(folder.file("tree"), folder.file("out"), &differences))
            << format << ": " << differences;
    }
}

// --- fields and steps --------------------------------------------------------------------------

class TarExtractorSteps : public testing::Test
{
protected:
    std::string Archive(const std::string& body)
    {
        const std::string path = iDir.file("archive-" + std::to_string(iArchives++) + ".tar");
        TarArchives::PythonTar(path, body);
        return readFile(path);
    }

    TempDir iDir;
    int iArchives = 0;
};

TEST_F(TarExtractorSteps, SizeFieldOctalWithNulAndBlankField)
{
    // 0000644 followed by a NUL is 420 bytes; a field of blanks is 0.
    const std::string archive = Archive("h = bytearray(header('octal.bin', 0))\n"
                                        "h[124:136] = b'0000644\\0    '\n"
                                        "b = bytearray(header('blank.bin', 0))\n"
                                        "b[124:136] = b' ' * 12\n"
                                        "out.write(rechecksum(bytes(h)) + data(bytes(range(256)) + "
                                        "bytes(164)) + rechecksum(bytes(b)) + end())\n");
    for (const auto& cut : {Whole(), Fixed(1)}) {
        TempDir out;
        Extract(archive, out.file("x"), cut);
        EXPECT_EQ(readFile(out.file("x/octal.bin")).size(), 420u);
        EXPECT_EQ(readFile(out.file("x/blank.bin")).size(), 0u);
    }
}

TEST_F(TarExtractorSteps, Base256SizeIsHonoured)
{
    // 1000 written as a base-256 number (0x80 marker, big-endian), as GNU tar does for large files.
    const std::string content = TarArchives::Content(1000, 3);
    TestSupport::writeFile(iDir.file("archive-0.tar.content"), content);
    const std::string archive =
        Archive("h = bytearray(header('binary.bin', 0))\n"
                "h[124:136] = bytes([0x80] + [0] * 9 + [0x03, 0xE8])\n"
                "out.write(rechecksum(bytes(h)))\n"
                "out.write(data(open(sys.argv[1] + '.content', 'rb').read()) + end())\n");
    TempDir out;
    Extract(archive, out.file("x"), Fixed(100));
    EXPECT_TRUE(readFile(out.file("x/binary.bin")) == content);
}

TEST_F(TarExtractorSteps, PaddingFollowsEachFileToTheNextBlock)
{
    // 1000 bytes are followed by 24 bytes of padding, 1024 bytes by none.
    const std::string archive = Archive("out.write(header('a', 1000) + data(b'a' * 1000))\n"
                                        "out.write(header('b', 1024) + data(b'b' * 1024))\n"
                                        "out.write(header('c', 1) + data(b'c') + end())\n");
    ASSERT_EQ(archive.size(), 512u + 1024 + 512 + 1024 + 512 + 512 + 1024);
    TempDir out;
    Extract(archive, out.file("x"), Fixed(7));
    EXPECT_EQ(readFile(out.file("x/a")), std::string(1000, 'a'));
    EXPECT_EQ(readFile(out.file("x/b")), std::string(1024, 'b'));
    EXPECT_EQ(readFile(out.file("x/c")), "c");
}

TEST_F(TarExtractorSteps, FileWithoutItsFolderEntryCannotBeOpened)
{
    const std::string archive = Archive("out.write(header('a/b.txt', 3) + data(b'abc') + end())\n");
    TempDir out;
    ExpectError([&] { Extract(archive, out.file("x"), Whole()); }, "failed to open file: a/b.txt");
}

TEST_F(TarExtractorSteps, FolderEntriesThatExistAlreadyFail)
{
    const std::string dot = Archive("out.write(header('./', 0, tarfile.DIRTYPE) + end())\n");
    TempDir out;
    ExpectError([&] { Extract(dot, out.file("x"), Whole()); },
                "failed to create directory: " + out.file("x"));
    const std::string twice = Archive("out.write(header('d/', 0, tarfile.DIRTYPE) * 2 + end())\n");
    ExpectError([&] { Extract(twice, out.file("y"), Whole()); },
                "failed to create directory: " + out.file("y/d"));
}

TEST_F(TarExtractorSteps, ZeroBlocksEndTheArchiveAndAFurtherArchiveMayFollow)
{
    const std::string archive = Archive("out.write(header('first', 2) + data(b'11') + end() + end())\n"
                                        "out.write(header('second', 2) + data(b'22') + end())\n");
    for (const auto& cut : {Whole(), Fixed(1), Fixed(512), Fixed(1536)}) {
        TempDir out;
        tar::Extractor extractor(out.file("x"));
        Feed(extractor, archive, cut);
        EXPECT_TRUE(extractor.EndOfArchive());
        EXPECT_NO_THROW(extractor.Finish());
        EXPECT_EQ(readFile(out.file("x/first")), "11");
        EXPECT_EQ(readFile(out.file("x/second")), "22");
        EXPECT_EQ(extractor.Consumed(), static_cast<std::int64_t>(archive.size()));
    }
}

TEST_F(TarExtractorSteps, ANameThatIsEmptyIsNotTheEndUnlessTheWholeBlockIsZero)
{
    // A block with an empty name but other fields set is a broken header, not the end.
    const std::string archive = Archive("h = bytearray(header('x', 5))\n"
                                        "h[0:1] = b'\\0'\n"
                                        "out.write(rechecksum(bytes(h)) + data(b'hello') + end())\n");
    TempDir out;
    ExpectError([&] { Extract(archive, out.file("x"), Fixed(3)); }, "entry without a name");
}

TEST_F(TarExtractorSteps, FinishReportsAnArchiveThatEndsTooSoon)
{
    const std::string archive = Archive("out.write(header('a', 1000) + data(b'a' * 1000) + end())\n");
    struct Case
    {
        std::size_t length;
        const char* error;
    };
    for (const Case& c : {Case{300, "ends inside a header block"}, Case{512 + 999, "ends inside entry: a"},
                          Case{512 + 1000, "ends inside the padding of entry: a"},
                          Case{1536, "without its end-of-archive block"}}) {
        TempDir out;
        tar::Extractor extractor(out.file("x"));
        extractor.Extract(archive.data(), static_cast<std::int64_t>(c.length));
        EXPECT_FALSE(extractor.EndOfArchive());
        ExpectError([&] { extractor.Finish(); }, c.error);
    }
}

TEST(TarExtractor, RefusesADestinationThatExistsAndBadInput)
{
    TempDir out;
    ExpectError([&] { tar::Extractor extractor(out.path()); }, "failed to create directory: " + out.path());
    tar::Extractor extractor(out.file("new/deeper"));
    EXPECT_TRUE(std::filesystem::is_directory(out.file("new/deeper")));
    ExpectError([&] { extractor.Extract(nullptr, 5); }, "invalid input params, data: null, length: 5");
    const char byte = 0;
    ExpectError([&] { extractor.Extract(&byte, 0); }, ", length: 0");
    ExpectError([&] { extractor.Extract(&byte, -1); }, ", length: -1");
}

TEST_F(TarExtractorSteps, AFailedWriteIsAnError)
{
    // A file size limit stands in for a full stick: the write fails with the system's error.
    const std::string archive =
        Archive("out.write(header('big.bin', 300000) + data(b'x' * 300000) + end())\n");
    TempDir out;
    const FileSizeLimit limit(100000);
    rlimit limited{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limited), 0);
    ASSERT_EQ(limited.rlim_cur, 100000u);
    ExpectError([&] { Extract(archive, out.file("x"), Fixed(65536)); }, "failed to write file: big.bin");
}

} // namespace
