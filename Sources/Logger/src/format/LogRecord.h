#pragma once

#include <QString>

#include <cstdint>

namespace LoggerDetail {

// One line as a caller gave it.
struct LogRecord
{
    const char* kind = ""; // a label with static storage: "INFO", "ERROR" ...
    QString tag;
    QString text;
    std::uint32_t level = 0;
    std::uint32_t code = 0;
};

} // namespace LoggerDetail
