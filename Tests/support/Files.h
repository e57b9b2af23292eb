#pragma once

#include <string>

namespace TestSupport {

std::string readFile(const std::string& path);
// Creates missing parent folders.
void writeFile(const std::string& path, const std::string& content);
bool exists(const std::string& path);

// Runs a shell command; answers its exit status and, when wanted, its standard output.
int run(const std::string& command, std::string* output = nullptr);
// Quotes a text for the shell.
std::string shellQuote(const std::string& text);

} // namespace TestSupport
