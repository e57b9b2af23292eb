#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>

#include <cstdint>

// The USB stick manager as the supervisor sees it: it finds the sticks, checks them one after the
// other and says which one to use, in which condition.
//
// Threads: lives on the GUI thread; signals are emitted there, the operations are called there.
class IUsbManager : public QObject
{
    Q_OBJECT

public:
    // A smaller value is a better stick.
    enum CheckResult : quint8
    {
        UsbValid = 0,        // the update folder exists and every file matches "CHECKSUMS.MD5"
        UsbCorrupt = 1,      // the checksum file is unreadable, a file is missing or an MD5 differs
        UsbNoUpdateData = 2, // the stick has no update folder
    };
    Q_ENUM(CheckResult)

    explicit IUsbManager(QObject* parent = nullptr);
    ~IUsbManager() override;

    // Stops the discovery and the checks and waits for the checksum thread; true once it ended.
    virtual bool Stop() = 0;
    // Whether the stick is known to be present. Answers at once (the discovery keeps the
    // manager's list up to date), so the GUI thread never waits for the drives to be listed.
    virtual bool IsDeviceConnected(uint64_t deviceId) const = 0;

signals:
    // No stick is present, or a pass would start with nothing left to check.
    void NoUsbPresent();
    void UsbCheckStarted();
    // A pass ended with a stick that is still connected; filePath is its root (mount point).
    void UsbCheckComplete(IUsbManager::CheckResult result, QString filePath, uint64_t deviceId);
    // The stick handed over as valid was removed.
    void TargetUsbRemoved();

public slots:
    virtual void OnStartUsbDiscovery() = 0;
    // Checks the sticks that stayed when the stick in use was removed (TargetUsbRemoved); until
    // then they wait, so that the removal can be shown first. Nothing happens while a pass runs,
    // a stick is in use, or none waits.
    virtual void OnResumeUsbCheck() = 0;
};

Q_DECLARE_METATYPE(IUsbManager::CheckResult)
