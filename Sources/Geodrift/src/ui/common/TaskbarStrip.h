#pragma once

#include "ui/common/IDesktopPlatform.h"

#include <QPoint>
#include <QRect>

// Where a panel (taskbar) lies on a screen whose available area is smaller than the screen: the
// strip between the two on the side nearest the point (the tray icon); a null rectangle and
// TaskbarEdge::None when the available area is the whole screen. Any thread.
QRect taskbarStrip(const QRect& screen, const QRect& available, const QPoint& near,
                   IDesktopPlatform::TaskbarEdge& edge);
