#pragma once

#include "files/FileStateCache.h"
#include "verify/Signature.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Veltor::Nds::Update {

class SignatureValidator;

// Update files that passed their signature check, remembered with the state of the file that
// passed and the signature and key it passed under (the rules of FileStateCache and FileIdentity),
// so that a question asked again does not read hundreds of megabytes again. A file replaced,
// changed (also with its modification time put back: its change time moves all the same),
// trimmed or removed is read and checked again. Only passes are kept: a file that failed is
// usually missing or still on its way, and is looked at afresh.
//
// One store serves every Client of the process; any thread may call it.
class FileVerdicts
{
public:
    static constexpr std::size_t kDefaultBudget = std::size_t{8} << 20;

    explicit FileVerdicts(std::size_t budget = kDefaultBudget) : mPasses(budget) {}

    static FileVerdicts& shared();

    // What a kept pass vouches for: this signature under the validator's key.
    static std::string tagOf(const SignatureValidator& validator, const Signature& signature);

    // Whether the file at path passed under this tag in this state.
    bool passed(const std::string& path, const FileIdentity& identity, const std::string& tag);
    // Keeps the pass of the file in the state it was read in, provided that state had settled by
    // startNs, the clock read before the file was opened (FileIdentity::isSettledAt).
    void remember(const std::string& path, const FileIdentity& readState, int64_t startNs,
                  const std::string& tag);
    void clear() { mPasses.clear(); }

    std::size_t hits() const { return mPasses.hits(); }

private:
    FileStateCache<bool> mPasses;
};

} // namespace Veltor::Nds::Update
