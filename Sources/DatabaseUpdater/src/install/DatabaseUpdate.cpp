/*
 * Applies the update files of one database as a unit. execute() opens the connection with the key
 * the database needs, adjusts journaling, begins the transaction and runs the parts in the order
 * they were added; commit() makes the result final and closes the database. When a part throws,
 * connection and transaction stay held with the changes made so far, so a caller must not commit
 * after a failed execute().
 */
#include "install/DatabaseUpdate.h"

#include "files/FileSystem.h"
#include "progress/ChildProgressObserver.h"
#include "verify/SignatureValidator.h"

#include <Veltor/Nds/Update/Exception.h>
#include <Veltor/Nds/Update/Log.h>

#include <algorithm>
#include <cctype>

namespace Veltor::Nds::Update {

namespace {

std::string toUpper(std::string text)
{
    // The lambda takes unsigned char because toupper is undefined for negative values other than
    // EOF.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

} // namespace

DatabaseUpdate::DatabaseUpdate(std::string destinationPath, BuildingBlock buildingBlock, int keyId,
                               const APIAdapter::KeyProvider& keyProvider)
    : UpdateOperation(std::move(destinationPath)), mBuildingBlock(std::move(buildingBlock)), mKeyId(keyId),
      mKeyProvider(keyProvider)
{}

DatabaseUpdate::~DatabaseUpdate()
{
    // The transaction works on the connection, so it has to go first.
    mTransaction.reset();
    mConnection.reset();
    mParts.clear();
}

void DatabaseUpdate::execute(ProgressObserver& observer)
{
    if (mConnection)
        return;
    try {
        mConnection = openDatabase();
        // Comes before the transaction, as SQLite does not change the journal mode inside one.
        adjustZipvfsJournal();
        mTransaction = std::make_unique<Transaction>(*mConnection);
    } catch (...) {
        mTransaction.reset();
        mConnection.reset();
        throw;
    }
    applyParts(observer);
}

void DatabaseUpdate::commit()
{
    // Nothing to do before execute() or after an earlier commit.
    if (!mConnection)
        return;
    mTransaction->commit();
    mTransaction.reset();
    mConnection.reset();
}

void DatabaseUpdate::cleanup()
{
    for (const auto& part : mParts)
        FileSystem::deleteFile(part->getPath());
}

uint64_t DatabaseUpdate::weight() const
{
    uint64_t sum = 0;
    for (const auto& part : mParts)
        sum += part->getNumOperations();
    return sum;
}

std::unique_ptr<Database> DatabaseUpdate::openDatabase() const
{
    const std::string& path = getDestinationPath();
    // A negative key id means a plain database; otherwise a key store id of 0 or more takes
    // precedence over a key store file or password.
    if (mKeyId < 0)
        return std::make_unique<Database>(path, false);
    const int keyStoreId = mKeyProvider.getKeyStoreId();
    if (keyStoreId >= 0) {
        const int supplierId = mBuildingBlock.getUpdateRegion().getProduct().getSupplierId();
        return std::make_unique<Database>(path, supplierId, keyStoreId, mKeyId, false);
    }
    return openWithoutKeyStore(path);
}

std::unique_ptr<Database> DatabaseUpdate::openWithoutKeyStore(const std::string& path) const
{
    const std::string keyStorePath = mKeyProvider.getKeyStorePath();
    if (!keyStorePath.empty())
        return std::make_unique<Database>(path, keyStorePath,
                                          decodeBase64(mKeyProvider.getKeyStorePassword()), mKeyId, false);
    std::string password = mKeyProvider.getDatabasePassword(mKeyId);
    // The password for the key id goes before the one for the update region; only when both are
    // empty is the configuration refused.
    if (password.empty())
        password = mKeyProvider.getDatabasePassword(mBuildingBlock.getUpdateRegion());
    if (password.empty())
        throw Exception::ConfigError("Invalid Key Provider configuration");
    return std::make_unique<Database>(path, decodeBase64(password), false);
}

void DatabaseUpdate::adjustZipvfsJournal()
{
    std::string mode;
    if (mConnection->queryText("PRAGMA zipvfs_journal_mode", mode) == 0)
        return;
    mode = toUpper(mode);
    if (mode == "OFF")
        return;
    Log::info() << "Detected zipvfs journal mode " << mode << ", deactivating upper pager for "
                << getDestinationPath();
    mConnection->execute("PRAGMA journal_mode = OFF");
}

void DatabaseUpdate::applyParts(ProgressObserver& observer)
{
    // An update file must not make its earlier changes final, nor drop them and go on outside
    // the operation's transaction.
    mConnection->refuseTransactionControl(true);
    try {
        ProgressTracker tracker(observer, weight());
        for (const auto& part : mParts) {
            // Each part gets a share equal to its number of operations: parts of 30 and 70 make a
            // total of 100.
            ChildProgressObserver child(tracker, tracker.done(), part->getNumOperations());
            part->apply(*mConnection, child);
        }
    } catch (...) {
        // Lifted on failure as well as on success, because the refusal is meant for the update
        // files, not for this object's own handling of the transaction.
        mConnection->refuseTransactionControl(false);
        throw;
    }
    mConnection->refuseTransactionControl(false);
}

} // namespace Veltor::Nds::Update
