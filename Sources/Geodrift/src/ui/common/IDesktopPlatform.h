#pragma once

#include <QRect>

class QWidget;

// What the tray and the screens need of the desktop shell beyond Qt's widgets: whether a system
// tray shows icons, a taskbar button for a window, keeping a window above the others, and where
// the taskbar lies. One implementation per operating system (linux/, windows/); the tests put a
// recording fake in its place (setDesktopPlatform).
//
// Threads: GUI thread only.
class IDesktopPlatform
{
public:
    // The screen edge that the taskbar (panel) sits on.
    enum class TaskbarEdge
    {
        None = -1,
        Bottom = 0,
        Left = 1,
        Right = 2,
        Top = 3,
    };

    virtual ~IDesktopPlatform();

    // A system tray shows icons now.
    virtual bool IsSystemTrayAvailable() const = 0;
    // The top-level window gets a taskbar button of its own (the application-window style).
    virtual void ShowInTaskbar(QWidget* window) = 0;
    // The window comes above all others (top-most).
    virtual void SetTopMost(QWidget* window) = 0;
    // The window leaves the top-most band again.
    virtual void ClearTopMost(QWidget* window) = 0;
    // The taskbar's rectangle on the screen of the tray icon's rectangle and the edge it sits on;
    // a null rectangle and TaskbarEdge::None when there is none or it cannot be found.
    virtual QRect TaskbarPlacement(const QRect& trayIcon, TaskbarEdge& edge) const = 0;
};
