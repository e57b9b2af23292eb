#pragma once

#include <cstdint>
#include <string>

struct sqlite3_value;

namespace Veltor::Nds::Update {

// One column of the current row. NULL reads as 0, false and the empty string.
class ColumnValue
{
public:
    explicit ColumnValue(sqlite3_value* value) : mValue(value) {}

    int toInt() const;
    int64_t toInt64() const;
    bool toBool() const { return toInt() != 0; }
    std::string toText() const;
    bool isNull() const;

private:
    sqlite3_value* mValue;
};

} // namespace Veltor::Nds::Update
