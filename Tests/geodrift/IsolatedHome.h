#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

// A home of its own for a test: HOME and the XDG folders (config, data, cache, and a runtime
// folder with mode 0700) below a fresh temporary folder, removed afterwards. The program keeps
// its data, log and preferences in $XDG_DATA_HOME/Veltor/CHARTFIX1, its autostart entry in
// $XDG_CONFIG_HOME/autostart and its single-instance guard in $XDG_RUNTIME_DIR, so nothing a test
// does reaches the real home (CI runs as root).
class IsolatedHome
{
public:
    IsolatedHome();

    QString root() const { return iRoot.path(); }
    QString home() const { return root() + QStringLiteral("/home"); }
    QString configHome() const { return root() + QStringLiteral("/config"); }
    QString dataHome() const { return root() + QStringLiteral("/data"); }
    QString runtimeDir() const { return root() + QStringLiteral("/runtime"); }

    // Where the program keeps its files in this home.
    QString dataFolder() const { return dataHome() + QStringLiteral("/Veltor/CHARTFIX1"); }
    QString logFile() const { return dataFolder() + QStringLiteral("/Logs/Log.txt"); }
    QString preferencesFile() const { return dataFolder() + QStringLiteral("/preferences.json"); }
    QString autostartEntry() const { return configHome() + QStringLiteral("/autostart/geodrift.desktop"); }

    // Makes this the home of the current process.
    void apply() const;
    // The current process's environment with this home, for a program started by a test.
    QProcessEnvironment environment() const;

private:
    QTemporaryDir iRoot;
};
