#pragma once

#include <cstdint>
#include <string>

namespace TestSupport {

// Tar archives for the extractor's tests and benchmark, made by independent tools: GNU tar for
// real archives, python's tarfile (with raw block edits) for hostile ones.
class TarArchives
{
public:
    // A tree with the cases that matter to a tar reader: empty files and folders, sizes at the
    // block boundaries (511, 512, 513, 1000, 1024 ...), larger files spanning many pieces, a name
    // of exactly 100 characters, paths longer than 100 characters (ustar prefix), blanks and UTF-8.
    static void MakeSampleTree(const std::string& folder);

    // A tree shaped like a map of about `bytes` bytes, for benchmarks: region folders with a few
    // large database files, middle-sized and small ones, an empty one.
    static void MakeMapTree(const std::string& folder, std::uint64_t bytes);

    // GNU tar's archive of a map tree of about `bytes` bytes (made beside the archive and removed
    // again), for benchmarks; answers the archive's size.
    static std::uint64_t MakeMapArchive(const std::string& archive, std::uint64_t bytes);

    // tar --format=ustar of every top-level entry of folder, sorted by name.
    static void GnuTar(const std::string& folder, const std::string& archive);
    // tar -xf archive -C folder (folder is made).
    static void GnuUntar(const std::string& archive, const std::string& folder);

    // Runs a python3 body with tarfile imported and these helpers, writing to the file `out`:
    //   header(name, size=0, type=tarfile.REGTYPE, linkname="", fmt=tarfile.USTAR_FORMAT) -> bytes
    //   data(content) -> content padded to 512 bytes;  end() -> two zero blocks
    //   rechecksum(block) -> the block with its checksum made right
    static void PythonTar(const std::string& archive, const std::string& body);

    // Whether diff -r finds the trees equal; differences receives its output.
    static bool SameTree(const std::string& a, const std::string& b, std::string* differences = nullptr);

    // Deterministic content of the given size (differs by position and seed).
    static std::string Content(std::size_t size, unsigned seed);
};

} // namespace TestSupport
