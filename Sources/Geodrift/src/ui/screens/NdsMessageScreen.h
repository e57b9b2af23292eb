#pragma once

#include <QString>
#include <QWidget>
#include <QtGlobal>

class ScreenSupervisor;

namespace Ui {
class NdsMessageScreen;
}

// A full-page message of the map management screen: an icon, a title, a description and at most
// two buttons. It owns the catalogue of every such message (MessageScreenType) and reports which
// button was pressed, with the message type and the full map it concerns; the map management
// screen decides what happens. While the downloading message is shown it follows the progress of
// the full-map download.
//
// Threads: GUI thread only; onDownloadingProgress() arrives queued from the full-map thread. The
// highest byte count shown is one value for all instances, touched only on the GUI thread.
class NdsMessageScreen : public QWidget
{
    Q_OBJECT

public:
    enum MessageScreenType : qint32
    {
        FullMapResetScreen = 0,
        MandatoryFullMapScreen = 1,
        FullMapDownloadingScreen = 2,
        ConnectionLostScreen = 3,
        DownloadConnectionLostScreen = 4,
        UsbStickTooSmallScreen = 5,
        DownloadUsbStickFullScreen = 6,
        UsbStickFullScreen = 7,
        HeadUnitFullScreen = 8,
        StopDownloadScreen = 9,
        DiscardUpdateScreen = 10,
        UnsavedSettingsScreen = 11,
        FullMapDownloadFailedScreen = 12,
        QuitApplicationScreen = 13,
        SoftwareUpdateAvailableScreen = 14,
    };
    Q_ENUM(MessageScreenType)

    NdsMessageScreen(ScreenSupervisor* supervisor, QWidget* parent);
    ~NdsMessageScreen() override;

    // The message of a type that concerns a full map (types 0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 12, 14);
    // any other type only becomes the current type.
    void showMessage(MessageScreenType type, const QString& fullMapId);
    // The message of a type without a full map (types 3, 7, 8, 11, 13); likewise.
    void showMessage(MessageScreenType type);
    // Puts the content on the page; -1 as progress means no progress picture, -1 as map id no map
    // id, an empty button text no such button.
    void configure(const QString& title, const QString& description, const QString& primaryText,
                   const QString& secondaryText, int progressPercent, const QString& fullMapId, int mapId);

    // The type passed to the last showMessage.
    MessageScreenType currentType() const { return iCurrentType; }
    const Ui::NdsMessageScreen* form() const { return iForm; }

    // The progress picture's step (0 to 18) for a percentage.
    static int progressStep(int percent);

public slots:
    void onPrimaryButtonPressed();
    void onSecondaryButtonPressed();
    void onDownloadingProgress(QString fullMapId, qint64 bytesReceived, qint64 bytesTotal);

signals:
    void sendMessageScreenPrimaryButton(NdsMessageScreen::MessageScreenType iScreenId, QString fullMapId,
                                        int mapId);
    void sendMessageScreenSecondaryButton(NdsMessageScreen::MessageScreenType iScreenId, QString fullMapId,
                                          int mapId);

protected:
    void changeEvent(QEvent* event) override;

private:
    // The page of a message about a full map of the manager's table; false (nothing shown) when
    // the table does not know the map.
    bool showFullMapQuestion(MessageScreenType type, const QString& fullMapId);
    void showDownloading(const QString& mapName, const QString& fullMapId, qint64 received, qint64 total);
    void showSoftwareUpdate();
    // Both buttons disabled unless kept, the ids of the pressed button; false when nothing is to
    // be sent.
    bool answer(bool keepEnabled, bool sendWithoutIds, QString& fullMapId, int& mapId);

    bool iDownloadProgressShown = false;
    Ui::NdsMessageScreen* iForm;
    ScreenSupervisor* iStewardManager;
    MessageScreenType iCurrentType = FullMapResetScreen;
};
