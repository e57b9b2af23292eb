#include "verify/FileVerdicts.h"

#include "verify/SignatureValidator.h"

#include <cryptopp/filters.h>
#include <cryptopp/hex.h>
#include <cryptopp/sha.h>

namespace Veltor::Nds::Update {

namespace {

// What one kept pass costs besides its texts: the list and index nodes.
constexpr std::size_t kEntryOverhead = 160;

} // namespace

FileVerdicts& FileVerdicts::shared()
{
    static FileVerdicts verdicts;
    return verdicts;
}

std::string FileVerdicts::tagOf(const SignatureValidator& validator, const Signature& signature)
{
    // A digest keeps thousands of passes small; the key alone is several hundred characters.
    const std::string text = "update file\n" + std::to_string(signature.type) + "\n" + signature.text + "\n" +
                             validator.publicKey();
    std::string tag;
    CryptoPP::SHA256 hash;
    CryptoPP::StringSource(
        text, true, new CryptoPP::HashFilter(hash, new CryptoPP::HexEncoder(new CryptoPP::StringSink(tag))));
    return tag;
}

bool FileVerdicts::passed(const std::string& path, const FileIdentity& identity, const std::string& tag)
{
    return mPasses.find(path, identity, tag).has_value();
}

void FileVerdicts::remember(const std::string& path, const FileIdentity& readState, int64_t startNs,
                            const std::string& tag)
{
    if (readState.isSettledAt(startNs))
        mPasses.store(path, readState, tag, true, 2 * path.size() + tag.size() + kEntryOverhead);
}

} // namespace Veltor::Nds::Update
