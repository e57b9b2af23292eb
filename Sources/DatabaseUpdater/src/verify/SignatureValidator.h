#pragma once

#include "files/FileIdentity.h"
#include "progress/ProgressObserver.h"
#include "verify/Signature.h"

#include <memory>
#include <optional>
#include <string>

namespace Veltor::Nds::Update {

// Checks files on disk against RSA signatures with one public key, decoded once at construction.
// Used on the thread of the operation that built it; other threads make their own.
class SignatureValidator
{
public:
    // The outcome of a check of a file, and the state the file was read in: empty when there was
    // no regular file to read, or when it changed while it was read (the bytes then belong to no
    // single state).
    struct FileCheck
    {
        bool valid = false;
        std::optional<FileIdentity> readState;
    };

    // Checks bytes fed in order, as they are written or read, against one signature.
    class Verification
    {
    public:
        ~Verification();
        Verification(const Verification&) = delete;
        Verification& operator=(const Verification&) = delete;

        void update(const char* data, std::size_t size);
        // True when the bytes fed so far carry the signature; false for an empty signature text.
        bool verify();

    private:
        friend class SignatureValidator;
        struct State;
        explicit Verification(std::unique_ptr<State> state);
        std::unique_ptr<State> mState;
    };

    // publicKey: base64 of a DER X.509 SubjectPublicKeyInfo of an RSA key.
    // Throws Exception "Failed to load public key: ..." when it cannot be decoded.
    explicit SignatureValidator(const std::string& publicKey);
    ~SignatureValidator();

    // True when the file exists, is readable and carries the signature. A missing file is false.
    // Throws Exception::SanityError for an unsupported signature type with a non-empty text.
    bool validate(const std::string& path, const Signature& signature) const;
    bool validate(const std::string& path, const Signature& signature, ProgressObserver& progress) const;
    // The same, telling also which state of the file passed or failed.
    FileCheck check(const std::string& path, const Signature& signature, ProgressObserver& progress) const;
    // The same for a file's content already in memory; path names it in the log line.
    bool validateContent(const std::string& path, const std::string& content,
                         const Signature& signature) const;
    // A check of bytes still to come. Throws Exception::SanityError for an unsupported signature
    // type with a non-empty text.
    std::unique_ptr<Verification> begin(const Signature& signature) const;

    // The key as given, base64.
    const std::string& publicKey() const { return mPublicKey; }

private:
    struct Key;
    // Runs a check of the file at path, logging its outcome and turning foreign errors into ours.
    template <typename Check> static bool logged(const std::string& path, Check check);

    std::unique_ptr<Key> mKey;
    std::string mPublicKey;
};

// Standard base64 decoding (signatures, keys, database passwords).
std::string decodeBase64(const std::string& text);

} // namespace Veltor::Nds::Update
