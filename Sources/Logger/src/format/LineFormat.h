#pragma once

#include "format/LogRecord.h"

#include <QByteArray>

#include <chrono>
#include <cstdint>

namespace LoggerDetail {

// "2024-05-01 12:34:56.789 [12345] KIND tag: text (code 0x020000D2)\n" in UTF-8, with line
// breaks of tag and text written as "\n" and "\r"; the time in local time.
QByteArray formatLine(const LogRecord& record, std::chrono::system_clock::time_point time,
                      std::uint64_t threadId);

// The kind of a LogAllowed line of this level: INFO, WARNING, DETAIL, DEBUG, TRACE, or LEVEL for
// any other level.
const char* kindOfLevel(std::uint32_t level);

// The kind as written: LEVEL is followed by the level ("LEVEL2").
QByteArray kindLabel(const LogRecord& record);

// The operating system's id of the calling thread, as tools such as top and gdb show it.
std::uint64_t currentThreadId();

} // namespace LoggerDetail
