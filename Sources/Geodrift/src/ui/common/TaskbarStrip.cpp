/*
 * Finds the panel by comparing a screen with its available area. It builds the four strips that
 * may lie between them, drops the empty ones and keeps the one nearest the given point.
 */
#include "ui/common/TaskbarStrip.h"

#include <array>
#include <limits>
#include <utility>

namespace {

// Horizontal plus vertical gap between point and rectangle; 0 when the point lies inside.
int distanceBetween(const QRect& rect, const QPoint& point)
{
    const int dx = qMax(0, qMax(rect.left() - point.x(), point.x() - rect.right()));
    const int dy = qMax(0, qMax(rect.top() - point.y(), point.y() - rect.bottom()));
    return dx + dy;
}

} // namespace

QRect taskbarStrip(const QRect& screen, const QRect& available, const QPoint& near,
                   IDesktopPlatform::TaskbarEdge& edge)
{
    using Edge = IDesktopPlatform::TaskbarEdge;
    // QRect's right() and bottom() are the last pixels inside, hence the + 1 and - 1. On a
    // 1920x1080 screen with rows 0 to 1039 available, the bottom strip covers rows 1040 to 1079.
    const std::array<std::pair<Edge, QRect>, 4> strips{{
        {Edge::Bottom, QRect(QPoint(screen.left(), available.bottom() + 1), screen.bottomRight())},
        {Edge::Left, QRect(screen.topLeft(), QPoint(available.left() - 1, screen.bottom()))},
        {Edge::Right, QRect(QPoint(available.right() + 1, screen.top()), screen.bottomRight())},
        {Edge::Top, QRect(screen.topLeft(), QPoint(screen.right(), available.top() - 1))},
    }};
    edge = Edge::None;
    QRect nearest;
    int nearestDistance = std::numeric_limits<int>::max();
    for (const auto& [side, strip] : strips) {
        if (strip.isEmpty())
            continue;
        const int distance = distanceBetween(strip, near);
        // On a tie the earlier strip stays: bottom, left, right, then top.
        if (distance < nearestDistance) {
            nearestDistance = distance;
            nearest = strip;
            edge = side;
        }
    }
    return nearest;
}
