#pragma once

#include "progress/ProgressObserver.h"

#include <cstdint>
#include <string>

namespace Veltor::Nds::Update {

class Database;

// One update file of a database update (an NUP package, an SQL file, an XZ-compressed SQL file);
// its number of operations is its progress weight. Known to the installer as DatabaseUpdate::Part.
class UpdateFilePart
{
public:
    UpdateFilePart(std::string path, uint64_t numOperations)
        : mPath(std::move(path)), mNumOperations(numOperations)
    {}
    UpdateFilePart(const UpdateFilePart&) = delete;
    UpdateFilePart& operator=(const UpdateFilePart&) = delete;
    virtual ~UpdateFilePart() = default;

    // Runs the file's statements on the target, which holds an open transaction.
    virtual void apply(Database& target, ProgressObserver& observer) = 0;

    const std::string& getPath() const { return mPath; }
    uint64_t getNumOperations() const { return mNumOperations; }

protected:
    // Throws Exception::SanityError when a statement of the file has ended the transaction.
    void requireTransaction(const Database& target) const;

private:
    std::string mPath;
    uint64_t mNumOperations;
};

} // namespace Veltor::Nds::Update
