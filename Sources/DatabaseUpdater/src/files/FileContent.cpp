/*
 * Reads a whole file through one descriptor and compares its identity before and after, to tell
 * whether the bytes belong to a single state.
 */
#include "files/FileContent.h"

#include "files/InputFile.h"

namespace Veltor::Nds::Update {

std::optional<FileContent> FileContent::read(const std::string& path)
{
    const InputFile file(path);
    if (file.fd() < 0)
        return std::nullopt;
    const std::optional<FileIdentity> before = FileIdentity::ofOpenFile(file.fd());
    if (!before)
        return std::nullopt;
    FileContent content;
    content.identity = *before;
    content.bytes.resize(static_cast<std::size_t>(before->size));
    std::size_t filled = 0;
    // Reads to the end, which may lie before or after the size seen at opening.
    for (;;) {
        // For 10000 bytes the first read fills the buffer, so it grows to 14096 and the next read
        // returns 0 of 4096, which ends the loop. An empty file starts here with 4096.
        if (filled == content.bytes.size())
            content.bytes.resize(content.bytes.size() + 4096);
        const std::size_t wanted = content.bytes.size() - filled;
        const std::size_t count = file.read(&content.bytes[filled], wanted);
        filled += count;
        if (count < wanted)
            break;
    }
    content.bytes.resize(filled);
    const std::optional<FileIdentity> after = FileIdentity::ofOpenFile(file.fd());
    content.steady = after && *after == *before && filled == static_cast<std::size_t>(before->size);
    return content;
}

} // namespace Veltor::Nds::Update
