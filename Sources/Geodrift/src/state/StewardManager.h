#pragma once

#include "platform/LogTag.h"
#include "state/ApplicationState.h"

#include <QObject>
#include <QString>

// The application supervisor as the main window and the screens see it: it holds the one
// ApplicationState, guards and announces its changes, sets up logging and the user-interface
// language at start, and declares the operations that drive the supervisor (implemented by the
// concrete supervisor).
//
// Threads: lives on the GUI thread; every operation runs there and applicationStateChanged
// reaches its receivers directly. Nothing here is locked.
class StewardManager : public QObject, public LogSource<StewardManager>
{
    Q_OBJECT

public:
    explicit StewardManager(QObject* parent = nullptr);
    ~StewardManager() override;

    // The name of a state in the log; empty for FullMapDownloadStopped and ToolUpdateAvailable,
    // "<n>: Unknown application state" for a value that is none.
    static QString stateName(ApplicationState state);

    ApplicationState GetState() const { return iState; }
    // The only way the state changes: from NoDeviceConnected only to CheckingUsb or
    // ErrorApplicationConfigCorrupt; an unchanged state is announced again unless downloading.
    void SetState(ApplicationState state);
    // A checked stick whose maps can be managed.
    bool IsDeviceReady() const;
    bool IsToolUpdateAvailable() const { return iToolUpdateAvailable; }
    void SetToolUpdateAvailable(bool available) { iToolUpdateAvailable = available; }
    int NewItemsCount() const;

    // Log file, log level, application version and the user-interface language (chosen from the
    // system's languages on a first run). Called once at start; always true.
    bool ReadPreferences();
    void Stop();
    // Sets the state again from the tool-update flag and the new-items count.
    void UpdateState();

    // Begins watching for sticks and takes the update service's key.
    virtual void Start() = 0;
    // Map updates are being fetched or the stick is being finished.
    virtual bool IsDownloading() const = 0;
    virtual bool IsFullMapDownloading() const = 0;
    virtual void SetFullMapDownloading(bool downloading) = 0;

public slots:
    virtual void onUserReconnectAttempt() = 0;
    virtual void onUserDismiss() = 0;
    virtual void onUserRetry() = 0;
    virtual void onUserRetryDeviceChecking() = 0;
    virtual void onUserSetIdle() = 0;

signals:
    // For the main window's swap of brand resources; nothing emits it yet.
    void UpdateResources(QString aOldBrand, QString aNewBrand);
    void UpdateDeviceState();
    void applicationStateChanged(ApplicationState aState);
    void localeChanged(QString locale);

protected:
    bool iToolUpdateAvailable = false;
    ApplicationState iState = ApplicationState::CheckingForChartfixes;
    qint32 iNewItemsCount = 0;
};
