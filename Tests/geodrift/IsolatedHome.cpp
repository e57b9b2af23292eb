/*
 * Builds a throwaway home below a temporary folder and points processes at it through environment
 * variables. The constructor creates the folders, environment() derives a full set of variables
 * from them, and apply() copies the home variables into the running process. It must run before
 * any code that reads and keeps these paths, as main does ahead of the application object.
 */
#include "IsolatedHome.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

IsolatedHome::IsolatedHome() : iRoot(QDir::tempPath() + QStringLiteral("/geodrift-home-XXXXXX"))
{
    if (!iRoot.isValid())
        throw std::runtime_error("no temporary folder for a test home");
    for (const QString& folder :
         {home(), configHome(), dataHome(), root() + QStringLiteral("/cache"), runtimeDir()})
        QDir().mkpath(folder);
    // Qt refuses a runtime folder that others may enter.
    QFile::setPermissions(runtimeDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void IsolatedHome::apply() const
{
    // Taking the values from environment() keeps this process and the programs it starts on the
    // same paths. QT_QPA_PLATFORM is not copied here.
    const QProcessEnvironment environment = this->environment();
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
        qputenv(name, environment.value(QLatin1String(name)).toLocal8Bit());
}

QProcessEnvironment IsolatedHome::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome());
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), root() + QStringLiteral("/cache"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}
