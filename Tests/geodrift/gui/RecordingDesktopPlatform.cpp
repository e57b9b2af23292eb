/*
 * Logs window requests in one list and answers taskbar queries from values the test set before.
 * The destructor registers null, not the platform that was there before, so two instances must not
 * overlap.
 */
#include "RecordingDesktopPlatform.h"

#include "ui/common/DesktopPlatform.h"

RecordingDesktopPlatform::RecordingDesktopPlatform()
{
    setDesktopPlatform(this);
}

RecordingDesktopPlatform::~RecordingDesktopPlatform()
{
    setDesktopPlatform(nullptr);
}

void RecordingDesktopPlatform::setTaskbar(const QRect& rect, TaskbarEdge edge)
{
    iTaskbar = rect;
    iEdge = edge;
}

int RecordingDesktopPlatform::count(const QString& operation, const QWidget* window) const
{
    int found = 0;
    for (const Call& call : iCalls) {
        // The stored QPointer turns null when its widget is destroyed, so calls for a deleted
        // window no longer match its old address.
        if (call.operation == operation && call.window == window)
            ++found;
    }
    return found;
}

void RecordingDesktopPlatform::ShowInTaskbar(QWidget* window)
{
    iCalls.append({QStringLiteral("ShowInTaskbar"), window});
}

void RecordingDesktopPlatform::SetTopMost(QWidget* window)
{
    iCalls.append({QStringLiteral("SetTopMost"), window});
}

void RecordingDesktopPlatform::ClearTopMost(QWidget* window)
{
    iCalls.append({QStringLiteral("ClearTopMost"), window});
}

QRect RecordingDesktopPlatform::TaskbarPlacement(const QRect&, TaskbarEdge& edge) const
{
    edge = iEdge;
    return iTaskbar;
}
