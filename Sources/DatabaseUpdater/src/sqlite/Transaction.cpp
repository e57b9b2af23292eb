/*
 * Ties a transaction to a scope, sending its SQL through Database::execute.
 */
#include "sqlite/Transaction.h"

#include "sqlite/Database.h"

#include <Veltor/Nds/Update/Log.h>

#include <exception>

namespace Veltor::Nds::Update {

Transaction::Transaction(Database& database) : mDatabase(database)
{
    mDatabase.execute("BEGIN");
}

Transaction::~Transaction()
{
    if (mCommitted || !mDatabase.inTransaction())
        return;
    try {
        mDatabase.execute("ROLLBACK");
    } catch (const std::exception& error) {
        Log::error() << "Failed to roll back the transaction on " << mDatabase.getPath() << ": "
                     << error.what();
    }
}

void Transaction::commit()
{
    // A COMMIT that fails throws before the flag is set, so the destructor still rolls back if
    // SQLite kept the transaction open.
    mDatabase.execute("COMMIT");
    mCommitted = true;
}

} // namespace Veltor::Nds::Update
