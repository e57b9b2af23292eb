#pragma once

#include <string>

namespace TestSupport {

// Creates (or extends) an SQLite database file by running the SQL text on it.
void makeDatabase(const std::string& path, const std::string& sql);
// Runs a query through the sqlite3 command-line tool and answers its output.
std::string sqliteCli(const std::string& path, const std::string& sql);

} // namespace TestSupport
