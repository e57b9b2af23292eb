#pragma once

#include <string>

namespace TestSupport {

// Creates (or extends) an SQLite database file by running the SQL text on it.
void makeDatabase(const std::string& path, const std::string& sql);
// Runs a query through the sqlite3 command-line tool and answers its output.
std::string sqliteCli(const std::string& path, const std::string& sql);
// Leaves the database as a process killed in the middle of a commit leaves it: a child process
// runs the SQL text inside a transaction with a tiny page cache, so that changed pages spill into
// the file, and dies before COMMIT. SQLite's hot journal stays beside the file; only a connection
// that may write can roll it back.
void interruptTransaction(const std::string& path, const std::string& sql);

} // namespace TestSupport
