/*
 * Shows a picture by writing it into the frame's own style sheet, and animates a series by
 * rewriting that sheet at each timer tick. start() sets the pattern, frame and timer; onTimer()
 * steps the frame number. The object name goes into the rule, so it has to be set before start().
 */
#include "ui/common/DynamicIconFrame.h"

#include <QTimer>

namespace {

// The frame is named in its own rule, so frames placed inside it never get the picture.
const char* const kStyle = "QFrame#%1\n{\n    background: url(%2);    background-repeat: no-repeat;\n"
                           "    background-position: center;\n}";

} // namespace

DynamicIconFrame::DynamicIconFrame(QWidget* parent) : QFrame(parent) {}

DynamicIconFrame::~DynamicIconFrame()
{
    deleteTimer();
}

void DynamicIconFrame::start(const QString& pattern, unsigned int frameCount)
{
    iFrameCount = frameCount;
    if (pattern != iPattern) {
        iPattern = pattern;
        iCurrentFrame = 1;
        deleteTimer();
        if (frameCount > 1) {
            iTimer = new QTimer(this);
            // Spreads the series over about one second: 18 frames give 1000 / 18 = 55 ms a
            // picture.
            iTimer->setInterval(static_cast<int>(1000 / frameCount));
            connect(iTimer, &QTimer::timeout, this, &DynamicIconFrame::onTimer);
        }
    }
    if (iTimer && !iTimer->isActive())
        iTimer->start();
    showPicture(picture(iCurrentFrame));
    setVisible(true);
}

void DynamicIconFrame::stop()
{
    if (iTimer)
        iTimer->stop();
}

void DynamicIconFrame::onTimer()
{
    if (iPattern.isEmpty() || iFrameCount == 0)
        return;
    // Frame numbers run from 1, so with 18 frames 17 gives 18 and 18 gives 1.
    iCurrentFrame = (iCurrentFrame % iFrameCount) + 1;
    showPicture(picture(iCurrentFrame));
}

void DynamicIconFrame::deleteTimer()
{
    if (!iTimer)
        return;
    iTimer->stop();
    disconnect(iTimer, &QTimer::timeout, this, &DynamicIconFrame::onTimer);
    delete iTimer;
    iTimer = nullptr;
}

QString DynamicIconFrame::picture(unsigned int frame) const
{
    // A still picture's path has no "%1", and arg() would warn about that.
    return iFrameCount > 1 ? iPattern.arg(frame) : iPattern;
}

void DynamicIconFrame::showPicture(const QString& picture)
{
    setStyleSheet(QString::fromLatin1(kStyle).arg(objectName(), picture));
}
