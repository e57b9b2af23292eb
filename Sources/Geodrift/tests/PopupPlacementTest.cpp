// Where the tray pop-up goes against the panel: each edge, no edge, no tray rectangle, the
// screen's corners, with a frameless window and with a framed one.
#include "ui/popup/PopupPlacement.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Edge = IDesktopPlatform::TaskbarEdge;

// A 1280 × 800 screen; the pop-up is 242 × 300 and starts at (100, 100).
const QRect kScreen(0, 0, 1280, 800);
// Sizes in the expectations follow QRect's inclusive edges: right() is left + width - 1. A 242 ×
// 300 pop-up whose right edge is 1279 starts at 1279 - 241 = 1038, which is why the table
// subtracts 241 and 299 rather than 242 and 300.
const QRect kStart(100, 100, 242, 300);

// Distance left between the pop-up and the panel or screen corner. Top and bottom panels use only
// dy, side panels only dx, and the corner placement uses both.
struct Gap
{
    int dx;
    int dy;
};

struct PlacementCase
{
    const char* name;
    QRect tray;
    QRect taskbar;
    Edge edge;
    // Right and bottom limits read from this rectangle are inclusive too: QRect(0, 0, 1280, 760)
    // ends at 1279 and 759.
    QRect available;
    // The expected geometry for the window frame's gaps.
    std::function<QRect(Gap)> expected;
};

// Three quarters of half the frame: 8 wide gives 6, 30 high gives 22.
const QSize kFrame(8, 30);
const Gap kFramedGap{6, 22};
const Gap kFramelessGap{0, 0};

// The size is always that of kStart, so an expectation built here also fails if the placement
// resizes the pop-up.
QRect at(int left, int top)
{
    return QRect(QPoint(left, top), kStart.size());
}

// The edge cases come from clamping. An icon at 1250 has its centre at (1250 + 1273) / 2 = 1261,
// so the wanted left is 1140 and the right edge would be 1381; it is pushed back to 1038. Beside a
// left panel, an icon at y 100 ends at 123, which wants the top at 123 - 299 = -176 and gets 0. A
// clamped coordinate takes no gap, only the one measured away from the panel does.
const PlacementCase kCases[] = {
    {"bottom panel: above the panel, centred over the icon", QRect(1000, 768, 24, 24),
     QRect(0, 760, 1280, 40), Edge::Bottom, QRect(0, 0, 1280, 760),
     // centre (1000 + 1023) / 2 = 1011, left 1011 - 121 = 890; bottom 759 - dy
     [](Gap g) { return at(890, 759 - g.dy - 299); }},
    {"bottom panel, icon at the right edge: pushed left", QRect(1250, 768, 24, 24), QRect(0, 760, 1280, 40),
     Edge::Bottom, QRect(0, 0, 1280, 760), [](Gap g) { return at(1279 - 241, 759 - g.dy - 299); }},
    {"bottom panel, icon at the left edge: pushed right", QRect(2, 768, 24, 24), QRect(0, 760, 1280, 40),
     Edge::Bottom, QRect(0, 0, 1280, 760), [](Gap g) { return at(0, 759 - g.dy - 299); }},
    {"top panel: below the panel, centred over the icon", QRect(1000, 3, 24, 24), QRect(0, 0, 1280, 30),
     Edge::Top, QRect(0, 30, 1280, 770), [](Gap g) { return at(890, 30 + g.dy); }},
    {"top panel, icon at the right edge", QRect(1250, 3, 24, 24), QRect(0, 0, 1280, 30), Edge::Top,
     QRect(0, 30, 1280, 770), [](Gap g) { return at(1038, 30 + g.dy); }},
    {"top panel, icon at the left edge", QRect(0, 3, 24, 24), QRect(0, 0, 1280, 30), Edge::Top,
     QRect(0, 30, 1280, 770), [](Gap g) { return at(0, 30 + g.dy); }},
    {"left panel: beside it, bottoms lined up", QRect(12, 700, 24, 24), QRect(0, 0, 48, 800), Edge::Left,
     QRect(48, 0, 1232, 800), [](Gap g) { return at(48 + g.dx, 723 - 299); }},
    {"left panel, icon near the top: kept on the screen", QRect(12, 100, 24, 24), QRect(0, 0, 48, 800),
     Edge::Left, QRect(48, 0, 1232, 800), [](Gap g) { return at(48 + g.dx, 0); }},
    {"right panel: beside it, bottoms lined up", QRect(1244, 700, 24, 24), QRect(1232, 0, 48, 800),
     Edge::Right, QRect(0, 0, 1232, 800), [](Gap g) { return at(1231 - g.dx - 241, 723 - 299); }},
    {"right panel, icon near the top: kept on the screen", QRect(1244, 10, 24, 24), QRect(1232, 0, 48, 800),
     Edge::Right, QRect(0, 0, 1232, 800), [](Gap g) { return at(1231 - g.dx - 241, 0); }},
    {"no panel: the pop-up keeps its place", QRect(1000, 768, 24, 24), QRect(), Edge::None, kScreen,
     [](Gap) { return kStart; }},
    {"no tray rectangle: the bottom-right corner of the available area", QRect(), QRect(0, 760, 1280, 40),
     Edge::Bottom, QRect(0, 0, 1280, 760), [](Gap g) { return at(1279 - g.dx - 241, 759 - g.dy - 299); }},
    {"inverted tray rectangle counts as none", QRect(QPoint(10, 10), QPoint(5, 5)), QRect(), Edge::None,
     kScreen, [](Gap g) { return at(1279 - g.dx - 241, 799 - g.dy - 299); }},
};

TEST(PopupPlacement, EveryEdgeFramelessAndFramed)
{
    for (const PlacementCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // Each case runs twice with the same input except for the frame size, so a difference
        // between the two results can only come from the gap.
        EXPECT_EQ(popupGeometry(kStart, c.tray, c.taskbar, c.edge, QSize(0, 0), c.available),
                  c.expected(kFramelessGap))
            << "frameless";
        EXPECT_EQ(popupGeometry(kStart, c.tray, c.taskbar, c.edge, kFrame, c.available),
                  c.expected(kFramedGap))
            << "framed";
    }
}

TEST(PopupPlacement, APopupOutsideTheAvailableAreaIsBroughtBackOnEverySide)
{
    // The inclusive limits are 1047 and 729, so a 242 × 300 pop-up fits with its left in 48..806
    // and its top in 30..430.
    const QRect available(48, 30, 1000, 700);
    // Each start breaks one limit only: left, right, top, then bottom.
    for (const QPoint start : {QPoint(-500, 100), QPoint(2000, 100), QPoint(100, -400), QPoint(100, 1400)}) {
        SCOPED_TRACE(start.x());
        // With Edge::None and a valid tray rectangle the start position is kept, so only the
        // clamping moves the pop-up.
        const QRect placed = popupGeometry(QRect(start, kStart.size()), QRect(500, 500, 24, 24), QRect(),
                                           Edge::None, QSize(), available);
        EXPECT_TRUE(available.contains(placed)) << testing::PrintToString(placed);
    }
    // Larger than the area: its top-left corner is the area's.
    const QRect tall(100, 100, 242, 900);
    // The height of 900 exceeds the area's 700, so the top goes to 30 and the bottom runs past the
    // area. The left of 100 already fits and stays.
    EXPECT_EQ(popupGeometry(tall, QRect(500, 500, 24, 24), QRect(), Edge::None, QSize(), available).topLeft(),
              QPoint(100, 30));
}

} // namespace
