/*
 * Reads SQLite column values through the library's own conversions.
 */
#include "sqlite/ColumnValue.h"

#include <sqlite3.h>

namespace Veltor::Nds::Update {

int ColumnValue::toInt() const
{
    return sqlite3_value_int(mValue);
}

int64_t ColumnValue::toInt64() const
{
    return sqlite3_value_int64(mValue);
}

std::string ColumnValue::toText() const
{
    const auto* text = sqlite3_value_text(mValue);
    if (!text)
        return std::string();
    // The byte count is asked for after the text, because fetching may convert the value and
    // change its length; it also preserves embedded zero bytes.
    return std::string(reinterpret_cast<const char*>(text),
                       static_cast<std::size_t>(sqlite3_value_bytes(mValue)));
}

bool ColumnValue::isNull() const
{
    return sqlite3_value_type(mValue) == SQLITE_NULL;
}

} // namespace Veltor::Nds::Update
