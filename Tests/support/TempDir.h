#pragma once

#include <string>

namespace TestSupport {

// A fresh folder below the system's temporary folder, removed with its content on destruction.
class TempDir
{
public:
    TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();

    const std::string& path() const { return mPath; }
    // path() + "/" + relative
    std::string file(const std::string& relative) const;

private:
    std::string mPath;
};

} // namespace TestSupport
