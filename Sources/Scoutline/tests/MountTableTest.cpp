// Reading the kernel's mount table.
#include "linux/MountTable.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>

using ScoutlineImpl::decodeMountField;
using ScoutlineImpl::MountEntry;
using ScoutlineImpl::parseMountInfoLine;
using ScoutlineImpl::readMountTable;

namespace {

// A backslash followed by three octal digits becomes one byte: 040 is 4 * 8 = 32, a space.
// Everything else must come back unchanged: "cut\04" has only two digits, 9 is not an octal digit,
// and the backslash that ends a text has nothing after it.
TEST(MountTable, DecodesTheKernelsOctalEscapes)
{
    struct Case
    {
        const char* field;
        const char* decoded;
    };
    const Case cases[] = {
        {"/media/user/MY\\040STICK", "/media/user/MY STICK"},
        {"a\\011b\\012c", "a\tb\nc"},
        {"back\\134slash", "back\\slash"},
        {"\\040\\040", "  "},
        {"plain", "plain"},
        {"cut\\04", "cut\\04"},
        {"not\\999octal", "not\\999octal"},
        {"end\\", "end\\"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeMountField(c.field), c.decoded) << c.field;
}

TEST(MountTable, ReadsTheFieldsAroundAnyNumberOfOptionalOnes)
{
    struct Case
    {
        const char* line;
        unsigned major;
        unsigned minor;
        const char* root;
        const char* mountPoint;
        const char* fsType;
        const char* source;
    };
    // The lone "-" ends the optional fields, so type and source have no fixed column: the first
    // line has one optional field, the second none, the third three. The escapes in mount point
    // and source must come back decoded.
    const Case cases[] = {
        {"36 35 98:0 /mnt1 /mnt2 rw,noatime master:1 - ext3 /dev/root rw,errors=continue", 98, 0, "/mnt1",
         "/mnt2", "ext3", "/dev/root"},
        {"27 1 254:0 / / rw,relatime - ext4 /dev/vda rw,discard", 254, 0, "/", "/", "ext4", "/dev/vda"},
        {"90 27 8:17 / /media/user/MY\\040STICK rw,nosuid shared:51 master:3 propagate_from:2 - vfat "
         "/dev/sdb1 rw",
         8, 17, "/", "/media/user/MY STICK", "vfat", "/dev/sdb1"},
        {"91 27 0:52 / /home/user/remote rw - fuse.sshfs user@host:/srv rw,user_id=1000", 0, 52, "/",
         "/home/user/remote", "fuse.sshfs", "user@host:/srv"},
        {"92 27 259:3 / /mnt/x rw - ext4 /dev/disk\\040a rw", 259, 3, "/", "/mnt/x", "ext4", "/dev/disk a"},
    };
    for (const Case& c : cases) {
        const std::optional<MountEntry> entry = parseMountInfoLine(c.line);
        // Ends the test on a refused line, because the checks below dereference the entry.
        ASSERT_TRUE(entry) << c.line;
        EXPECT_EQ(entry->device.major, c.major) << c.line;
        EXPECT_EQ(entry->device.minor, c.minor) << c.line;
        EXPECT_EQ(entry->root, c.root) << c.line;
        EXPECT_EQ(entry->mountPoint, c.mountPoint) << c.line;
        EXPECT_EQ(entry->fsType, c.fsType) << c.line;
        EXPECT_EQ(entry->source, c.source) << c.line;
    }
}

TEST(MountTable, RefusesMalformedLines)
{
    // In order: nothing at all, no "-" separator, no source after the type, a device number
    // without ":", a major that is no number, a negative minor, and a line that stops after the
    // device number.
    for (const char* line : {
             "",
             "36 35 98:0 /mnt1 /mnt2 rw,noatime master:1 ext3 /dev/root rw",
             "36 35 98:0 /mnt1 /mnt2 rw - ext3",
             "36 35 98 / /mnt2 rw - ext3 /dev/root rw",
             "36 35 x:0 / /mnt2 rw - ext3 /dev/root rw",
             "36 35 8:-1 / /mnt2 rw - ext3 /dev/root rw",
             "36 35 8:1",
         })
        EXPECT_FALSE(parseMountInfoLine(line)) << line;
}

TEST(MountTable, ReadsEveryGoodLineOfAFileAndSkipsTheRest)
{
    QTemporaryDir folder;
    const std::string path = folder.filePath("mountinfo").toStdString();
    // The stream is a temporary, so the file is flushed and closed when this statement ends,
    // before the table is read.
    std::ofstream(path) << "21 27 0:20 / /proc rw - proc proc rw\n"
                        << "garbage\n"
                        << "90 27 8:17 / /media/a rw - vfat /dev/sdb1 rw\n";
    const std::vector<MountEntry> entries = readMountTable(path);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].mountPoint, "/proc");
    EXPECT_EQ(entries[1].mountPoint, "/media/a");
    // A missing file gives an empty table, not an exception.
    EXPECT_TRUE(readMountTable(folder.filePath("missing").toStdString()).empty());
}

TEST(MountTable, ReadsThisMachinesTable)
{
    // The live table of the test process, so this case needs Linux's /proc. Only "/" is looked
    // for, as the other mounts differ between machines.
    const std::vector<MountEntry> entries = readMountTable("/proc/self/mountinfo");
    ASSERT_FALSE(entries.empty());
    bool rootFound = false;
    for (const MountEntry& entry : entries)
        rootFound = rootFound || entry.mountPoint == "/";
    EXPECT_TRUE(rootFound);
}

} // namespace
