#pragma once

#include <QFrame>
#include <QString>

class QTimer;

// A frame that shows a picture of the brand's resources as its centred background, or cycles
// through a numbered series of pictures (":/Popup/ic_spinner_%1.png", frames 1 to count) with a
// timer: the spinners and still icons of the tray pop-up and of the message screens.
//
// Threads: GUI thread only; the timer is a child of the frame.
class DynamicIconFrame : public QFrame
{
    Q_OBJECT

public:
    explicit DynamicIconFrame(QWidget* parent = nullptr);
    ~DynamicIconFrame() override;

    // Shows the picture (for a series, pattern holds "%1" where the frame number goes) and the
    // frame. The same series again continues where it stood, also after stop(); another pattern
    // starts at picture 1; a still picture (frameCount 1) removes the timer.
    void start(const QString& pattern, unsigned int frameCount);
    // Pauses a series; the picture shown stays.
    void stop();

    unsigned int currentFrame() const { return iCurrentFrame; }
    const QString& pattern() const { return iPattern; }

public slots:
    // The next picture of the series.
    void onTimer();

private:
    void deleteTimer();
    void showPicture(const QString& picture);
    QString picture(unsigned int frame) const;

    QTimer* iTimer = nullptr;
    QString iPattern;
    unsigned int iCurrentFrame = 1;
    unsigned int iFrameCount = 1;
};
