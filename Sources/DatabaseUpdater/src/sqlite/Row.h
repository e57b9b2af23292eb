#pragma once

#include "sqlite/ColumnValue.h"

struct sqlite3_stmt;

namespace Veltor::Nds::Update {

// The current row of a statement while its step answered "row".
class Row
{
public:
    explicit Row(sqlite3_stmt* statement) : mStatement(statement) {}
    ColumnValue column(int index) const;

private:
    sqlite3_stmt* mStatement;
};

} // namespace Veltor::Nds::Update
