/*
 * Passes the public logging calls on to the one LogCore, which holds the file, the level and the
 * pending lines; Logger itself has no state. Each line call picks a kind, a level and a code and
 * goes through writeLine, which drops filtered lines early and swallows exceptions. The overloads
 * for const char* and QString tags differ only in the conversion of the tag.
 */
#include <Logger/Logger.h>

#include "core/LogCore.h"
#include "format/LineFormat.h"

#include <utility>

using LoggerDetail::LogCore;
using LoggerDetail::LogRecord;

namespace {

// No failure of the log may reach a caller, not even running out of memory.
template <typename Action> void neverThrow(Action&& action) noexcept
{
    try {
        action();
    } catch (...) {
    }
}

void writeLine(const char* kind, std::uint32_t level, std::uint32_t code, const QString& tag,
               const QString& text) noexcept
{
    neverThrow([&] {
        LogCore& core = LogCore::instance();
        // Checked here as well as in write, so that a filtered line costs no record and no copies
        // of its strings.
        if (core.passes(level))
            core.write(LogRecord{kind, tag, text, level, code});
    });
}

void writeLine(const char* kind, std::uint32_t level, std::uint32_t code, const char* tag,
               const QString& text) noexcept
{
    // The tag is converted inside the guard, because that allocates and may throw before the other
    // overload's own guard is reached.
    neverThrow([&] { writeLine(kind, level, code, QString::fromUtf8(tag), text); });
}

} // namespace

Logger& Logger::GetInstance()
{
    // Allocated and never deleted, so the reference stays valid for code that runs after main has
    // returned.
    static Logger* const logger = new Logger();
    return *logger;
}

void Logger::SetLoggerFileName(const QString& path, bool truncate)
{
    neverThrow([&] { LogCore::instance().setFile(path, truncate); });
}

void Logger::SetLevel(int level)
{
    LogCore::instance().setLevel(level);
}

int Logger::GetLevel() const
{
    return LogCore::instance().level();
}

void Logger::LogAllowed(const QString& tag, const QString& text, bool allowed, LogValues level,
                        std::uint32_t code)
{
    // The kind label is derived from the level here, unlike the calls below, which fix both.
    if (allowed)
        writeLine(LoggerDetail::kindOfLevel(level), level, code, tag, text);
}

void Logger::LogInformation(const char* tag, const QString& text)
{
    // ELogImportant is the lowest level value, so with SetLevel(1) an INFO line is still written
    // while a WARNING, at 4, is dropped.
    writeLine("INFO", ELogImportant, 0, tag, text);
}

void Logger::LogInformation(const QString& tag, const QString& text)
{
    writeLine("INFO", ELogImportant, 0, tag, text);
}

void Logger::LogWarning(const char* tag, const QString& text)
{
    writeLine("WARNING", ELogWarning, 0, tag, text);
}

void Logger::LogWarning(const QString& tag, const QString& text)
{
    writeLine("WARNING", ELogWarning, 0, tag, text);
}

void Logger::LogError(std::uint32_t code, const char* tag, const QString& text)
{
    // Errors share the level of INFO lines, so no positive level setting filters them out.
    writeLine("ERROR", ELogImportant, code, tag, text);
}

void Logger::LogError(std::uint32_t code, const QString& tag, const QString& text)
{
    writeLine("ERROR", ELogImportant, code, tag, text);
}

void Logger::LogException(std::uint32_t code, const char* tag, const QString& text)
{
    writeLine("EXCEPTION", ELogImportant, code, tag, text);
}

void Logger::LogException(std::uint32_t code, const QString& tag, const QString& text)
{
    writeLine("EXCEPTION", ELogImportant, code, tag, text);
}

void Logger::LogTrace(const char* tag, const QString& text)
{
    // At level 32, TRACE lines appear only when the level is 32 or more, or is 0 or less.
    writeLine("TRACE", ELogTrace, 0, tag, text);
}

void Logger::LogTrace(const QString& tag, const QString& text)
{
    writeLine("TRACE", ELogTrace, 0, tag, text);
}
