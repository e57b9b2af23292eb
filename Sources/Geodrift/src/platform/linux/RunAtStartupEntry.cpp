// The log-on entry on Linux: an XDG autostart desktop entry.
#include "platform/RunAtStartupEntry.h"

#include "platform/FilePublisher.h"

#include <Logger/Logger.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

constexpr const char* kTag = "updateRunAtStartupEntry";

// The executable as the one argument of an Exec= value (the freedesktop.org desktop entry format): quoted,
// with '"', '`', '$' and '\' escaped for the quoting, then every '\' escaped again for the string
// value, and '%' doubled for the field codes. Empty when the path cannot be written there.
QString execArgument(const QString& path)
{
    QString quoted;
    for (const QChar c : path) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return QString(); // control characters have no place in an Exec= value
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    quoted.replace(QLatin1Char('%'), QLatin1String("%%"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString entryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/geodrift.desktop");
}

bool fail(const QString& text)
{
    Logger::LogAllowed(QLatin1String(kTag), text, true, Logger::ELogWarning, 0);
    return false;
}

} // namespace

bool updateRunAtStartupEntry(bool enabled, const QString& executablePath)
{
    const QString path = entryPath();
    if (!enabled) {
        if (QFile::exists(path) && !QFile::remove(path))
            return fail(QStringLiteral("failed to remove the autostart entry %1").arg(path));
        return true;
    }
    const QString exec = execArgument(QDir::fromNativeSeparators(executablePath));
    if (exec.isEmpty() || !QDir::isAbsolutePath(executablePath))
        return fail(
            QStringLiteral("the executable %1 cannot be named in an autostart entry").arg(executablePath));
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return fail(QStringLiteral("failed to create the folder of the autostart entry %1").arg(path));
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Geodrift\n"
                                         "Comment=Keeps the navigation maps of your car up to date\n"
                                         "Exec=%1\n"
                                         "Terminal=false\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(exec);
    QString error;
    if (!FilePublisher::Publish(path, entry.toUtf8(), &error))
        return fail(QStringLiteral("failed to write the autostart entry %1: %2").arg(path, error));
    return true;
}
