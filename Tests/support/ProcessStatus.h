#pragma once

#include <fstream>
#include <string>

namespace TestSupport {

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM"); -1 when there is none.
inline long statusKiB(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field + ":", 0) == 0)
            return std::stol(line.substr(field.size() + 1));
    }
    return -1;
}

// Lets VmHWM start again from the current resident size.
inline void resetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The bytes this process has read so far (rchar of /proc/self/io), all its threads together.
inline long long bytesRead()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value) {
        if (key == "rchar:")
            return value;
    }
    return 0;
}

} // namespace TestSupport
