#pragma once

#include "files/FileIdentity.h"

#include <optional>
#include <string>

namespace Veltor::Nds::Update {

// The whole content of a regular file together with the state it was read in.
struct FileContent
{
    std::string bytes;
    FileIdentity identity;
    // False when the file changed while it was read: the bytes may belong to no single state.
    bool steady = false;

    // Empty when there is no regular file at path or it cannot be opened for reading. Throws
    // Exception "Failed to read file '<path>': ..." when a read fails.
    static std::optional<FileContent> read(const std::string& path);
};

} // namespace Veltor::Nds::Update
