#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace TestSupport {

std::string readFile(const std::string& path);
// Creates missing parent folders.
void writeFile(const std::string& path, const std::string& content);
bool exists(const std::string& path);

// Deterministic bytes that do not compress (xorshift64), different for every seed: in memory, or
// written to a file in pieces of 1 MiB (the same bytes as in memory). Throws when the file cannot
// be written.
std::string pseudoRandomBytes(std::size_t size, std::uint64_t seed = 0);
void writePseudoRandomFile(const std::string& path, std::uint64_t size, std::uint64_t seed = 0);

// Runs a shell command; answers its exit status and, when wanted, its standard output.
int run(const std::string& command, std::string* output = nullptr);
// Quotes a text for the shell.
std::string shellQuote(const std::string& text);

} // namespace TestSupport
