/*
 * Makes file trees with repeatable content, packs and unpacks them with the system's tar, and
 * compares the results with diff. Archives that tar would not write are put together by a Python
 * script around a body given by the test. The outside commands, apart from diff, go through
 * mustRun, which turns a failure into an exception.
 */
#include "TarArchives.h"

#include "Files.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace TestSupport {
namespace {

void mustRun(const std::string& command)
{
    std::string output;
    // Error output is folded into the captured text, so the exception shows what the tool
    // complained about.
    if (run(command + " 2>&1", &output) != 0)
        throw std::runtime_error("command failed: " + command + "\n" + output);
}

} // namespace

// A xorshift generator, so the same size and seed give the same bytes on every run. The arithmetic
// is unsigned and 32 bits wide, and wrapping is part of it.
std::string TarArchives::Content(std::size_t size, unsigned seed)
{
    std::string content(size, '\0');
    std::uint32_t state = 2463534242u ^ (seed * 2654435761u);
    for (std::size_t i = 0; i < size; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        content[i] = static_cast<char>(state & 0xFF);
    }
    return content;
}

void TarArchives::MakeSampleTree(const std::string& folder)
{
    namespace fs = std::filesystem;
    fs::create_directories(folder + "/empty folder");
    fs::create_directories(folder + "/maps/NAM/tiles");
    // Many of these sizes sit around the 512-byte blocks of tar: 511 needs one byte of padding,
    // 512 none and 513 needs 511. A size of 0 has a header and no data.
    const std::size_t sizes[] = {0, 1, 100, 511, 512, 513, 1000, 1024, 10241, 65536, 300001};
    // A new seed for each file makes the contents differ, so data that ends up in the wrong file
    // shows in a comparison.
    unsigned seed = 1;
    for (const std::size_t size : sizes)
        writeFile(folder + "/maps/NAM/tiles/block_" + std::to_string(size) + ".nds", Content(size, seed++));
    writeFile(folder + "/maps/PRODUCT.NDS", Content(70000, seed++));
    writeFile(folder + "/Straße und Ümlaut.txt", "UTF-8 name\n");
    writeFile(folder + "/" + std::string(100, 'n'), Content(777, seed++)); // name fills its field
    std::string deep = folder + "/long";
    // Each level adds 29 characters, so the folder is 4 + 4 * 29 = 120 long inside the archive.
    // That is too long for the 100-byte name field of ustar and fits its 155-byte prefix field.
    for (int i = 0; i < 4; ++i)
        deep += "/level_" + std::to_string(i) + "_" + std::string(20, static_cast<char>('a' + i));
    writeFile(deep + "/" + std::string(100, 'f'), Content(2049, seed++)); // prefix field and full name
    writeFile(deep + "/short.bin", Content(4096, seed++));
}

void TarArchives::MakeMapTree(const std::string& folder, std::uint64_t bytes)
{
    // One block is written again and again, so a tree of many gigabytes needs just 1 MiB of
    // memory.
    const std::string block = Content(1 << 20, 9);
    std::uint64_t written = 0;
    for (int region = 0; written < bytes; ++region) {
        const std::string dir = folder + "/ROOT/REGION_" + std::to_string(region);
        std::filesystem::create_directories(dir);
        const std::uint64_t sizes[] = {96u << 20, 24u << 20, 3u << 20, 700u << 10, 4097, 1, 0};
        for (std::size_t i = 0; i < sizeof sizes / sizeof *sizes && written < bytes; ++i) {
            // The last file is cut to what is left. For 100 MiB, the first file gets 96 MiB, the
            // second gets 4 MiB, and both loops end. For 0 bytes not even a folder is made.
            const std::uint64_t size = std::min<std::uint64_t>(sizes[i], bytes - written);
            std::FILE* out = std::fopen((dir + "/FILE_" + std::to_string(i) + ".NDS").c_str(), "wb");
            if (!out)
                throw std::runtime_error("cannot create a file in " + dir);
            for (std::uint64_t left = size; left > 0;) {
                const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, block.size()));
                if (std::fwrite(block.data(), 1, n, out) != n) {
                    std::fclose(out);
                    throw std::runtime_error("cannot write a file in " + dir);
                }
                left -= n;
            }
            std::fclose(out);
            written += size;
        }
    }
}

std::uint64_t TarArchives::MakeMapArchive(const std::string& archive, std::uint64_t bytes)
{
    // The tree lies beside the archive until it is packed, so the disk needs room for both. The
    // size returned is that of the archive, with its headers and padding, and so is larger than
    // the bytes asked for.
    const std::string tree = archive + ".tree";
    MakeMapTree(tree, bytes);
    GnuTar(tree, archive);
    std::filesystem::remove_all(tree);
    return std::filesystem::file_size(archive);
}

void TarArchives::GnuTar(const std::string& folder, const std::string& archive)
{
    std::string names;
    // Naming the top entries, rather than packing ".", stores them as "maps/..." without a leading
    // "./" and without an entry for the folder itself.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names += " " + shellQuote(entry.path().filename().string());
    mustRun("tar --format=ustar --sort=name -C " + shellQuote(folder) + " -cf " + shellQuote(archive) +
            names);
}

void TarArchives::GnuUntar(const std::string& archive, const std::string& folder)
{
    // tar changes into the folder given with -C and fails when it does not exist.
    std::filesystem::create_directories(folder);
    mustRun("tar -xf " + shellQuote(archive) + " -C " + shellQuote(folder));
}

void TarArchives::PythonTar(const std::string& archive, const std::string& body)
{
    // The body runs between these helpers and the close, and writes its blocks to "out" itself,
    // including end() if the archive is to have its closing zero blocks. data() pads to full
    // blocks: 513 bytes get 511 zeros, 512 get none. rechecksum() is for a header changed after
    // header() built it, and counts the checksum field as spaces, as tar does.
    const std::string script = R"PY(
import sys, tarfile
out = open(sys.argv[1], "wb")
def header(name, size=0, type=tarfile.REGTYPE, linkname="", fmt=tarfile.USTAR_FORMAT):
    info = tarfile.TarInfo(name)
    info.size = size
    info.type = type
    info.linkname = linkname
    info.mtime = 1700000000
    return info.tobuf(fmt, "utf-8", "surrogateescape")
def data(content):
    return content + b"\0" * ((512 - len(content) % 512) % 512)
def end():
    return b"\0" * 1024
def rechecksum(block):
    block = bytearray(block[:148] + b" " * 8 + block[156:512])
    block[148:156] = b"%06o\0 " % sum(block)
    return bytes(block)
)PY" + body + "\nout.close()\n";
    const std::string scriptFile = archive + ".py";
    writeFile(scriptFile, script);
    mustRun(std::string(GEODRIFT_PYTHON3) + " -B " + shellQuote(scriptFile) + " " + shellQuote(archive));
    std::filesystem::remove(scriptFile);
}

bool TarArchives::SameTree(const std::string& a, const std::string& b, std::string* differences)
{
    std::string output;
    const int status = run("diff -r " + shellQuote(a) + " " + shellQuote(b) + " 2>&1", &output);
    // Filled in either case, so it becomes empty when the trees match.
    if (differences)
        *differences = output;
    // diff answers 0 just for equal trees. Differences and its own errors, such as a missing
    // folder, both count as not the same.
    return status == 0;
}

} // namespace TestSupport
