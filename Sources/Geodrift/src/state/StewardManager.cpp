/*
 * Holds the application's state and announces it to the screens. SetState logs each request,
 * refuses it or stores it, and then emits applicationStateChanged; UpdateState picks a state by
 * priority and passes it through the same gate. ReadPreferences readies logging, the version and
 * the language from the configuration and the stored preferences.
 */
#include "state/StewardManager.h"

#include "config/ApplicationConfig.h"
#include "config/Preferences.h"

#include <Logger/Logger.h>

#include <QCoreApplication>
#include <QDir>
#include <QLocale>

#include <array>

namespace {

// Indexed by the numeric value of ApplicationState, so the order must match the enum: value 10
// gives "WholechartRequired". A new state needs its entry at the same position.
constexpr std::array<const char*, 17> kStateNames{{
    "NoDeviceConnected",
    "CheckingUsb",
    "NoMetaData",
    "ErrorApplicationConfigCorrupt",
    "ErrorUsbCorrupt",
    "ErrorConnectionLost",
    "ErrorUsbFull",
    "ErrorUsbRemoved",
    "CheckingForChartfixes",
    "NoMapsInstalled",
    "WholechartRequired",
    "ChartfixesAvailable",
    "PendingUpdates",
    "DeviceIsUpToDate",
    "FullMapDownloading",
    "",
    "",
}};

} // namespace

StewardManager::StewardManager(QObject* parent) : QObject(parent)
{
    qRegisterMetaType<ApplicationState>("ApplicationState");
}

StewardManager::~StewardManager() = default;

QString StewardManager::stateName(ApplicationState state)
{
    const auto value = static_cast<qint32>(state);
    // The range check guards the array against a cast value: 17 yields "17: Unknown application
    // state".
    if (value < 0 || value >= static_cast<qint32>(kStateNames.size()))
        return QStringLiteral("%1: Unknown application state").arg(value);
    return QLatin1String(kStateNames[static_cast<std::size_t>(value)]);
}

void StewardManager::SetState(ApplicationState state)
{
    const QString setTag = tag("SetState");
    logLine(setTag, QStringLiteral("Enter."), Logger::ELogDetail);
    logLine(setTag,
            QStringLiteral("New state: %1 Previous state: %2").arg(stateName(state), stateName(iState)),
            Logger::ELogImportant);
    // Late results of checks cannot bring back a state once no device is connected. Setting
    // NoDeviceConnected again is refused here too, so that repeat is not announced.
    if (iState == ApplicationState::NoDeviceConnected && state != ApplicationState::CheckingUsb &&
        state != ApplicationState::ErrorApplicationConfigCorrupt) {
        logLine(setTag,
                QStringLiteral("NoDeviceConnected: Cannot change state from %1 to %2. Skipping")
                    .arg(static_cast<qint32>(iState))
                    .arg(static_cast<qint32>(state)),
                Logger::ELogImportant);
        return;
    }
    const ApplicationState previous = iState;
    // Stored before the signal, so a directly connected receiver that calls GetState sees the new
    // state.
    iState = state;
    // A repeated state during a download would only make receivers redo their work.
    if (state == previous && IsDownloading())
        return;
    emit applicationStateChanged(iState);
    logLine(setTag, QStringLiteral("emit applicationStateChanged done."), Logger::ELogDetail);
}

bool StewardManager::IsDeviceReady() const
{
    // FullMapDownloading counts as ready, but FullMapDownloadStopped falls to the default with the
    // checking and error states.
    switch (iState) {
    case ApplicationState::NoMapsInstalled:
    case ApplicationState::WholechartRequired:
    case ApplicationState::ChartfixesAvailable:
    case ApplicationState::PendingUpdates:
    case ApplicationState::DeviceIsUpToDate:
    case ApplicationState::FullMapDownloading:
    case ApplicationState::ToolUpdateAvailable:
        return true;
    default:
        return false;
    }
}

int StewardManager::NewItemsCount() const
{
    log("NewItemsCount", QStringLiteral("iNewItemsCount: %1").arg(iNewItemsCount), Logger::ELogDetail);
    return iNewItemsCount;
}

bool StewardManager::ReadPreferences()
{
    const QString readTag = tag("ReadPreferences");
    const ApplicationConfig& config = ApplicationConfig::instance();
    const QDir dataFolder(config.dataFolder());
    if (!dataFolder.exists(QStringLiteral("Logs")))
        dataFolder.mkdir(QStringLiteral("Logs")); // a failure meets the logger when it writes
    Logger::SetLoggerFileName(dataFolder.absoluteFilePath(QStringLiteral("Logs/Log.txt")), false);
    Logger::GetInstance().SetLevel(config.logLevel().value_or(0));
    QCoreApplication::setApplicationVersion(config.version());

    Preferences& preferences = Preferences::instance();
    // A stored language wins; otherwise just the first system language is matched against the
    // configuration.
    if (preferences.language().isEmpty()) {
        const QStringList systemLanguages = QLocale::system().uiLanguages();
        if (!systemLanguages.isEmpty()) {
            logLine(readTag, QStringLiteral("Current system locale: %1").arg(systemLanguages.first()),
                    Logger::ELogImportant);
            // Kept in memory; the file is written when the user saves the preferences.
            preferences.setLanguage(config.matchLanguage(systemLanguages.first()));
        }
    }
    const QString language = preferences.language();
    if (!language.isEmpty())
        logLine(readTag, QStringLiteral("Using locale: %1").arg(language), Logger::ELogImportant);
    return true;
}

void StewardManager::Stop()
{
    logEnter("Stop");
    log("Stop", QStringLiteral("Done."), Logger::ELogDetail);
}

void StewardManager::UpdateState()
{
    logEnter("UpdateState");
    // The first match wins: a lost connection stays shown, and a tool update hides new items, so
    // the flag with a count of 3 gives ToolUpdateAvailable. With none of them, the current state
    // is set again to repeat its announcement, subject to SetState's refusals.
    if (iState == ApplicationState::ErrorConnectionLost)
        SetState(ApplicationState::ErrorConnectionLost);
    else if (iToolUpdateAvailable)
        SetState(ApplicationState::ToolUpdateAvailable);
    else if (iNewItemsCount > 0)
        SetState(ApplicationState::ChartfixesAvailable);
    else
        SetState(iState);
}
