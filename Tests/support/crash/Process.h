#pragma once

#include <map>
#include <string>
#include <vector>

namespace CrashTest {

// How a child process ended, with what it wrote to its standard output and error (through a pipe,
// so that its messages are no file changes).
struct Outcome
{
    bool exited = false;
    int status = 0; // the exit status, or the signal that ended it
    std::string output;

    bool succeeded() const { return exited && status == 0; }
    bool killed() const;
};

// Runs a program with the environment of this process plus the given variables, and waits for it.
Outcome runProgram(const std::vector<std::string>& arguments,
                   const std::map<std::string, std::string>& variables);

} // namespace CrashTest
