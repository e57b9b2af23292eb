/*
 * Checks signature validation of files against signatures made with a test key pair. A signature
 * that does not fit, or a file that cannot be read, is answered with false; exceptions are kept
 * for unusable keys and for an unknown signature type that comes with text. Further tests pin down
 * the progress reports, the debug messages and the file state that a check reports. Test files
 * live in a temporary folder that each test has for itself.
 */
#include "verify/SignatureValidator.h"

#include <Veltor/Nds/Update/Exception.h>
#include <Veltor/Nds/Update/Log.h>

#include "Files.h"
#include "TempDir.h"
#include "TestKeys.h"

#include <cryptopp/base64.h>
#include <cryptopp/filters.h>

#include "ExpectThrow.h"

#include <gtest/gtest.h>

#include <fstream>
#include <utility>
#include <vector>

using namespace Veltor::Nds::Update;
using TestSupport::TempDir;
using TestSupport::TestKeys;

namespace {

std::string encodeBase64(const std::string& bytes)
{
    std::string text;
    // The source pumps everything through in its constructor, so the text is complete on the next
    // line. It also owns and deletes the encoder and the sink. The false turns off line breaks.
    CryptoPP::StringSource source(bytes, true,
                                  new CryptoPP::Base64Encoder(new CryptoPP::StringSink(text), false));
    return text;
}

// Runs a shell command and returns its output without the trailing line ends, so that it can be
// used directly as a value.
std::string command(const std::string& line)
{
    std::string output;
    if (TestSupport::run(line, &output) != 0)
        throw std::runtime_error("command failed: " + line);
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
        output.pop_back();
    return output;
}

struct RecordingObserver : ProgressObserver
{
    void onProgress(uint64_t percent) override { reports.push_back(percent); }
    std::vector<uint64_t> reports;
};

// Puts a letter for the level before the line, so one comparison covers level, text and order.
struct RecordingPrinter : Log::IPrinter
{
    void onError(const std::string& line) override { lines.push_back("E " + line); }
    void onWarning(const std::string& line) override { lines.push_back("W " + line); }
    void onInfo(const std::string& line) override { lines.push_back("I " + line); }
    void onDebug(const std::string& line) override { lines.push_back("D " + line); }
    std::vector<std::string> lines;
};

class SignatureValidatorTest : public ::testing::Test
{
protected:
    // Must stay above the validator, which is initialised with its public key.
    const TestKeys& keys = TestKeys::shared();
    TempDir dir;
    SignatureValidator validator{keys.publicKeyBase64()};

    std::string file(const std::string& name, const std::string& content)
    {
        const std::string path = dir.file(name);
        TestSupport::writeFile(path, content);
        return path;
    }
};

} // namespace

TEST(SignatureBase64, DecodesStandardBase64)
{
    // 16 characters with one padding sign decode to 11 bytes.
    EXPECT_EQ(decodeBase64("aGVsbG8gd29ybGQ="), "hello world");
    EXPECT_EQ(decodeBase64(""), "");
}

TEST_F(SignatureValidatorTest, ValidatesOpensslSignaturesOfAllThreeTypes)
{
    const std::string path = file("data.bin", "some signed content\n");
    // The types are 0 for MD5, 1 for SHA-1 and 2 for SHA-256.
    for (int type = 0; type <= 2; ++type) {
        EXPECT_TRUE(validator.validate(path, Signature{type, keys.sign(path, type)})) << "type " << type;
        RecordingObserver observer;
        EXPECT_TRUE(validator.validate(path, Signature{type, keys.sign(path, type)}, observer))
            << "type " << type;
        // The file fits into one block, so the first report is already the last.
        EXPECT_EQ(observer.reports, std::vector<uint64_t>{100});
    }
}

TEST_F(SignatureValidatorTest, LongerDecodedSignatureIsCutToTheKeyLength)
{
    const std::string path = file("data.bin", "content");
    const std::string raw = decodeBase64(keys.sign(path));
    // The 14 extra bytes lie behind the key's length and are ignored; a signature that is too
    // short fails instead, as the next test shows.
    EXPECT_TRUE(validator.validate(path, Signature{2, encodeBase64(raw + "trailing bytes")}));
}

TEST_F(SignatureValidatorTest, NegativeCasesAnswerFalseWithoutThrowing)
{
    const std::string path = file("data.bin", "the original content");
    const std::string valid = keys.sign(path, 2);
    const std::string raw = decodeBase64(valid);
    const std::string empty = file("empty.bin", "");
    const std::string modified = file("modified.bin", "the original content");
    const std::string modifiedSignature = keys.sign(modified, 2);
    // Signed first and changed afterwards. The length stays the same, so only the content can give
    // it away.
    TestSupport::writeFile(modified, "the original contenT");

    const struct
    {
        const char* name;
        std::string path;
        Signature signature;
    } cases[] = {
        {"SHA-256 signature checked as SHA-1", path, {1, valid}},
        {"SHA-256 signature checked as MD5", path, {0, valid}},
        {"signature missing its last byte", path, {2, encodeBase64(raw.substr(0, raw.size() - 1))}},
        {"signature text cut in half", path, {2, valid.substr(0, valid.size() / 2)}},
        {"non-base64 signature text", path, {2, "*** not base64 at all! ***"}},
        {"missing file", dir.file("missing.bin"), {2, valid}},
        {"directory instead of a file", dir.path(), {2, valid}},
        {"empty file with another file's signature", empty, {2, valid}},
        {"modified file", modified, {2, modifiedSignature}},
        {"empty signature text", path, {2, ""}},
        {"empty signature text of an unsupported type", path, {3, ""}},
        {"unsupported type on a missing file", dir.file("missing.bin"), {3, valid}},
    };
    // Type 3 gives false here because the signature text is empty or the file is missing; with
    // both present it throws, as the next test shows.
    for (const auto& c : cases) {
        // Starts as true, so a call that throws before assigning also fails the second check.
        bool result = true;
        EXPECT_NO_THROW(result = validator.validate(c.path, c.signature)) << c.name;
        EXPECT_FALSE(result) << c.name;
    }
}

TEST_F(SignatureValidatorTest, UnsupportedTypeWithTextThrowsSanityError)
{
    const std::string path = file("data.bin", "content");
    TestSupport::expectThrow<Exception::SanityError>(
        [&] {
            validator.validate(path, Signature{3, keys.sign(path)});
        },
        "Sanity check failed: Unsupported signature type");
    // Negative types are refused in the same way, and before the far too short signature could
    // lead to a plain false.
    EXPECT_THROW(validator.validate(path, Signature{-1, "AAAA"}), Exception::SanityError);
}

TEST_F(SignatureValidatorTest, ConstructorRejectsKeysThatAreNotBase64OfSubjectPublicKeyInfo)
{
    // This form holds only the modulus and the exponent, without the algorithm identifier that
    // SubjectPublicKeyInfo puts around them.
    const std::string pkcs1 = command("openssl rsa -in " + TestSupport::shellQuote(keys.privateKeyPath()) +
                                      " -RSAPublicKey_out -outform DER 2>/dev/null | openssl base64 -A");
    // A pipe returns the status of its last command, so a failure of the first one would show only
    // as empty output.
    ASSERT_FALSE(pkcs1.empty());
    for (const std::string& key : {pkcs1, std::string("this is not a key"), std::string()}) {
        TestSupport::expectThrow<Exception>(
            [&] { SignatureValidator rejected(key); },
            [&](const Exception& e) {
                // A search from the end limited to position 0 is a test for the beginning; the
                // reason after the prefix is left open.
                EXPECT_EQ(std::string(e.what()).rfind("Failed to load public key: ", 0), 0u) << e.what();
            });
    }
}

TEST_F(SignatureValidatorTest, EmptyFileWithSignatureOfEmptyContentValidatesWithoutProgress)
{
    const std::string path = file("empty.bin", "");
    RecordingObserver observer;
    EXPECT_TRUE(validator.validate(path, Signature{2, keys.sign(path)}, observer));
    // There is no block to read, so not even 100 is reported; observers cannot wait for it.
    EXPECT_TRUE(observer.reports.empty());
}

TEST_F(SignatureValidatorTest, ProgressIsReportedOncePerMebibyteBlockUpTo100)
{
    // The extra 1000 bytes make a short fourth block.
    std::string content(3 * 1048576 + 1000, '\0');
    // Varying bytes make neighbouring blocks differ, so swapping them or reading one twice would
    // break the signature.
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>((i * 2654435761u) >> 13);
    const std::string path = file("big.bin", content);
    RecordingObserver observer;
    EXPECT_TRUE(validator.validate(path, Signature{2, keys.sign(path)}, observer));
    const uint64_t total = content.size();
    // For 3146728 bytes this is 33, 66, 99 and 100; the third value is 99.97 rounded down.
    EXPECT_EQ(observer.reports, (std::vector<uint64_t>{1048576 * 100 / total, 2 * 1048576 * 100 / total,
                                                       3 * 1048576 * 100 / total, 100}));
}

TEST_F(SignatureValidatorTest, LogsTheVerdictAtDebugLevelButNothingForAMissingFile)
{
    const std::string path = file("data.bin", "content");
    RecordingPrinter printer;
    // The level is global, so it is put back before the final check.
    const Log::Level level = Log::getLevel();
    Log::setPrinter(printer);
    Log::setLevel(Log::LevelDebug);

    validator.validate(dir.file("missing.bin"), Signature{2, keys.sign(path)});
    // Nothing was read, so there is no verdict to log, although debug messages are on.
    EXPECT_TRUE(printer.lines.empty());
    validator.validate(path, Signature{2, ""});
    validator.validate(path, Signature{2, keys.sign(path)});

    Log::setLevel(level);
    EXPECT_EQ(printer.lines,
              (std::vector<std::string>{"D Validation failed: " + path, "D Validation successful: " + path}));
}

TEST_F(SignatureValidatorTest, CheckTellsTheStateTheFileWasReadIn)
{
    // Two blocks of 1 MiB, so the first progress report comes while half of the file is still
    // unread.
    const std::string path = file("big.bin", std::string(2 * 1048576, 'x'));
    const Signature signature{2, keys.sign(path)};
    const SignatureValidator::FileCheck steady =
        validator.check(path, signature, NullProgressObserver::instance());
    EXPECT_TRUE(steady.valid);
    ASSERT_TRUE(steady.readState);
    // The reported state equals the file's present identity, so a caller can keep the verdict
    // under it.
    EXPECT_EQ(*steady.readState, *FileIdentity::of(path));

    // A file that grows while it is read was read in no single state.
    struct Appending : ProgressObserver
    {
        std::string path;
        bool appended = false;
        void onProgress(uint64_t) override
        {
            // Appends on the first report only, since exchange returns the old value. The
            // temporary stream is closed at the end of the statement, so the bytes are in the file
            // before reading goes on.
            if (!std::exchange(appended, true))
                std::ofstream(path, std::ios::app) << "more";
        }
    } appending;
    appending.path = path;
    EXPECT_FALSE(validator.check(path, signature, appending).readState);

    const SignatureValidator::FileCheck missing =
        validator.check(dir.file("missing.bin"), signature, NullProgressObserver::instance());
    EXPECT_FALSE(missing.valid);
    EXPECT_FALSE(missing.readState);
}
