#pragma once

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace ChartfixTest {

// The files below a folder, by path relative to it ("P1/PRODUCT.NUC"); empty for a missing folder.
inline std::set<std::string> FilesBelow(const std::string& aFolder)
{
    std::set<std::string> files;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator entry(aFolder, error), end; !error && entry != end;
         entry.increment(error)) {
        if (entry->is_regular_file())
            files.insert(std::filesystem::relative(entry->path(), aFolder).string());
    }
    return files;
}

// The names of the entries right in a folder, sorted.
inline std::vector<std::string> NamesIn(const std::string& aFolder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(aFolder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace ChartfixTest
