/*
 * Sets the availability marks of a fetched catalog by checking the files that its steps need. The
 * marks are first all set and then taken away: for a whole version step when its summary fails, or
 * for a single block when its update file fails. Signatures are checked from the top down, the
 * catalog giving those of the summaries and each summary those of its update files. The marks are
 * written in one transaction on one connection, and the file is compacted afterwards.
 */
#include "fetch/CatalogTrimmer.h"

#include "databases/CatalogDatabase.h"
#include "databases/SummaryDatabase.h"
#include "sqlite/Row.h"
#include "sqlite/Transaction.h"

#include <Veltor/Nds/Update/IKeyProvider.h>
#include <Veltor/Nds/Update/Log.h>

#include <memory>
#include <vector>

namespace Veltor::Nds::Update {

namespace {

// Runs while the constructor is still initialising, so links are refused before the catalog is
// opened for writing.
std::string writableCatalogPath(const FileLayout& layout, const Product& product)
{
    const std::string path = layout.catalogPath(product);
    layout.refuseLinks(path);
    return path;
}

} // namespace

// A catalog row copied out of the query, so that the marking can run its updates after the SELECT
// has finished.
struct CatalogTrimmer::SummaryEntry
{
    int fromVersion;
    int toVersion;
    Signature signature;
};

// The layout has to be initialised before the database, whose path is computed from it. The
// isAvailable column must exist before run(), because markAvailability writes to it.
CatalogTrimmer::CatalogTrimmer(const ClientConfig& config, const Product& product)
    : mLayout(config), mProduct(product), mValidator(config.getKeyProvider().getPublicKey()),
      mDatabase(writableCatalogPath(mLayout, product), false)
{
    // Checks product and library version and adds a missing isAvailable column; closed at once.
    const CatalogDatabase catalog(mProduct, mLayout.catalogPath(mProduct));
}

void CatalogTrimmer::run()
{
    {
        // All or nothing: the catalog as it was unless every mark is written.
        Transaction transaction(mDatabase);
        markAvailability();
        transaction.commit();
    }
    // SQLite refuses VACUUM inside a transaction, hence the block above that ends it first. The
    // marks are already committed here, so a failing VACUUM does not undo them.
    mDatabase.execute("VACUUM");
}

void CatalogTrimmer::markAvailability()
{
    // Starting from available clears the marks of an earlier run, so a step whose file has arrived
    // since then becomes available again.
    mDatabase.execute("UPDATE statistics SET isAvailable = 1");
    // Read through the writing connection: a second connection would wait for this
    // transaction's lock once the changes spill to disk.
    std::vector<SummaryEntry> summaries;
    mDatabase.query("SELECT fromVersionId, toVersionId, checksum, checksumType FROM catalog",
                    [&summaries](const Row& row) {
                        // Signature takes the type first and then the checksum, the reverse of the
                        // column order in the query.
                        summaries.push_back(
                            SummaryEntry{row.column(0).toInt(), row.column(1).toInt(),
                                         Signature{row.column(3).toInt(), row.column(2).toText()}});
                    });
    for (const SummaryEntry& entry : summaries)
        markSummary(entry);
}

void CatalogTrimmer::markSummary(const SummaryEntry& entry)
{
    const std::string from = std::to_string(entry.fromVersion);
    const std::string to = std::to_string(entry.toVersion);
    const std::string path =
        mLayout.summaryPath(SummaryRequest(mProduct, entry.fromVersion, entry.toVersion));
    // A summary of another step, signed or not, is no summary of this one.
    std::unique_ptr<SummaryDatabase> summary;
    // The file is opened as a database only after its signature has passed.
    if (mValidator.validate(path, entry.signature)) {
        summary = std::make_unique<SummaryDatabase>(path);
        if (!summary->belongsTo(entry.fromVersion, entry.toVersion))
            summary.reset();
    }
    // Without a usable summary the files of its blocks are unknown, so all regions and blocks of
    // this version step are marked at once.
    if (!summary) {
        Log::info() << "Setting all updates from version " << from << " to " << to << " unavailable";
        mDatabase.execute("UPDATE statistics SET isAvailable = 0 WHERE fromVersionId = " + from +
                          " AND toVersionId = " + to);
        return;
    }
    std::vector<TransactionDefinition> transactions;
    summary->getAllTransactions(transactions);
    for (const TransactionDefinition& transaction : transactions) {
        // A transaction without an update file has nothing to be fetched or checked, so its step
        // keeps its mark.
        if (transaction.sourceUri.empty())
            continue;
        const SummaryRequest request(mProduct, entry.fromVersion, entry.toVersion);
        if (mValidator.validate(mLayout.updateFilePath(request, transaction.sourceUri),
                                Signature{transaction.checksumType, transaction.checksum}))
            continue;
        const std::string stepFrom = std::to_string(transaction.fromVersion);
        const std::string stepTo = std::to_string(transaction.toVersion);
        const std::string region = std::to_string(transaction.updateRegionId);
        const std::string block = std::to_string(transaction.buildingBlockId);
        Log::info() << "Setting UR:" << region << " BB:" << block << " updates from version " << stepFrom
                    << " to " << stepTo << " unavailable";
        // Only the step of this block is taken away. If the file of region 5, block 2 fails in the
        // step from 3 to 4, the other blocks of that step stay available and the loop goes on to
        // check them.
        mDatabase.execute("UPDATE statistics SET isAvailable = 0 WHERE fromVersionId = " + stepFrom +
                          " AND toVersionId = " + stepTo + " AND updateRegionId = " + region +
                          " AND buildingBlockId = " + block);
    }
}

} // namespace Veltor::Nds::Update
