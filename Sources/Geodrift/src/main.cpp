// Start-up and shutdown of the tray program.
#include "StartupTranslation.h"
#include "config/ApplicationConfig.h"
#include "config/Preferences.h"
#include "platform/ApplicationMutex.h"
#include "platform/Elevation.h"
#include "platform/LogTag.h"
#include "platform/TerminationSignals.h"
#include "supervisor/NdsStewardManager.h"
#include "testhooks/TestHooks.h"
#include "testhooks/TestProbe.h"
#include "ui/tray/MainWindow.h"

#include <Logger/Logger.h>

#include <QApplication>
#include <QMainWindow>
#include <QSslSocket>
#include <QTimer>
#include <QTranslator>

namespace {

const QString kTag = QStringLiteral("main");

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_HARFBUZZ", "old");
    if (RestartWithoutElevation())
        return 0;

    // Before anything else of the application: a second start ends here, after waking the first.
    auto* applicationMutex = new ApplicationMutex();
    if (!applicationMutex->Create()) {
        const int error = applicationMutex->LastError();
        delete applicationMutex;
        return error;
    }

    QApplication application(argc, argv);
    QGuiApplication::setQuitOnLastWindowClosed(false);
    const TerminationSignals terminationSignals;
    ApplicationConfig::instance();

    auto* supervisor = new NdsStewardManager();
    const bool preferencesRead = supervisor->ReadPreferences();
    if (!QSslSocket::supportsSsl())
        logLine(kTag, QStringLiteral("Warning the Qt libraries do not support openssl"), Logger::ELogWarning);

    const QString language = Preferences::instance().language();
    logLine(kTag, QStringLiteral("Loading qt translations"), Logger::ELogDetail);
    // Lives as long as the application (which deletes it last); the main window swaps it on a
    // language change.
    auto* translator = new QTranslator(&application);
    installStartupTranslation(*translator, language);

    // Never shown: the parent of the main window, which takes the supervisor as its child.
    QMainWindow hiddenParent;
    logLine(kTag, QStringLiteral("creating main window"), Logger::ELogDetail);
    auto* mainWindow = new MainWindow(supervisor, preferencesRead, translator, &hiddenParent);
    logLine(kTag, QStringLiteral("resizing the main window"), Logger::ELogDetail);
    hiddenParent.resize(600, 600);
    logLine(kTag, QStringLiteral("starting applicaiton events"), Logger::ELogDetail);
    mainWindow->start();

    QObject::connect(applicationMutex, SIGNAL(showExistingApp()), mainWindow, SLOT(onShowExistingApp()),
                     Qt::QueuedConnection);
    applicationMutex->start(QThread::InheritPriority);

    TestProbe::Start(&application);
    if (TestHooks::ExitWhenStarted())
        QTimer::singleShot(0, &application, [] { QCoreApplication::exit(0); });
    logLine(kTag, QStringLiteral("starting the application"), Logger::ELogDetail);
    const int exitCode = QApplication::exec();

    applicationMutex->Stop();
    delete applicationMutex;
    return exitCode;
}
