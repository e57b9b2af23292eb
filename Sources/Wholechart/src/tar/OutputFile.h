#pragma once

#include <Platform/WriteBack.h>

#include <cstddef>
#include <memory>
#include <string>

namespace tar {

// The file of the entry being extracted: created or truncated, never through a symbolic link,
// written through a 32 KiB buffer (larger pieces go straight to the file), its data handed to the
// disk while it is written (WriteBack; the rest is started when it is closed). Every failure, also of
// the final close, is a files::FileError naming the entry and carrying the call's errno. Not copyable; the
// destructor closes without reporting (call Close() to learn of a failed write).
class OutputFile
{
public:
    static constexpr std::size_t kBufferSize = 32768;

    OutputFile();
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // path: where to write; name: the entry's name for messages.
    void Open(const std::string& path, const std::string& name);
    void Write(const char* data, std::size_t length);
    void Close();
    bool IsOpen() const { return iDescriptor >= 0; }

private:
    void WriteOut(const char* data, std::size_t length);
    void Flush();
    [[noreturn]] void Fail(const std::string& what, int error);

    int iDescriptor = -1;
    std::string iName;
    std::unique_ptr<char[]> iBuffer;
    std::size_t iBuffered = 0;
    Platform::WriteBack iWriteBack;
};

} // namespace tar
