/*
 * Gives tests whole-file reading and writing, reproducible filler data and shell commands. Both
 * filler functions draw from one generator class, so a seed yields the same bytes in memory and on
 * disk. File and pipe failures come back as std::runtime_error, while a command's own failure is
 * only visible in the number run() returns.
 */
#include "Files.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>

namespace TestSupport {

namespace {

// xorshift64, eight bytes a step.
class PseudoRandom
{
public:
    // The XOR makes the default seed 0 usable: a xorshift state of 0 would stay 0 for ever.
    explicit PseudoRandom(std::uint64_t seed) : mState(0x9E3779B97F4A7C15ull ^ seed) {}

    // Each call starts with a new step and drops the unused bytes of its last one: size 10 takes 8
    // bytes of one step and 2 of the next. Split fills therefore match a single fill only if every
    // piece but the last is a multiple of 8 long.
    void fill(char* data, std::size_t size)
    {
        for (std::size_t i = 0; i < size; i += 8) {
            mState ^= mState << 13;
            mState ^= mState >> 7;
            mState ^= mState << 17;
            std::memcpy(data + i, &mState, std::min<std::size_t>(8, size - i));
        }
    }

private:
    std::uint64_t mState;
};

} // namespace

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream content;
    // An empty file inserts nothing and sets failbit on content, which does not matter as only
    // str() is read afterwards.
    content << in.rdbuf();
    return content.str();
}

void writeFile(const std::string& path, const std::string& content)
{
    const auto parent = std::filesystem::path(path).parent_path();
    // A bare file name has no parent folder to create.
    if (!parent.empty())
        std::filesystem::create_directories(parent);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

bool exists(const std::string& path)
{
    return std::filesystem::exists(path);
}

std::string pseudoRandomBytes(std::size_t size, std::uint64_t seed)
{
    std::string data(size, '\0');
    PseudoRandom(seed).fill(data.data(), data.size());
    return data;
}

void writePseudoRandomFile(const std::string& path, std::uint64_t size, std::uint64_t seed)
{
    PseudoRandom random(seed);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // A multiple of 8, as fill() needs for equal bytes: 2.5 MiB go out as 1 MiB, 1 MiB and 512
    // KiB.
    std::string block(1 << 20, '\0');
    for (std::uint64_t left = size; left > 0 && out;) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, block.size()));
        random.fill(block.data(), n);
        out.write(block.data(), static_cast<std::streamsize>(n));
        left -= n;
    }
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

int run(const std::string& command, std::string* output)
{
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        throw std::runtime_error("popen failed: " + command);
    std::array<char, 4096> buffer;
    std::size_t n;
    // Reads to the end even when no output is wanted, so that the command cannot block on a full
    // pipe. Output is appended to what the string already holds.
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        if (output)
            output->append(buffer.data(), n);
    }
    const int status = ::pclose(pipe);
    // -1 stands for a shell that did not exit normally, for example one ended by a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string shellQuote(const std::string& text)
{
    // Nothing is special to the shell inside single quotes except the quote itself, which is
    // closed, escaped and reopened: it's becomes 'it'\''s'.
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

} // namespace TestSupport
