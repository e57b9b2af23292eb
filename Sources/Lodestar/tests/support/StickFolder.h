#pragma once

#include "Files.h"
#include "TempDir.h"

#include <QString>

#include <set>
#include <sstream>
#include <string>

namespace LodestarTest {

// A stick path S with its update folder S/VeltorNDSUpdate, for the checksum file and the finaliser.
class StickFolder
{
public:
    std::string root() const { return iFolder.path(); }
    QString rootQ() const { return QString::fromStdString(root()); }
    std::string updateFolder() const { return iFolder.file("VeltorNDSUpdate"); }
    std::string file(const std::string& aRelative) const { return updateFolder() + "/" + aRelative; }
    std::string checksumFile() const { return file("CHECKSUMS.MD5"); }

    void write(const std::string& aRelative, const std::string& aContent) const
    {
        TestSupport::writeFile(file(aRelative), aContent);
    }

    // `md5sum -c --strict` in the update folder: 0 when every line is well formed and every file matches.
    int md5sumCheck() const
    {
        return TestSupport::run("cd " + TestSupport::shellQuote(updateFolder()) +
                                " && md5sum -c --strict --quiet CHECKSUMS.MD5 >/dev/null 2>&1");
    }

    // The regular, non-hidden files of the update folder but CHECKSUMS.MD5, as find sees them.
    std::multiset<std::string> filesOnDisk() const
    {
        std::string output;
        TestSupport::run("cd " + TestSupport::shellQuote(updateFolder()) +
                             " && find . -type f ! -path '*/.*' ! -name CHECKSUMS.MD5",
                         &output);
        return linesWithoutDotSlash(output);
    }

    // The paths the checksum file lists (everything after "  ./" on each line).
    std::multiset<std::string> listedFiles() const
    {
        std::multiset<std::string> paths;
        std::istringstream lines(TestSupport::readFile(checksumFile()));
        for (std::string line; std::getline(lines, line);)
            paths.insert(line.substr(line.find("  ./") + 4));
        return paths;
    }

private:
    static std::multiset<std::string> linesWithoutDotSlash(const std::string& aText)
    {
        std::multiset<std::string> paths;
        std::istringstream lines(aText);
        for (std::string line; std::getline(lines, line);)
            paths.insert(line.substr(2));
        return paths;
    }

    TestSupport::TempDir iFolder;
};

} // namespace LodestarTest
