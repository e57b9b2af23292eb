/*
 * Holds the supervisor until a single-shot timer fires in the event loop, then logs the build and
 * starts it; a later start of the program is only logged.
 */
#include "ui/tray/StandInMainWindow.h"

#include "config/ApplicationConfig.h"
#include "state/StewardManager.h"

#include <Logger/Logger.h>

#include <QTimer>

namespace {

constexpr int kStartDelayMs = 500;

} // namespace

StandInMainWindow::StandInMainWindow(StewardManager* supervisor, bool, QTranslator*, QWidget* parent)
    : QDialog(parent), iStewardManager(supervisor)
{
    // As a child, the supervisor is deleted with this window, so it must be a valid heap object.
    iStewardManager->setParent(this);
}

QString StandInMainWindow::tag(const char* operation) const
{
    return QStringLiteral("%1::%2").arg(QLatin1String(metaObject()->className()), QLatin1String(operation));
}

void StandInMainWindow::start()
{
    // With this as context, the call is dropped if the window is destroyed first.
    QTimer::singleShot(kStartDelayMs, this, &StandInMainWindow::onStart);
}

void StandInMainWindow::onStart()
{
    Logger::LogAllowed(
        tag("onStart"),
        QStringLiteral("Starting (version %1 build on: %2 %3)")
            .arg(ApplicationConfig::instance().version(), QLatin1String(__DATE__), QLatin1String(__TIME__)),
        true, Logger::ELogImportant, 0);
    iStewardManager->Start();
}

void StandInMainWindow::onShowExistingApp()
{
    Logger::LogAllowed(tag("onShowExistingApp"), QStringLiteral("Enter."), true, Logger::ELogDetail, 0);
}
