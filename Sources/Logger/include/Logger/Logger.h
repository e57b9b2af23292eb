#pragma once

#include <Logger/LoggerExport.h>

#include <QString>

#include <cstdint>

// The application's log: one file that every thread of the process writes whole lines to.
//
// A line reads
//   2024-05-01 12:34:56.789 [12345] WARNING NdsStewardManager::SetState: text (code 0x020000D2)
// with the local time, the writing thread's id, the kind of line, the tag, the text and, when not
// 0, the code. Line breaks in a tag or text are written as "\n" so that a line stays one line.
// Keys, tokens and credentials are written as "***" in the forms they travel in: parameters
// ("key=", "apikey=", "access_token=", also percent-encoded: "key%3D"), JSON members ("key": "..."),
// header lines ("X-Api-Key: ...") and "Authorization:" lines (after the scheme word).
//
// Every call may come from any thread at any time, also before the file is set and after main
// has returned; none throws or reports a failure: a line that cannot be written is lost.
// Lines logged before the file is set are kept in memory (up to a limit) and written first.
class LOGGER_API Logger
{
public:
    // Levels of LogAllowed; a smaller value is a line that matters more.
    enum LogValues : std::uint32_t
    {
        ELogImportant = 1, // state changes, stick events, errors: what support needs
        ELogWarning = 4,
        ELogDetail = 8, // such as "Enter." at the start of an operation
        ELogDebug = 16,
        ELogTrace = 32,
    };

    // The one logger of the process; it is never destroyed.
    static Logger& GetInstance();

    // Writes from now on to the file at path (parent folders are made), after the lines kept
    // so far. truncate starts the file empty; otherwise lines are appended.
    static void SetLoggerFileName(const QString& path, bool truncate);

    // Writes only lines whose level is at most level; 0 (the start value) writes every line.
    void SetLevel(int level);
    int GetLevel() const;

    // One line of the given level; nothing when allowed is false. code 0 is not written.
    static void LogAllowed(const QString& tag, const QString& text, bool allowed, LogValues level,
                           std::uint32_t code);

    // Lines of a fixed kind: INFO, WARNING and TRACE; ERROR and EXCEPTION carry a code.
    // INFO, WARNING, ERROR and EXCEPTION lines have the level ELogImportant (WARNING:
    // ELogWarning), TRACE lines ELogTrace.
    static void LogInformation(const char* tag, const QString& text);
    static void LogInformation(const QString& tag, const QString& text);
    static void LogWarning(const char* tag, const QString& text);
    static void LogWarning(const QString& tag, const QString& text);
    static void LogError(std::uint32_t code, const char* tag, const QString& text);
    static void LogError(std::uint32_t code, const QString& tag, const QString& text);
    static void LogException(std::uint32_t code, const char* tag, const QString& text);
    static void LogException(std::uint32_t code, const QString& tag, const QString& text);
    static void LogTrace(const char* tag, const QString& text);
    static void LogTrace(const QString& tag, const QString& text);

    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

private:
    Logger() = default;
    ~Logger() = default;
};
