#pragma once

#include "ui/common/IDesktopPlatform.h"

#include <QRect>
#include <QSize>

// Where the tray pop-up goes, given everything the desktop says. Any thread (a pure function).
//
// popup: its geometry after the refresh (only the size counts when it is moved). trayIcon: the
// icon's rectangle; a null or inverted one means the tray gave none (StatusNotifier trays), and
// the pop-up goes to the bottom-right corner of the available area. taskbar, edge: the panel and
// the screen edge it sits on (TaskbarEdge::None: the pop-up keeps its place). frame: the window
// frame's extra width and height (0 for a frameless window), of which three quarters of each half
// are kept as a gap. available: the available area of the tray icon's screen.
//
// Against a panel at the bottom or the top the pop-up is centred over the icon, beside one on the
// left or the right its bottom lines up with the icon's; it touches the panel. Whatever the edge,
// the result lies inside the available area on every side (the top-left wins when it is larger).
QRect popupGeometry(QRect popup, const QRect& trayIcon, const QRect& taskbar,
                    IDesktopPlatform::TaskbarEdge edge, const QSize& frame, const QRect& available);
