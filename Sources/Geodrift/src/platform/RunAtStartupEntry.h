#pragma once

#include <QString>

// The entry that starts the program when the user logs on: with enabled, (re)written to start
// executablePath; without, removed. Failures are logged and answered false.
//
// Implemented per system (platform/<os>/): on Linux the XDG autostart file
// "$XDG_CONFIG_HOME/autostart/geodrift.desktop", on Windows the "Run" value of the current user.
// The preferences call it, on the GUI thread.
bool updateRunAtStartupEntry(bool enabled, const QString& executablePath);
