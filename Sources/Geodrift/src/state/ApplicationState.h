#pragma once

#include <QMetaType>
#include <QtGlobal>

// The application's one state, held by StewardManager. Values are stable (they appear in logs).
enum class ApplicationState : qint32
{
    NoDeviceConnected = 0,             // no stick, or the user chose to be idle
    CheckingUsb = 1,                   // a pass of stick checks runs
    NoMetaData = 2,                    // the best stick has no update folder
    ErrorApplicationConfigCorrupt = 3, // the engine has no update source
    ErrorUsbCorrupt = 4,               // the stick failed its checks
    ErrorConnectionLost = 5,           // a service did not answer
    ErrorUsbFull = 6,                  // the stick has no room or cannot be written
    ErrorUsbRemoved = 7,               // the stick went while something was written onto it
    CheckingForChartfixes = 8,         // after construction; the installed maps and catalog are read
    NoMapsInstalled = 9,
    WholechartRequired = 10, // a full map must come first
    ChartfixesAvailable = 11,
    PendingUpdates = 12, // fetched updates wait for the head unit
    DeviceIsUpToDate = 13,
    FullMapDownloading = 14,
    FullMapDownloadStopped = 15, // the user is asked whether to abandon a stopped full-map download
    ToolUpdateAvailable = 16,    // a newer version of the application is published
};

Q_DECLARE_METATYPE(ApplicationState)
