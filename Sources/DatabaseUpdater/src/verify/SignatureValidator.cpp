/*
 * Checks RSA signatures with one public key over files, buffers in memory and bytes that arrive
 * piece by piece. Every path runs through begin(), which picks the verifier for the signature type
 * and hands it the decoded signature, then update() for the data and verify() for the answer.
 * check() and validateContent() run that sequence inside logged(), which records the outcome and
 * turns foreign exceptions into Exception. check() also compares the open file's identity before
 * and after reading, so that a verdict can be tied to one state of the file.
 */
#include "verify/SignatureValidator.h"

#include "files/FileIdentity.h"
#include "files/InputFile.h"
#include "progress/ProgressTracker.h"

#include <Veltor/Nds/Update/Exception.h>
#include <Veltor/Nds/Update/Log.h>

// Has to stand before md5.h: with it Crypto++ offers the class as CryptoPP::Weak::MD5, the name
// Key uses.
#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1
#include <cryptopp/base64.h>
#include <cryptopp/filters.h>
#include <cryptopp/md5.h>
#include <cryptopp/rsa.h>
#include <cryptopp/sha.h>

namespace Veltor::Nds::Update {

namespace {

// Files are read in blocks of this size; progress is reported once per block.
constexpr size_t kBlockSize = 1048576;

} // namespace

// One verifier per signature type, built once from the decoded key. Verification::State points
// into this object, so a Verification must not outlive the SignatureValidator that began it.
struct SignatureValidator::Key
{
    explicit Key(const CryptoPP::RSA::PublicKey& key) : md5(key), sha1(key), sha256(key) {}

    // Throws Exception::SanityError for a type other than 0, 1 and 2.
    const CryptoPP::PK_Verifier& verifier(int type) const
    {
        switch (type) {
        case 0:
            return md5;
        case 1:
            return sha1;
        case 2:
            return sha256;
        default:
            throw Exception::SanityError("Unsupported signature type");
        }
    }

    CryptoPP::RSASS<CryptoPP::PKCS1v15, CryptoPP::Weak::MD5>::Verifier md5;
    CryptoPP::RSASS<CryptoPP::PKCS1v15, CryptoPP::SHA1>::Verifier sha1;
    CryptoPP::RSASS<CryptoPP::PKCS1v15, CryptoPP::SHA256>::Verifier sha256;
};

SignatureValidator::SignatureValidator(const std::string& publicKey) : mPublicKey(publicKey)
{
    try {
        CryptoPP::RSA::PublicKey key;
        CryptoPP::StringSource source(decodeBase64(publicKey), true);
        key.BERDecode(source); // X.509 SubjectPublicKeyInfo, rsaEncryption only
        mKey = std::make_unique<Key>(key);
    } catch (const std::exception& e) {
        throw Exception(std::string("Failed to load public key: ") + e.what());
    }
}

SignatureValidator::~SignatureValidator() = default;

template <typename Check> bool SignatureValidator::logged(const std::string& path, Check check)
{
    try {
        const bool valid = check();
        Log::debug() << (valid ? "Validation successful: " : "Validation failed: ") << path;
        return valid;
    } catch (const Exception&) {
        // Ours pass unchanged: a SanityError, or an Exception that a progress observer throws to
        // stop the reading, reaches the caller with its type intact.
        throw;
    } catch (const std::exception& e) {
        throw Exception(e.what());
    } catch (...) {
        Log::error() << "Caught unknown exception during the validation of " << path;
        throw Exception::SanityError("Caught unknown exception");
    }
}

bool SignatureValidator::validate(const std::string& path, const Signature& signature) const
{
    return validate(path, signature, NullProgressObserver::instance());
}

bool SignatureValidator::validate(const std::string& path, const Signature& signature,
                                  ProgressObserver& progress) const
{
    return check(path, signature, progress).valid;
}

SignatureValidator::FileCheck SignatureValidator::check(const std::string& path, const Signature& signature,
                                                        ProgressObserver& progress) const
{
    // Identity and content both come from this one descriptor, so replacing the file at path
    // during the check cannot mix two files.
    const InputFile file(path);
    // Open, and a regular file (a directory opens, but cannot be read).
    const std::optional<FileIdentity> before = FileIdentity::ofOpenFile(file.fd());
    if (!before)
        return FileCheck{};

    bool steady = false;
    const bool valid = logged(path, [&] {
        if (signature.text.empty())
            return false;
        const std::unique_ptr<Verification> verification = begin(signature);
        ProgressTracker tracker(progress, static_cast<uint64_t>(before->size));
        const std::unique_ptr<unsigned char[]> buffer(new unsigned char[kBlockSize]);
        uint64_t done = 0;
        while (const size_t count = file.read(buffer.get(), kBlockSize)) {
            verification->update(reinterpret_cast<const char*>(buffer.get()), count);
            done += count;
            tracker.update(done);
        }
        const std::optional<FileIdentity> after = FileIdentity::ofOpenFile(file.fd());
        // The byte count must match as well as the identities. A 3000000-byte file read in full
        // blocks gives 1048576 + 1048576 + 902848 = 3000000; a read that ends earlier leaves
        // steady false, and the verdict goes out without a readState.
        steady = after && *after == *before && done == static_cast<uint64_t>(before->size);
        return verification->verify();
    });
    return FileCheck{valid, steady ? before : std::nullopt};
}

bool SignatureValidator::validateContent(const std::string& path, const std::string& content,
                                         const Signature& signature) const
{
    return logged(path, [&] {
        if (signature.text.empty())
            return false;
        const std::unique_ptr<Verification> verification = begin(signature);
        verification->update(content.data(), content.size());
        return verification->verify();
    });
}

// Both members stay null for an empty signature text; update() then ignores its data and verify()
// returns false.
struct SignatureValidator::Verification::State
{
    const CryptoPP::PK_Verifier* verifier = nullptr;
    std::unique_ptr<CryptoPP::PK_MessageAccumulator> accumulator;
};

SignatureValidator::Verification::Verification(std::unique_ptr<State> state) : mState(std::move(state)) {}

SignatureValidator::Verification::~Verification() = default;

void SignatureValidator::Verification::update(const char* data, std::size_t size)
{
    if (mState->accumulator)
        mState->accumulator->Update(reinterpret_cast<const CryptoPP::byte*>(data), size);
}

bool SignatureValidator::Verification::verify()
{
    return mState->accumulator && mState->verifier->VerifyAndRestart(*mState->accumulator);
}

std::unique_ptr<SignatureValidator::Verification> SignatureValidator::begin(const Signature& signature) const
{
    auto state = std::make_unique<Verification::State>();
    if (!signature.text.empty()) {
        // An unsupported type throws here, before the text is decoded; with an empty text the type
        // is not looked at.
        state->verifier = &mKey->verifier(signature.type);
        state->accumulator.reset(state->verifier->NewVerificationAccumulator());
        // Exactly the key's signature length: longer decodings are cut, shorter ones padded with
        // zeros, which cannot verify.
        std::string block = decodeBase64(signature.text);
        // With a 2048-bit key the length is 256: a 260-byte decoding loses its last 4 bytes, a
        // 200-byte one gains 56 zeros.
        block.resize(state->verifier->SignatureLength(), '\0');
        state->verifier->InputSignature(*state->accumulator,
                                        reinterpret_cast<const CryptoPP::byte*>(block.data()), block.size());
    }
    return std::unique_ptr<Verification>(new Verification(std::move(state)));
}

std::string decodeBase64(const std::string& text)
{
    std::string result;
    // The source owns the decoder and the decoder owns the sink, so nothing is deleted here.
    // Passing true pumps the whole text during construction, which makes result complete on
    // return. Base64Decoder skips characters outside its alphabet, so malformed text gives other
    // bytes, not an exception.
    CryptoPP::StringSource source(text, true, new CryptoPP::Base64Decoder(new CryptoPP::StringSink(result)));
    return result;
}

} // namespace Veltor::Nds::Update
