/*
 * Applies a package by letting SQLite write the SQL: the generator query runs on the package, and
 * each statement it yields is executed on the target, a separate connection. Operations run in
 * ascending operationSeqNo, since later ones may build on rows changed by earlier ones. An
 * exception stops the run at that operation, and the changes made before it are left to the
 * caller's transaction.
 */
#include "formats/IncrementalUpdateNup.h"

#include "progress/ProgressTracker.h"
#include "sqlite/Database.h"
#include "sqlite/Row.h"

#include <Veltor/Nds/Update/Exception.h>

namespace Veltor::Nds::Update {

// The innermost query lists every column value of every operation, quoted, in operationSeqNo and
// columnIndex order; group_concat keeps the order in which its rows arrive. Left joins keep
// operations whose table or columns are not defined, so they surface as a NULL statement.
const char* const IncrementalUpdateNup::kGeneratorQuery =
    "SELECT CASE"
    " WHEN keyCondition IS NULL THEN NULL"
    " WHEN action = 0 THEN 'REPLACE INTO ' || tableName || ' (' || columnNames"
    " || ') VALUES (' || columnValues || ')'"
    " WHEN action = 1 THEN 'UPDATE ' || tableName || ' SET ' || assignments || ' WHERE ' || keyCondition"
    " WHEN action = 2 THEN 'DELETE FROM ' || tableName || ' WHERE ' || keyCondition"
    " END AS sqlStmt, operationSeqNo"
    " FROM (SELECT operationSeqNo, action, tableName,"
    " group_concat(columnName, ',') AS columnNames,"
    " group_concat(columnValue, ',') AS columnValues,"
    " group_concat(columnName || ' = ' || columnValue, ',') AS assignments,"
    " group_concat(CASE WHEN columnIsPk = 1 THEN columnName || ' = ' || columnValue END, ' AND ')"
    " AS keyCondition"
    " FROM (SELECT o.operationSeqNo AS operationSeqNo, o.action AS action, t.tableName AS tableName,"
    " d.columnName AS columnName, d.columnIsPk AS columnIsPk,"
    " CASE WHEN d.columnName IS NOT NULL THEN quote(CASE c.columnDataType WHEN 1 THEN c.columnDataBlob"
    " WHEN 2 THEN c.columnDataText WHEN 3 THEN c.columnDataInteger END) END AS columnValue"
    " FROM transactionoperation o"
    " LEFT JOIN tableDefinition t ON t.tableId = o.tableId"
    " LEFT JOIN transactionoperationcolumn c ON c.operationSeqNo = o.operationSeqNo"
    " LEFT JOIN columndefinition d ON d.tableId = o.tableId AND d.columnIndex = c.columnIndex"
    " ORDER BY o.operationSeqNo, c.columnIndex)"
    " GROUP BY operationSeqNo)"
    " ORDER BY operationSeqNo";

void IncrementalUpdateNup::apply(Database& target, ProgressObserver& observer)
{
    Database package(getPath(), true);
    ProgressTracker tracker(observer, getNumOperations());
    uint64_t count = 0;
    package.query(kGeneratorQuery, [&](const Row& row) {
        // For action 1 on table t with key column id = 5 and column name = 'a', the text is:
        // UPDATE t SET id = 5,name = 'a' WHERE id = 5. A stored null is quoted as the word NULL,
        // so group_concat does not skip it and names and values stay paired.
        const ColumnValue statement = row.column(0);
        if (statement.isNull())
            throw Exception::SanityError("Operation " + row.column(1).toText() + " of update package " +
                                         getPath() + " has no key column or an unknown action");
        target.execute(statement.toText());
        // Checked after each statement, before the next one could run outside the transaction.
        requireTransaction(target);
        tracker.update(++count);
    });
}

} // namespace Veltor::Nds::Update
