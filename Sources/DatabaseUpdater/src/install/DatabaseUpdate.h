#pragma once

#include "api/APIAdapter.h"
#include "formats/UpdateFilePart.h"
#include "install/UpdateOperation.h"
#include "sqlite/Database.h"
#include "sqlite/Transaction.h"

#include <Veltor/Nds/Update/BuildingBlock.h>

#include <memory>
#include <vector>

namespace Veltor::Nds::Update {

// SQL changes to one map database, applied by its parts inside one transaction that commit() ends.
class DatabaseUpdate : public UpdateOperation
{
public:
    // One update file of the database, applied inside its transaction.
    using Part = UpdateFilePart;

    // keyId: the database's encryption key id, -1 when it is not encrypted.
    DatabaseUpdate(std::string destinationPath, BuildingBlock buildingBlock, int keyId,
                   const APIAdapter::KeyProvider& keyProvider);
    ~DatabaseUpdate() override;

    void addPart(std::unique_ptr<Part> part) { mParts.push_back(std::move(part)); }

    // Opens the database and begins the transaction in which the parts run; once only.
    void execute(ProgressObserver& observer) override;
    void commit() override;
    void cleanup() override;
    uint64_t weight() const override;

private:
    std::unique_ptr<Database> openDatabase() const;
    std::unique_ptr<Database> openWithoutKeyStore(const std::string& path) const;
    void adjustZipvfsJournal();
    void applyParts(ProgressObserver& observer);

    BuildingBlock mBuildingBlock;
    int mKeyId;
    const APIAdapter::KeyProvider& mKeyProvider;
    std::unique_ptr<Database> mConnection;
    std::unique_ptr<Transaction> mTransaction;
    std::vector<std::unique_ptr<Part>> mParts;
};

} // namespace Veltor::Nds::Update
