#pragma once

#include <string>

namespace files {

// Publishes a whole file on the stick: the bytes go to a temporary beside the target, are synced,
// and the temporary is renamed over the target (then the folder is synced). A failure leaves the
// earlier file as it was and no temporary behind.
class WholeFile
{
public:
    // Throws std::runtime_error naming the path and the cause.
    static void Write(const std::string& path, const std::string& bytes);
};

} // namespace files
