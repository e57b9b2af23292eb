#pragma once

#include "state/StewardManager.h"

// A supervisor that only logs, standing in for NdsStewardManager until the device handling is
// built: it lets the program start, hold its state and end. Replace it in main.cpp.
//
// Threads: GUI thread only.
class StandInStewardManager : public StewardManager
{
    Q_OBJECT

public:
    explicit StandInStewardManager(QObject* parent = nullptr);

    void Start() override;
    bool IsDownloading() const override { return false; }
    bool IsFullMapDownloading() const override { return false; }
    void SetFullMapDownloading(bool downloading) override;

public slots:
    void onUserReconnectAttempt() override;
    void onUserDismiss() override;
    void onUserRetry() override;
    void onUserRetryDeviceChecking() override;
    void onUserSetIdle() override;

private:
    void logEnter(const char* operation) const;
};
