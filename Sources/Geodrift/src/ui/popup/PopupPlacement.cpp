#include "ui/popup/PopupPlacement.h"

namespace {

// Three quarters of half the frame's extra size, in whole pixels.
int gap(int frameExtent)
{
    const int half = frameExtent / 2;
    return half + half / 2;
}

// Moves the rectangle by the least amount that puts it inside the area; when it is larger, its
// left and top edges line up with the area's.
QRect keptInside(QRect rect, const QRect& area)
{
    if (area.isEmpty())
        return rect;
    if (rect.right() > area.right())
        rect.moveRight(area.right());
    if (rect.bottom() > area.bottom())
        rect.moveBottom(area.bottom());
    if (rect.left() < area.left())
        rect.moveLeft(area.left());
    if (rect.top() < area.top())
        rect.moveTop(area.top());
    return rect;
}

} // namespace

QRect popupGeometry(QRect popup, const QRect& trayIcon, const QRect& taskbar,
                    IDesktopPlatform::TaskbarEdge edge, const QSize& frame, const QRect& available)
{
    using Edge = IDesktopPlatform::TaskbarEdge;
    const int dx = gap(frame.width());
    const int dy = gap(frame.height());

    // No rectangle from the tray: the corner where trays usually are.
    if (trayIcon.left() > trayIcon.right() || trayIcon.top() > trayIcon.bottom()) {
        popup.moveBottomRight(available.bottomRight() - QPoint(dx, dy));
        return keptInside(popup, available);
    }

    const int iconCentre = (trayIcon.left() + trayIcon.right()) / 2;
    switch (edge) {
    case Edge::Bottom:
        popup.moveBottom(taskbar.top() - 1 - dy);
        popup.moveLeft(iconCentre - popup.width() / 2);
        break;
    case Edge::Top:
        popup.moveTop(taskbar.bottom() + 1 + dy);
        popup.moveLeft(iconCentre - popup.width() / 2);
        break;
    case Edge::Left:
        popup.moveLeft(taskbar.right() + 1 + dx);
        popup.moveBottom(trayIcon.bottom());
        break;
    case Edge::Right:
        popup.moveRight(taskbar.left() - 1 - dx);
        popup.moveBottom(trayIcon.bottom());
        break;
    case Edge::None:
        break;
    }
    return keptInside(popup, available);
}
