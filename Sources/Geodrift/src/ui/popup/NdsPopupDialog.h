#pragma once

#include "state/ApplicationState.h"

#include <QDialog>
#include <QRect>

class QTimer;
class ScreenSupervisor;

namespace Ui {
class NdsPopupDialog;
}

// The small frameless window beside the tray icon: a status line for the USB stick, then an
// icon, a title, a large number, a text and up to two links chosen by the application state. It
// fades out five seconds after it was shown unless the pointer rests on it; its links and its
// content area ask the main window to open the application, retry the failed step or drop the
// device. The main window creates it, hands it every state, places it and shows it.
//
// Threads: GUI thread only; the supervisor is called directly. Nothing is locked.
class NdsPopupDialog : public QDialog
{
    Q_OBJECT

public:
    // What a link button does; its "LinkId" property holds one of these.
    enum LinkId
    {
        LinkSupport = 1,       // the support page in the browser
        LinkManageMaps = 2,    // the application (the full-map page while one downloads)
        LinkUpdateFullMap = 5, // the full-map page
        LinkRetry = 6,         // the device check again, or the failed step
        LinkUnderstood = 7,    // back to idle
        LinkToolUpdate = 8,    // the new-version page
    };

    // How long the pop-up stays before it fades, one fade step, and the wait before a full-map
    // download that a retry resumes opens its page.
    static constexpr int kLeaveMs = 5000;
    static constexpr int kFadeStepMs = 200;
    static constexpr int kResumeFullMapMs = 10000;

    NdsPopupDialog(ScreenSupervisor* supervisor, QWidget* parent);
    ~NdsPopupDialog() override;

    // Stores the state when it differs; refreshes nothing by itself.
    void setState(ApplicationState state);
    ApplicationState state() const { return iState; }
    // Refreshes the content and places the pop-up against the tray icon's rectangle; leaves it
    // hidden.
    void placeNearTrayIcon(const QRect& trayIconGeometry);
    // Applies ":/Styles/NdsPopupDialog.qss" again (after the brand's resources were replaced).
    void reloadStyleSheet();

    // Showing restores full opacity and starts the 5 s before the fade; hiding stops both timers.
    void setVisible(bool visible) override;

signals:
    // The content area was clicked (internal).
    void hoverAreaClicked();
    void showMainWindow();
    void showWholechart();
    void showNewUpdateWindow();

public slots:
    void onLeaveTimeout();
    void onFadeTimeout();
    void onOpenMainWindow();
    void onOpenNewUpdateWindow();
    void onUpdateMap();
    void onLinkButtonClicked();

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateStatusLine();
    void updateContent();
    void startLeaveTimer();
    void startFadeOut();
    void stopTimers();
    // The large number of ChartfixesAvailable: the available full maps of a full-map-only
    // device, else the offered map updates of the navigation packages.
    int offeredCount() const;
    bool isApplicationUpdateMandatory() const;
    void retry();

    Ui::NdsPopupDialog* iForm;
    // Children of the pop-up, made on first use ("leaveTimer", "fadeTimer", "resumeFullMapTimer").
    QTimer* iLeaveTimer = nullptr;
    QTimer* iFadeTimer = nullptr;
    QTimer* iResumeFullMapTimer = nullptr;
    ApplicationState iState = ApplicationState::NoDeviceConnected;
    ScreenSupervisor* iStewardManager;
    bool iHovered = false;
};
