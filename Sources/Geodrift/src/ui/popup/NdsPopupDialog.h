#pragma once

#include "state/ApplicationState.h"

#include <QDialog>
#include <QRect>

class QTimer;
class ScreenSupervisor;

// The small frameless window beside the tray icon: a status line for the USB stick, then an
// icon, a title, a large number, a text and up to two links chosen by the application state. It
// fades out five seconds after it was shown unless the pointer rests on it; its links and its
// content area ask the main window to open the application, retry the failed step or drop the
// device.
//
// Threads: GUI thread only.
class NdsPopupDialog : public QDialog
{
    Q_OBJECT

public:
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

    QTimer* iLeaveTimer = nullptr;
    QTimer* iFadeTimer = nullptr;
    ApplicationState iState = ApplicationState::NoDeviceConnected;
    ScreenSupervisor* iStewardManager;
    bool iHovered = false;
};
