/*
 * Forms log tags from an object's class name and passes lines to the logger.
 */
#include "platform/LogTag.h"

#include <QObject>

QString logTag(const QObject* object, const char* operation)
{
    // metaObject() is virtual: called from a base class constructor, it still names the base.
    return QStringLiteral("%1::%2").arg(QLatin1String(object->metaObject()->className()),
                                        QLatin1String(operation));
}

void logLine(const QString& tag, const QString& text, Logger::LogValues level)
{
    Logger::LogAllowed(tag, text, true, level, 0);
}
