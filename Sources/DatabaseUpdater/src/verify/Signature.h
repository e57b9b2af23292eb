#pragma once

#include <string>

namespace Veltor::Nds::Update {

// A file's signature: type 0 RSA/MD5, 1 RSA/SHA-1, 2 RSA/SHA-256 (PKCS#1 v1.5) and the base64 text.
// An empty text never validates.
struct Signature
{
    int type = 0;
    std::string text;
};

} // namespace Veltor::Nds::Update
