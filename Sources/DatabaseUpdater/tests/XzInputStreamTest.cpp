#include "formats/XzInputStream.h"

#include <Veltor/Nds/Update/Exception.h>

#include "Files.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

using namespace Veltor::Nds::Update;
using namespace TestSupport;

namespace {

std::string decode(const std::string& packedPath)
{
    std::ifstream file(packedPath, std::ios::binary);
    XzInputStream text(file);
    return std::string(std::istreambuf_iterator<char>(text), std::istreambuf_iterator<char>());
}

// The xz tool's own output in its different shapes decodes to exactly the original bytes.
TEST(XzInputStream, DecodesWhatTheXzToolPacks)
{
    TempDir dir;
    std::string original;
    for (int i = 0; i < 20000; ++i)
        original += std::to_string(i * 2654435761u % 100000) + (i % 7 ? "," : "\r\n\n");
    original += std::string(3, '\0') + "\xff\xfe no newline at the end";
    const std::string plain = dir.file("text");
    writeFile(plain, original);

    for (const char* options :
         {"-0", "-9e", "--check=none", "--check=crc32", "--check=sha256", "--block-size=4096"}) {
        SCOPED_TRACE(options);
        ASSERT_EQ(run(std::string("xz -k -f ") + options + " " + shellQuote(plain)), 0);
        EXPECT_EQ(decode(plain + ".xz"), original);
    }
}

TEST(XzInputStream, TruncatedStreamThrowsOutOfTheReadingCall)
{
    TempDir dir;
    const std::string plain = dir.file("text");
    writeFile(plain, std::string(100000, 'a'));
    ASSERT_EQ(run("xz -k " + shellQuote(plain)), 0);
    const std::string packed = readFile(plain + ".xz");

    std::istringstream cut(packed.substr(0, packed.size() - 4));
    XzInputStream text(cut);
    std::string line;
    EXPECT_THROW(std::getline(text, line), Exception);
}

uint32_t crc32(const std::string& bytes)
{
    uint32_t crc = 0xffffffffu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Rewrites the dictionary size that the first block header of a single-filter LZMA2 stream from
// the xz tool declares (the property byte p stands for (2 | p % 2) << (p / 2 + 11) bytes), with
// a fresh header CRC. The data stays decodable with any dictionary at least as large as before.
std::string withDictionary(std::string packed, int property)
{
    const std::size_t header = 12; // the stream header
    const std::size_t size = (static_cast<unsigned char>(packed[header]) + 1u) * 4u;
    const auto flags = static_cast<unsigned char>(packed[header + 1]);
    EXPECT_EQ(flags & 3, 0) << "one filter expected";
    std::size_t at = header + 2;
    for (unsigned char sizeFlag : {0x40, 0x80}) // compressed and uncompressed size, as varints
        if (flags & sizeFlag)
            while (static_cast<unsigned char>(packed[at++]) & 0x80) {
            }
    EXPECT_EQ(packed[at], 0x21) << "LZMA2 expected";
    EXPECT_EQ(packed[at + 1], 1) << "one property byte expected";
    packed[at + 2] = static_cast<char>(property);
    const uint32_t crc = crc32(packed.substr(header, size - 4));
    for (int i = 0; i < 4; ++i)
        packed[header + size - 4 + i] = static_cast<char>(crc >> (8 * i));
    return packed;
}

} // namespace

// A stream may declare any dictionary, and the decoder would set it aside whatever the data needs.
TEST(XzInputStream, DictionaryBeyondTheMemoryLimitIsRefused)
{
    TempDir dir;
    const std::string plain = dir.file("text");
    writeFile(plain, "SELECT 1;\n");
    ASSERT_EQ(run("xz -k -0 --threads=1 " + shellQuote(plain)), 0);
    const std::string packed = readFile(plain + ".xz");
    const struct
    {
        const char* name;
        int property;
        bool accepted;
    } cases[] = {{"64 MiB, as xz -9 writes", 28, true}, {"256 MiB", 32, false}, {"4 GiB", 40, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream source(withDictionary(packed, c.property));
        XzInputStream text(source);
        std::string line;
        if (c.accepted) {
            std::getline(text, line);
            EXPECT_EQ(line, "SELECT 1;");
        } else {
            EXPECT_THROW(std::getline(text, line), Exception);
        }
    }
}
