/*
 * Wraps a column of the current row; indexes start at 0.
 */
#include "sqlite/Row.h"

#include <sqlite3.h>

namespace Veltor::Nds::Update {

ColumnValue Row::column(int index) const
{
    return ColumnValue(sqlite3_column_value(mStatement, index));
}

} // namespace Veltor::Nds::Update
