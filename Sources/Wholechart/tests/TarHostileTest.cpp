/*
 * Feeds archives that must be refused to tar::Extractor and checks that each one fails with the
 * expected error text and leaves nothing outside the destination folder. A table row holds a
 * label, the Python statements that write one archive, and a part of the message. The
 * parameterized test builds the archive once, reads it into memory and extracts it three times,
 * cut into pieces of different sizes. The sandbox's output folder is removed before each run, so
 * what is found there afterwards belongs to that run.
 */
#include <Wholechart/TarExtractor.h>

#include "Files.h"
#include "TarArchives.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

using TestSupport::TarArchives;
using TestSupport::TempDir;

namespace {

// Must stay the same path as in the rows "absolute" and "symlink_then_write". It lies outside the
// sandbox, so EscapedEntries cannot see a file written there and the test looks for it by name.
const char* const kOutsideFile = "/tmp/geodrift-tar-escape.txt";

struct HostileCase
{
    // Becomes the last part of the test's name, so it has to be unique in the table and made only
    // of letters, digits and underscores, as GoogleTest demands.
    const char* label;
    // GoogleTest finds this through argument-dependent lookup. Without it a failing parameter
    // would be printed as raw bytes.
    friend void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.label; }
    const char* python; // writes the archive to `out` (helpers: see TarArchives::PythonTar)
    const char* error;  // part of the error text
};

class HostileArchive : public testing::TestWithParam<HostileCase>
{
protected:
    // Every file and folder below the sandbox that is not below the destination.
    std::vector<std::string> EscapedEntries() const
    {
        std::vector<std::string> escaped;
        const std::string inside = iSandbox.file("out/dest");
        // By default the iterator lists a symlink to a folder but does not descend into it, so a
        // link left in the sandbox shows up here while files written through it do not.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(iSandbox.path())) {
            const std::string path = entry.path().string();
            // With position 0, rfind can match only at the start, which makes this a prefix test.
            // The folder "out" is excused because it is the destination's parent.
            if (path != iSandbox.file("out") && path.rfind(inside, 0) != 0)
                escaped.push_back(path);
        }
        return escaped;
    }

    // Kept apart from the sandbox, otherwise hostile.tar itself would be listed as an escaped
    // entry.
    TempDir iArchiveDir;
    TempDir iSandbox;
};

TEST_P(HostileArchive, IsRefusedAndNothingLandsOutsideTheDestination)
{
    // A file left by an earlier run would fail the check at the end of the loop even if this run
    // wrote nothing.
    std::filesystem::remove(kOutsideFile);
    const std::string path = iArchiveDir.file("hostile.tar");
    TarArchives::PythonTar(path, GetParam().python);
    const std::string archive = TestSupport::readFile(path);

    // Whole, byte by byte, and in pieces that do not line up with tar's 512-byte blocks: with 333,
    // the first block ends 179 bytes into the second piece. The outcome must not depend on where
    // the input is cut.
    for (const std::size_t piece : {archive.size(), std::size_t{1}, std::size_t{333}}) {
        std::filesystem::remove_all(iSandbox.file("out"));
        // Stays empty if nothing is thrown. As every row expects a non-empty text, an archive that
        // is accepted fails the search below.
        std::string error;
        try {
            tar::Extractor extractor(iSandbox.file("out/dest"));
            // The last piece is shortened to what is left: 1024 bytes in pieces of 333 go in as
            // 333, 333, 333 and 25.
            for (std::size_t at = 0; at < archive.size(); at += piece)
                extractor.Extract(archive.data() + at,
                                  static_cast<std::int64_t>(std::min(piece, archive.size() - at)));
            // Extract cannot know which piece is the last, so the rows for a cut entry and a
            // missing end block need this call.
            extractor.Finish();
        } catch (const std::runtime_error& caught) {
            error = caught.what();
        }
        EXPECT_NE(error.find(GetParam().error), std::string::npos)
            << "pieces of " << piece << ": error '" << error << "'";
        EXPECT_EQ(EscapedEntries(), std::vector<std::string>{}) << "pieces of " << piece;
        EXPECT_FALSE(std::filesystem::exists(kOutsideFile));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostileArchive,
    testing::Values(
        HostileCase{"parent", "out.write(header('../escape.txt', 4) + data(b'evil') + end())", "unsafe name"},
        HostileCase{"parent_inside", "out.write(header('a/../../escape.txt', 4) + data(b'evil') + end())",
                    "unsafe name"},
        HostileCase{"parent_backslash", "out.write(header('..\\\\escape.txt', 4) + data(b'evil') + end())",
                    "unsafe name"},
        HostileCase{"parent_backslash_inside",
                    "out.write(header('d\\\\..\\\\..\\\\escape.txt', 4) + data(b'evil') + end())",
                    "unsafe name"},
        HostileCase{"absolute",
                    "out.write(header('/tmp/geodrift-tar-escape.txt', 4) + data(b'evil') + end())",
                    "unsafe name"},
        HostileCase{"root_backslash", "out.write(header('\\\\tmp\\\\escape.txt', 4) + data(b'evil') + end())",
                    "unsafe name"},
        HostileCase{"drive", "out.write(header('C:escape.txt', 4) + data(b'evil') + end())", "unsafe name"},
        HostileCase{"drive_root", "out.write(header('C:/escape.txt', 4) + data(b'evil') + end())",
                    "unsafe name"},
        HostileCase{"parent_folder_entry", "out.write(header('../', 0, tarfile.DIRTYPE) + end())",
                    "unsafe name"},
        HostileCase{"parent_in_prefix",
                    "out.write(header('../' + 'd' * 99 + '/escape.txt', 4) + data(b'evil') + end())",
                    "unsafe name"},
        HostileCase{"symlink_then_write",
                    "out.write(header('link', 0, tarfile.SYMTYPE, '/tmp') + "
                    "header('link/geodrift-tar-escape.txt', 4) + data(b'evil') + end())",
                    "links are not extracted: link"},
        HostileCase{"hard_link", "out.write(header('hard', 0, tarfile.LNKTYPE, '/etc/passwd') + end())",
                    "links are not extracted: hard"},
        HostileCase{"char_device", "out.write(header('null', 0, tarfile.CHRTYPE) + end())",
                    "device and FIFO entries are not extracted: null"},
        HostileCase{"block_device", "out.write(header('disk', 0, tarfile.BLKTYPE) + end())",
                    "device and FIFO entries are not extracted: disk"},
        HostileCase{"fifo", "out.write(header('pipe', 0, tarfile.FIFOTYPE) + end())",
                    "device and FIFO entries are not extracted: pipe"},
        HostileCase{"pax_header",
                    "out.write(header('p' * 120, 4, fmt=tarfile.PAX_FORMAT) + data(b'evil') + end())",
                    "unsupported entry type 'x'"},
        HostileCase{"gnu_long_name",
                    "out.write(header('g' * 120, 4, fmt=tarfile.GNU_FORMAT) + data(b'evil') + end())",
                    "unsupported entry type 'L'"},
        HostileCase{"bad_checksum",
                    "h = bytearray(header('file.txt', 4)); h[0:4] = b'FILE'\n"
                    "out.write(bytes(h) + data(b'evil') + end())",
                    "header checksum mismatch: FILE.txt"},
        HostileCase{"garbage_checksum_field",
                    "h = bytearray(header('file.txt', 4)); h[148:156] = b'12x45\\0 '\n"
                    "out.write(bytes(h) + data(b'evil') + end())",
                    "malformed header checksum"},
        HostileCase{"old_name_without_nul",
                    "h = bytearray(header('x', 4)); h[0:100] = b'n' * 100; h[257:265] = bytes(8)\n"
                    "out.write(rechecksum(bytes(h)) + data(b'evil') + end())",
                    "entry name is not terminated"},
        HostileCase{"size_with_garbage",
                    "h = bytearray(header('file.txt', 4)); h[124:136] = b'0000012x4\\0  '\n"
                    "out.write(rechecksum(bytes(h)) + data(b'evil') + end())",
                    "malformed size field: file.txt"},
        HostileCase{"negative_base256_size",
                    "h = bytearray(header('file.txt', 4)); h[124:136] = bytes([0xFF] * 12)\n"
                    "out.write(rechecksum(bytes(h)) + data(b'evil') + end())",
                    "negative entry size: file.txt"},
        HostileCase{"huge_base256_size",
                    "h = bytearray(header('file.txt', 4)); h[124:136] = bytes([0x80] + [0xFF] * 11)\n"
                    "out.write(rechecksum(bytes(h)) + data(b'evil') + end())",
                    "entry size out of range: file.txt"},
        HostileCase{"unknown_type", "out.write(header('odd', 0, b'Z') + end())",
                    "unsupported entry type 'Z'"},
        HostileCase{"control_bytes_in_message", "out.write(header('x\\x01\\x1b[2J', 0, b'Z') + end())",
                    "unsupported entry type 'Z': x??[2J"},
        HostileCase{"truncated_entry", "out.write(header('cut.bin', 5000) + b'x' * 700)",
                    "ends inside entry: cut.bin"},
        HostileCase{"no_end_block", "out.write(header('a.txt', 2) + data(b'ok'))",
                    "ends without its end-of-archive block"}),
    [](const testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.label); });

} // namespace
