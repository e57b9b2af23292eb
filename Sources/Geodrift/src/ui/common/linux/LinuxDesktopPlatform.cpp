// The desktop on Linux (X11 with an XEmbed tray, or a StatusNotifier host).
#include "ui/common/DesktopPlatform.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QWidget>

#include <array>
#include <limits>

namespace {

class LinuxDesktopPlatform final : public IDesktopPlatform
{
public:
    bool IsSystemTrayAvailable() const override { return QSystemTrayIcon::isSystemTrayAvailable(); }

    // A top-level window without the skip-taskbar hint already has its taskbar entry.
    void ShowInTaskbar(QWidget*) override {}

    // Toggling Qt::WindowStaysOnTopHint would re-create the native window (and hide it); raising
    // and activating is what the window managers honour.
    void SetTopMost(QWidget* window) override
    {
        if (!window || !window->isVisible())
            return;
        window->raise();
        window->activateWindow();
    }

    void ClearTopMost(QWidget*) override {}

    // The panel is the strip by which the available area of the tray icon's screen is smaller
    // than the screen; with panels on several edges the one nearest the icon counts.
    QRect TaskbarPlacement(const QRect& trayIcon, TaskbarEdge& edge) const override
    {
        edge = TaskbarEdge::None;
        QScreen* screen = QGuiApplication::screenAt(trayIcon.center());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (!screen)
            return QRect();
        const QRect whole = screen->geometry();
        const QRect available = screen->availableGeometry();
        const std::array<std::pair<TaskbarEdge, QRect>, 4> strips{{
            {TaskbarEdge::Bottom, QRect(QPoint(whole.left(), available.bottom() + 1), whole.bottomRight())},
            {TaskbarEdge::Left, QRect(whole.topLeft(), QPoint(available.left() - 1, whole.bottom()))},
            {TaskbarEdge::Right, QRect(QPoint(available.right() + 1, whole.top()), whole.bottomRight())},
            {TaskbarEdge::Top, QRect(whole.topLeft(), QPoint(whole.right(), available.top() - 1))},
        }};
        QRect nearest;
        int nearestDistance = std::numeric_limits<int>::max();
        for (const auto& [side, strip] : strips) {
            if (strip.isEmpty())
                continue;
            const int distance = distanceBetween(strip, trayIcon.center());
            if (distance < nearestDistance) {
                nearestDistance = distance;
                nearest = strip;
                edge = side;
            }
        }
        return nearest;
    }

private:
    static int distanceBetween(const QRect& rect, const QPoint& point)
    {
        const int dx = qMax(0, qMax(rect.left() - point.x(), point.x() - rect.right()));
        const int dy = qMax(0, qMax(rect.top() - point.y(), point.y() - rect.bottom()));
        return dx + dy;
    }
};

} // namespace

IDesktopPlatform& systemDesktopPlatform()
{
    static LinuxDesktopPlatform platform;
    return platform;
}
