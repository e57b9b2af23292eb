#pragma once

#include "ui/common/IDesktopPlatform.h"

#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QVector>
#include <QWidget>

// The desktop for GUI tests: a tray that is available or not as the test says, a taskbar where
// the test puts it, and a record of the windows given a taskbar button or put on top. While it
// exists it stands in for the operating system's desktop (setDesktopPlatform).
//
// Threads: GUI thread only.
class RecordingDesktopPlatform : public IDesktopPlatform
{
public:
    struct Call
    {
        QString operation; // "ShowInTaskbar", "SetTopMost", "ClearTopMost"
        QPointer<QWidget> window;
    };

    RecordingDesktopPlatform();
    ~RecordingDesktopPlatform() override;
    RecordingDesktopPlatform(const RecordingDesktopPlatform&) = delete;
    RecordingDesktopPlatform& operator=(const RecordingDesktopPlatform&) = delete;

    void setSystemTrayAvailable(bool available) { iTrayAvailable = available; }
    void setTaskbar(const QRect& rect, TaskbarEdge edge);

    const QVector<Call>& calls() const { return iCalls; }
    // How often the operation was asked for this window.
    int count(const QString& operation, const QWidget* window) const;
    void clearCalls() { iCalls.clear(); }

    bool IsSystemTrayAvailable() const override { return iTrayAvailable; }
    void ShowInTaskbar(QWidget* window) override;
    void SetTopMost(QWidget* window) override;
    void ClearTopMost(QWidget* window) override;
    QRect TaskbarPlacement(const QRect& trayIcon, TaskbarEdge& edge) const override;

private:
    bool iTrayAvailable = true;
    QRect iTaskbar;
    TaskbarEdge iEdge = TaskbarEdge::None;
    QVector<Call> iCalls;
};
