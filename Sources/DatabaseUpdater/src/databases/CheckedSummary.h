#pragma once

#include "databases/SummaryDatabase.h"
#include "sqlite/DatabaseImage.h"
#include "verify/Signature.h"

#include <memory>
#include <optional>
#include <string>

namespace Veltor::Nds::Update {

class SignatureValidator;

// A summary checked against its signature: whether it passed and, when it did, an indexed image
// of exactly the bytes that passed, so that what is read from it afterwards is what was checked.
//
// A summary's signature covers the whole file, and the file lists every region of the product:
// checking it for each question about one region would read the product's whole summary each
// time. A summary that passed in a settled state (see FileIdentity) is kept in
// DatabaseImageCache under its signature and the validator's key; as long as the file stays in
// that state, the same check is answered from there. A replaced, changed or touched file is read
// and checked again.
struct CheckedSummary
{
    bool valid = false;
    std::optional<DatabaseImage> image;

    // Throws what SignatureValidator::validate throws.
    static CheckedSummary check(const SignatureValidator& validator, const std::string& path,
                                const Signature& signature);

    // What a kept image vouches for: this signature under the validator's key.
    static std::string tagOf(const SignatureValidator& validator, const Signature& signature);

    // The summary that passed: its image, or the file when it was too large to keep in memory or
    // is not a database SQLite can load from memory (the file then fails as it would have).
    std::unique_ptr<SummaryDatabase> open(const std::string& path, int fromVersion, int toVersion) const;
};

} // namespace Veltor::Nds::Update
