// The log-on entry on Windows: the "Geodrift.exe" value of the current user's Run key.
#include "platform/RunAtStartupEntry.h"

#include <QSettings>

bool updateRunAtStartupEntry(bool enabled, const QString& executablePath)
{
    QSettings run(QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run"),
                  QSettings::NativeFormat);
    if (enabled)
        run.setValue(QStringLiteral("Geodrift.exe"), executablePath);
    else
        run.remove(QStringLiteral("Geodrift.exe"));
    run.sync();
    return run.status() == QSettings::NoError;
}
