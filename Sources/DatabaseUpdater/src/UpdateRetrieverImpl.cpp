/*
 * Fetches catalogs, summaries and resources into the paths the file layout assigns, skipping a
 * file that already carries its signature. All three kinds go through fetch, which validates what
 * is on disk and calls transfer only when that fails. The walk inherited from UpdatePlanWalker
 * drives the work by calling check for a summary and visitResource for each resource.
 */
#include "UpdateRetrieverImpl.h"

#include "APIAdapter.h"
#include "FetchFileWriter.h"
#include "FileSystem.h"

#include <Veltor/Nds/Update/Exception.h>
#include <Veltor/Nds/Update/IFetchObserver.h>
#include <Veltor/Nds/Update/Log.h>

namespace Veltor::Nds::Update {

namespace {

// Hands the update source's percentages of one file to the progress of the walk.
class FetchObserver : public IFetchObserver
{
public:
    explicit FetchObserver(ProgressObserver& progress) : mProgress(progress) {}
    void onFetchProgress(int percent) override
    {
        mProgress.onProgress(static_cast<uint64_t>(static_cast<int64_t>(percent)));
    }

private:
    ProgressObserver& mProgress;
};

} // namespace

// The public key is requested here, once. The configuration is kept by reference and must outlive
// this object.
UpdateRetrieverImpl::UpdateRetrieverImpl(const ClientConfig& config)
    : UpdatePlanWalker(FileLayout(config)), mConfig(config),
      mValidator(APIAdapter::KeyProvider(config).getPublicKey())
{}

void UpdateRetrieverImpl::fetchCatalog(const Product& product, ProgressObserver& progress) const
{
    fetch(CatalogRequest(product), layout().catalogPath(product), Signature(), progress);
}

// Answers true whether or not a transfer took place, since false would make the walk leave out the
// rest of the step's resources. Failures travel as exceptions.
bool UpdateRetrieverImpl::visitResource(const ResourceRequest& request, const std::string& path,
                                        const Signature& signature, uint64_t,
                                        ProgressObserver& progress) const
{
    fetch(request, path, signature, progress);
    return true;
}

// When fetch answers false, the file has just passed the same validation, so the && spares a
// second pass. The result is true or an exception, so this class never makes the walk skip a
// group.
bool UpdateRetrieverImpl::check(const SummaryRequest& request, const std::string& path,
                                const Signature& signature) const
{
    // The walker opens the summary next; one that fails its signature must never be opened.
    if (fetch(request, path, signature, NullProgressObserver::instance()) &&
        !mValidator.validate(path, signature)) {
        FileSystem::deleteFile(path);
        Log::error() << "Fetched summary failed signature validation: " << path;
        throw Exception("Fetched summary failed signature validation: " + path);
    }
    return true;
}

template <typename Request>
bool UpdateRetrieverImpl::fetch(const Request& request, const std::string& path, const Signature& signature,
                                ProgressObserver& progress) const
{
    bool fetched = false;
    try {
        if (mValidator.validate(path, signature)) {
            Log::debug() << "No fetch needed for " << path;
        } else {
            Log::debug() << "Fetching file: " << path;
            transfer(request, path, progress);
            fetched = true;
        }
    } catch (const std::exception& error) {
        Log::error() << "Fetch aborted by exception: " << error.what();
        throw;
    } catch (...) {
        Log::error() << "Fetch aborted by exception";
        throw;
    }
    // Reached with or without a transfer, so a file already present also completes its share of
    // the progress.
    progress.onProgress(100);
    return fetched;
}

template <typename Request>
void UpdateRetrieverImpl::transfer(const Request& request, const std::string& path,
                                   ProgressObserver& progress) const
{
    // If the source throws, the writer's destructor removes the ".part" file; commit therefore has
    // to stay the last step.
    FetchFileWriter writer(path, mConfig.getWriteBufferSize());
    FetchObserver observer(progress);
    APIAdapter::UpdateSource(mConfig).fetch(request, writer.stream(), observer);
    writer.commit();
}

} // namespace Veltor::Nds::Update
