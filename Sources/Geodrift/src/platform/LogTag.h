#pragma once

#include <Logger/Logger.h>

#include <QString>

class QObject;

// The program's log lines: a tag "<class>::<operation>" and Logger::LogAllowed with the flag set
// and the code 0. Any thread.

// "<class>::<operation>", with the class as the object's meta-object names it (so a subclass logs
// under its own name).
QString logTag(const QObject* object, const char* operation);

// One line under tag.
void logLine(const QString& tag, const QString& text, Logger::LogValues level);

// What a QObject class that logs under its own name derives from (publicly, after QObject):
// tag("Start"), log("Start", text, level) and logEnter("Start") name the operation only.
template <typename Owner> class LogSource
{
protected:
    QString tag(const char* operation) const { return logTag(static_cast<const Owner*>(this), operation); }
    void log(const char* operation, const QString& text, Logger::LogValues level) const
    {
        logLine(tag(operation), text, level);
    }
    // "Enter." at the detail level, the first line of many operations.
    void logEnter(const char* operation) const
    {
        log(operation, QStringLiteral("Enter."), Logger::ELogDetail);
    }
};
