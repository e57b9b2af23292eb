/*
 * Creates a package database by running the fixed table layout and then the caller's rows through
 * makeDatabase.
 */
#include "NupFixture.h"

#include "SqlFixture.h"

namespace TestSupport {

const char* const kNupSchema =
    "CREATE TABLE transactionoperation (operationSeqNo INTEGER, tableId INTEGER, action INTEGER);"
    "CREATE TABLE transactionoperationcolumn (versionId INTEGER, operationSeqNo INTEGER, columnIndex INTEGER,"
    " columnDataType INTEGER, columnDataBlob BLOB, columnDataText TEXT, columnDataInteger INTEGER);"
    "CREATE TABLE tableDefinition (tableId INTEGER, tableName TEXT);"
    "CREATE TABLE columndefinition (tableId INTEGER, columnIndex INTEGER, columnName TEXT, columnIsPk "
    "INTEGER);";

void makeNupPackage(const std::string& path, const std::string& contentSql)
{
    // No transaction is opened here, so unless contentSql brings its own, each statement commits
    // alone and rows inserted before a failing one stay in the file.
    makeDatabase(path, std::string(kNupSchema) + contentSql);
}

} // namespace TestSupport
