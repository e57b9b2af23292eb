// The desktop on Linux (X11 with an XEmbed tray, or a StatusNotifier host).
#include "ui/common/DesktopPlatform.h"
#include "ui/common/TaskbarStrip.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QWidget>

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
        return taskbarStrip(screen->geometry(), screen->availableGeometry(), trayIcon.center(), edge);
    }
};

} // namespace

IDesktopPlatform& systemDesktopPlatform()
{
    static LinuxDesktopPlatform platform;
    return platform;
}
