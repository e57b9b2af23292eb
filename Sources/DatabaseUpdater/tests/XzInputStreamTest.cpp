#include "XzInputStream.h"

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

} // namespace
