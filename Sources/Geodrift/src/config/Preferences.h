#pragma once

#include <QMutex>
#include <QString>

// The user's two lasting choices: the language of the user interface and whether the program
// starts when the user logs on. Read from "preferences.json" in the data folder when first used;
// the file is written only by Save(); the start-at-log-on entry follows setRunAtStartup().
//
// Threads: constructed, changed and saved on the GUI thread; the getters may be called from any
// thread. iMutex (plain) guards iLanguage and iRunAtStartup; setRunAtStartup() holds it while it
// updates the log-on entry.
class Preferences
{
public:
    // The program's preferences: "preferences.json" in the configuration's data folder, for the
    // running executable.
    static Preferences& instance();

    // Reads filePath; a file that cannot be read switches run at startup on (executablePath is
    // what the log-on entry starts). Only a regular file of at most 64 KiB, nested at most 32
    // levels deep, with a language of at most 64 characters, is read; anything else is a file
    // that cannot be read, and the start goes on.
    Preferences(const QString& filePath, const QString& executablePath);
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    // The locale name of the user interface ("en_GB"), empty when none was chosen yet.
    QString language() const;
    bool runAtStartup() const;

    // Each answers whether the value changed (and then logs the change).
    bool setLanguage(const QString& language);
    bool setRunAtStartup(bool runAtStartup);

    // Replaces the file with the current values; false (and logged) when it could not, in which
    // case the old file is unchanged.
    bool Save();

private:
    // Reads the file into the values; false with error (the cause) when it cannot. A language
    // read before the failure is kept.
    bool read(QString& error);

    QString iLanguage;
    QString iFilePath;
    bool iRunAtStartup = false;
    mutable QMutex iMutex;
    QString iExecutablePath;
};
