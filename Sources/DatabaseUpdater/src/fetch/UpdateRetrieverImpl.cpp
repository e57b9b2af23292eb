/*
 * Fetches files one at a time: transfer() lets the update source write into a FetchFileWriter,
 * whose commit puts the file in place. Signed files pass through fetch(), which first tries the
 * copy already present, while the catalog goes to transfer() directly and without a signature
 * check. Errors are logged and rethrown, so a failed fetch never returns normally.
 */
#include "fetch/UpdateRetrieverImpl.h"

#include "api/APIAdapter.h"
#include "databases/CatalogDatabase.h"
#include "databases/SummaryDatabase.h"

#include <Veltor/Nds/Update/Exception.h>
#include <Veltor/Nds/Update/IFetchObserver.h>
#include <Veltor/Nds/Update/Log.h>

namespace Veltor::Nds::Update {

namespace {

// Hands the update source's percentages of one file to the progress of the walk.
class SourceProgress : public IFetchObserver
{
public:
    explicit SourceProgress(ProgressObserver& progress) : mProgress(progress) {}
    void onFetchProgress(int percent) override
    {
        mProgress.onProgress(static_cast<uint64_t>(static_cast<int64_t>(percent)));
    }

private:
    ProgressObserver& mProgress;
};

} // namespace

UpdateRetrieverImpl::UpdateRetrieverImpl(const ClientConfig& config)
    : UpdatePlanWalker(FileLayout(config)), mConfig(config),
      mValidator(APIAdapter::KeyProvider(config).getPublicKey())
{}

void UpdateRetrieverImpl::fetchCatalog(const Product& product, ProgressObserver& progress) const
{
    const std::string path = layout().catalogPath(product);
    logged([&] {
        Log::debug() << "Fetching file: " << path;
        // A catalog of another product, one too new for this library or no catalog at all must
        // not replace the one there is.
        transfer(CatalogRequest(product), path, nullptr, progress,
                 [&product](const std::string& partPath) { CatalogDatabase(product, partPath); });
    });
    // Reached only when the transfer succeeded, because logged() rethrows.
    progress.onProgress(100);
}

bool UpdateRetrieverImpl::visitResource(const ResourceRequest& request, const std::string& path,
                                        const Signature& signature, uint64_t,
                                        ProgressObserver& progress) const
{
    // Passes no acceptance, so the signature alone decides whether the file is taken.
    fetch(request, path, signature, progress);
    return true;
}

bool UpdateRetrieverImpl::check(const SummaryRequest& request, const std::string& path,
                                const Signature& signature) const
{
    // A signed summary of another step must not take this one's place.
    fetch(request, path, signature, NullProgressObserver::instance(),
          [&request](const std::string& partPath) {
              // The object is dropped at once; opening it is the test, and an exception from it
              // keeps the ".part" file from replacing the summary.
              SummaryDatabase(partPath, request.getFromVersion(), request.getToVersion());
          });
    // A failed fetch has thrown before this point, so false is never returned.
    return true;
}

template <typename Request>
void UpdateRetrieverImpl::fetch(const Request& request, const std::string& path, const Signature& signature,
                                ProgressObserver& progress, const FetchFileWriter::Acceptance& accept) const
{
    logged([&] {
        if (mValidator.validate(path, signature)) {
            Log::debug() << "No fetch needed for " << path;
            // Leaves only the lambda: 100 percent is still reported below for a file that was
            // already there.
            return;
        }
        Log::debug() << "Fetching file: " << path;
        transfer(request, path, mValidator.begin(signature), progress, accept);
    });
    progress.onProgress(100);
}

template <typename Request>
void UpdateRetrieverImpl::transfer(const Request& request, const std::string& path,
                                   std::unique_ptr<SignatureValidator::Verification> verification,
                                   ProgressObserver& progress,
                                   const FetchFileWriter::Acceptance& accept) const
{
    // Comes before the writer, whose constructor already creates folders along this path.
    layout().refuseLinks(path);
    // Lives on the stack so that an exception from the source or from commit() destroys it, which
    // removes the ".part" file.
    FetchFileWriter writer(path, mConfig.getWriteBufferSize(), std::move(verification));
    SourceProgress observer(progress);
    APIAdapter::UpdateSource(mConfig).fetch(request, writer.stream(), observer);
    // Only after the source has returned are the bytes complete; without this call the fetched
    // data is discarded.
    writer.commit(accept);
}

template <typename Action> void UpdateRetrieverImpl::logged(Action action)
{
    try {
        action();
    } catch (const std::exception& error) {
        // The bare throw below keeps the exception's own type for the caller.
        Log::error() << "Fetch aborted by exception: " << error.what();
        throw;
    } catch (...) {
        Log::error() << "Fetch aborted by exception";
        throw;
    }
}

} // namespace Veltor::Nds::Update
