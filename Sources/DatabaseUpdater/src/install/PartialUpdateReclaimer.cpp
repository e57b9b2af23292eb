/*
 * Restores missing fetched files of partial updates by looking first at the destination's ".part"
 * file and then at the destination itself. Either is used only if it validates against the
 * checksum of the transaction. Files of other transaction types and files that are present are
 * left alone.
 */
#include "install/PartialUpdateReclaimer.h"

#include "api/APIAdapter.h"
#include "files/FileSystem.h"
#include "files/TemporaryFile.h"

#include <Veltor/Nds/Update/Log.h>

namespace Veltor::Nds::Update {

namespace {

constexpr int kPartialUpdate = 0;

} // namespace

PartialUpdateReclaimer::PartialUpdateReclaimer(const ClientConfig& config)
    : UpdatePlanWalker(FileLayout(config)), mValidator(APIAdapter::KeyProvider(config).getPublicKey())
{}

bool PartialUpdateReclaimer::visitResource(const ResourceRequest&, const std::string&, const Signature&,
                                           uint64_t, ProgressObserver&) const
{
    return true;
}

bool PartialUpdateReclaimer::check(const SummaryRequest&, const std::string& path,
                                   const Signature& signature) const
{
    return mValidator.validate(path, signature);
}

bool PartialUpdateReclaimer::visitTransaction(const ResourceRequest&, const std::string& path,
                                              const TransactionDefinition& transaction,
                                              ProgressObserver&) const
{
    // A fetched file that is present is judged by the installation's own check.
    if (transaction.transactionType != kPartialUpdate || FileSystem::fileExists(path))
        return true;
    const Signature signature{transaction.checksumType, transaction.checksum};
    const std::string destination = layout().databasePath(transaction.destinationUri);
    layout().refuseLinks(path);
    layout().refuseLinks(destination);
    const std::string moved = TemporaryFile::partPathOf(destination);
    // This file is the fetched one under another name, so it is moved. The installed destination
    // in the other branch is copied, because the map still needs it.
    if (mValidator.validate(moved, signature)) {
        Log::info() << "Taking back fetched file " << path << " from " << moved;
        FileSystem::createDirectories(FileSystem::parentDirectory(path));
        FileSystem::moveFile(moved, path);
    } else if (mValidator.validate(destination, signature)) {
        Log::info() << "Taking back fetched file " << path << " from the installed " << destination;
        // Writing through a ".part" file beside the path lets the fetched file appear there only
        // when it is complete.
        TemporaryFile copy(path);
        copy.create();
        copy.copyFrom(destination, NullProgressObserver::instance());
        copy.publish();
    }
    // Also reached when neither candidate validates; the fetched file then stays missing.
    return true;
}

} // namespace Veltor::Nds::Update
