// Where the panel lies on Linux: the strip by which the available area is smaller than the
// screen, on the side nearest the tray icon.
#include "ui/common/TaskbarStrip.h"

#include <gtest/gtest.h>

namespace {

using Edge = IDesktopPlatform::TaskbarEdge;

TEST(TaskbarStrip, TheInsetSideNearestTheIconIsThePanel)
{
    const QRect screen(0, 0, 1280, 800);
    const struct
    {
        const char* name;
        QRect available;
        QPoint icon;
        Edge edge;
        QRect strip;
    } cases[] = {
        {"bottom panel", QRect(0, 0, 1280, 772), {1260, 786}, Edge::Bottom, QRect(0, 772, 1280, 28)},
        {"top panel", QRect(0, 32, 1280, 768), {1260, 16}, Edge::Top, QRect(0, 0, 1280, 32)},
        {"left panel", QRect(48, 0, 1232, 800), {24, 780}, Edge::Left, QRect(0, 0, 48, 800)},
        {"right panel", QRect(0, 0, 1232, 800), {1256, 780}, Edge::Right, QRect(1232, 0, 48, 800)},
        // A dock on the left and a panel at the top: the icon sits in the top one.
        {"two panels", QRect(48, 32, 1232, 768), {1260, 16}, Edge::Top, QRect(0, 0, 1280, 32)},
        {"no panel", screen, {1260, 786}, Edge::None, QRect()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Edge edge = Edge::Left;
        EXPECT_EQ(taskbarStrip(screen, c.available, c.icon, edge), c.strip);
        EXPECT_EQ(edge, c.edge);
    }
    // A second screen to the right: its own coordinates.
    Edge edge = Edge::None;
    EXPECT_EQ(taskbarStrip(QRect(1280, 0, 1920, 1080), QRect(1280, 0, 1920, 1040), {3000, 1060}, edge),
              QRect(1280, 1040, 1920, 40));
    EXPECT_EQ(edge, Edge::Bottom);
}

} // namespace
