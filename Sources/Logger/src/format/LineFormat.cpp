/*
 * Turns one LogRecord into one finished line of UTF-8 bytes, made of local time, thread id, label,
 * tag, text and, when it is not zero, the code. formatLine joins the parts in that order.
 * kindOfLevel and kindLabel work as a pair: the first picks a static label for a level, the second
 * recognises the catch-all label and adds the level's number to it.
 */
#include "LineFormat.h"

#include <cstdio>
#include <ctime>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace LoggerDetail {
namespace {

const char* const kOtherLevel = "LEVEL";

void appendEscaped(QByteArray& line, const QString& text)
{
    // Replacing bytes after the conversion cannot split a character: in UTF-8 the bytes of '\n'
    // and '\r' never occur inside a longer sequence.
    QByteArray utf8 = text.toUtf8();
    utf8.replace('\n', "\\n");
    utf8.replace('\r', "\\r");
    line += utf8;
}

// Formatted by hand rather than through QDateTime, whose locale support may already be torn down
// when lines arrive while the process exits.
void appendTime(QByteArray& line, std::chrono::system_clock::time_point time)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    // The remainder is the part of the time that whole seconds leave out: 1714566896789 ms gives
    // 789.
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count() % 1000;
    std::tm local{};
#if defined(_WIN32)
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    char buffer[32];
    const int length = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d.%03d",
                                     local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                     local.tm_min, local.tm_sec, static_cast<int>(millis));
    line.append(buffer, length);
}

} // namespace

QByteArray formatLine(const LogRecord& record, std::chrono::system_clock::time_point time,
                      std::uint64_t threadId)
{
    QByteArray line;
    line.reserve(64 + record.tag.size() + record.text.size());
    appendTime(line, time);
    line += " [" + QByteArray::number(static_cast<qulonglong>(threadId)) + "] ";
    line += kindLabel(record);
    line += ' ';
    appendEscaped(line, record.tag);
    line += ": ";
    appendEscaped(line, record.text);
    // Zero stands for "no code". The digits are padded to eight and upper-cased apart from the
    // "0x", so 0x20000d2 is written as 0x020000D2.
    if (record.code != 0)
        line += " (code 0x" + QByteArray::number(record.code, 16).toUpper().rightJustified(8, '0') + ')';
    line += '\n';
    return line;
}

QByteArray kindLabel(const LogRecord& record)
{
    QByteArray label(record.kind);
    // This compares the text, not the pointer, so a record whose kind reads "LEVEL" gets its
    // number wherever the label came from.
    if (label == kOtherLevel)
        label += QByteArray::number(record.level);
    return label;
}

const char* kindOfLevel(std::uint32_t level)
{
    switch (level) {
    case 1:
        return "INFO";
    case 4:
        return "WARNING";
    case 8:
        return "DETAIL";
    case 16:
        return "DEBUG";
    case 32:
        return "TRACE";
    default:
        return kOtherLevel;
    }
}

std::uint64_t currentThreadId()
{
#if defined(_WIN32)
    return GetCurrentThreadId();
#else
    return static_cast<std::uint64_t>(::syscall(SYS_gettid));
#endif
}

} // namespace LoggerDetail
