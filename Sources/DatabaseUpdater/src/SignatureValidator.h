#pragma once

#include "ProgressObserver.h"
#include "Signature.h"

#include <memory>
#include <string>

namespace Veltor::Nds::Update {

// Checks files on disk against RSA signatures with one public key, decoded once at construction.
// Used on the thread of the operation that built it.
class SignatureValidator
{
public:
    // publicKey: base64 of a DER X.509 SubjectPublicKeyInfo of an RSA key.
    // Throws Exception "Failed to load public key: ..." when it cannot be decoded.
    explicit SignatureValidator(const std::string& publicKey);
    ~SignatureValidator();

    // True when the file exists, is readable and carries the signature. A missing file is false.
    // Throws Exception::SanityError for an unsupported signature type with a non-empty text.
    bool validate(const std::string& path, const Signature& signature) const;
    bool validate(const std::string& path, const Signature& signature, ProgressObserver& progress) const;

private:
    struct Key;
    std::unique_ptr<Key> mKey;
};

// Standard base64 decoding (signatures, keys, database passwords).
std::string decodeBase64(const std::string& text);

} // namespace Veltor::Nds::Update
