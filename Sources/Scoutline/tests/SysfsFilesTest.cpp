// The file and path helpers of the Linux probe.
#include "linux/SysfsFiles.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <unistd.h>

using ScoutlineImpl::linkTarget;
using ScoutlineImpl::readAttribute;

namespace {

TEST(SysfsFiles, LinkTargetsAreWorkedOutWithoutTouchingWhatTheyNameAt)
{
    QTemporaryDir folder;
    const std::string root = folder.path().toStdString();
    struct Case
    {
        const char* link;
        const char* target;
        std::optional<std::string> resolved;
    };
    // None of the targets exists, so the path has to be worked out from the text alone. From
    // root/dev/block, the two ".." of the first case drop "block" and "dev", leaving
    // root/devices/pci/block/sdb/sdb1. In "dotted", "a" and ".." cancel out. An absolute target
    // ignores the link's folder, and one that climbs above "/" gives nothing.
    const Case cases[] = {
        {"8:17", "../../devices/pci/block/sdb/sdb1", root + "/devices/pci/block/sdb/sdb1"},
        {"dotted", "./a/../b/./c", root + "/dev/block/b/c"},
        {"absolute", "/sys/devices/../class/x", std::string("/sys/class/x")},
        {"above the top", "/../../x", std::nullopt},
    };
    // mkdir() makes one level at a time, and the links below need their folder.
    ASSERT_EQ(::mkdir((root + "/dev").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((root + "/dev/block").c_str(), 0755), 0);
    for (const Case& c : cases) {
        const std::string link = root + "/dev/block/" + c.link;
        ASSERT_EQ(::symlink(c.target, link.c_str()), 0) << c.link;
        EXPECT_EQ(linkTarget(link), c.resolved) << c.link;
    }
    EXPECT_FALSE(linkTarget(root + "/dev")); // no link
    EXPECT_FALSE(linkTarget(root + "/missing"));
}

TEST(SysfsFiles, AttributesLoseOnlyTheirLineFeed)
{
    QTemporaryDir folder;
    const std::string path = folder.filePath("serial").toStdString();
    struct Case
    {
        const char* content;
        const char* value;
    };
    // Only the final line feed goes: spaces and inner line feeds stay. An empty file gives an
    // empty value, while a missing one gives no value.
    for (const Case& c : {Case{"4C53\n", "4C53"}, Case{" 4C53 \n", " 4C53 "}, Case{"", ""}, Case{"\n", ""},
                          Case{"a\nb\n", "a\nb"}}) {
        std::ofstream(path, std::ios::trunc) << c.content;
        EXPECT_EQ(readAttribute(path), std::optional<std::string>(c.value)) << c.content;
    }
    EXPECT_FALSE(readAttribute(folder.filePath("missing").toStdString()));
}

} // namespace
