#pragma once

namespace Veltor::Nds::Update {

class Database;

// One transaction on a connection: "BEGIN" in the constructor, "ROLLBACK" in the destructor unless
// commit() ended it. A rollback never throws (its failure is logged, and never hides the error
// that is unwinding), and runs only while the transaction is still open: a failed COMMIT may
// have ended it already.
class Transaction
{
public:
    explicit Transaction(Database& database);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();

    void commit();

private:
    Database& mDatabase;
    bool mCommitted = false;
};

} // namespace Veltor::Nds::Update
