/*
 * Works out how much of a plan has already been fetched. A walker goes through the plan's
 * summaries first, checks each one and queues the update files it lists without reading them; the
 * queue is then validated in one parallel pass. The byte total comes from the plan's steps, the
 * fetched bytes from the files that passed. One summary or file that fails makes the whole plan
 * count as not fetched.
 */
#include "plan/InfoCollectorImpl.h"

#include "api/APIAdapter.h"
#include "databases/CheckedSummary.h"
#include "files/FileLayout.h"
#include "plan/UpdatePlanWalker.h"
#include "progress/ProgressObserverAdapter.h"
#include "verify/ParallelValidation.h"
#include "verify/SignatureValidator.h"

#include <vector>

namespace Veltor::Nds::Update {

namespace {

// Checks the summaries of the plan as it walks them and lists the update files they name, to be
// checked together afterwards. A missing or invalid summary makes the update not fetched.
class CollectingWalker : public UpdatePlanWalker
{
public:
    CollectingWalker(const ClientConfig& config, const SignatureValidator& validator, bool reuseChecks)
        : UpdatePlanWalker(FileLayout(config)), mValidator(validator), mReuseChecks(reuseChecks)
    {}

    bool visitResource(const ResourceRequest&, const std::string& path, const Signature& signature,
                       uint64_t dataSize, ProgressObserver&) const override
    {
        mFiles.push_back(ParallelValidation::File{path, signature, dataSize});
        return true;
    }

    bool summariesFetched() const { return mSummariesFetched; }
    const std::vector<ParallelValidation::File>& files() const { return mFiles; }

protected:
    // The base class calls openSummary() right after a check() that returned true, so the result
    // kept in mChecked is the one that gets opened. The flag is only ever cleared, so one failed
    // summary is remembered to the end of the walk; its files are not queued and add nothing to
    // the fetched bytes.
    bool check(const SummaryRequest&, const std::string& path, const Signature& signature) const override
    {
        if (mReuseChecks)
            mChecked = CheckedSummary::check(mValidator, path, signature);
        else
            mChecked = CheckedSummary{mValidator.validate(path, signature), std::nullopt};
        if (!mChecked.valid)
            mSummariesFetched = false;
        return mChecked.valid;
    }

    std::unique_ptr<SummaryDatabase> openSummary(const SummaryRequest& request,
                                                 const std::string& path) const override
    {
        return mChecked.open(path, request.getFromVersion(), request.getToVersion());
    }

private:
    // Held by reference, so the validator must outlive the walker.
    const SignatureValidator& mValidator;
    const bool mReuseChecks;
    // The summary that check() has just looked at.
    mutable CheckedSummary mChecked;
    // The hooks of UpdatePlanWalker are const, so what they gather has to be mutable.
    mutable bool mSummariesFetched = true;
    mutable std::vector<ParallelValidation::File> mFiles;
};

} // namespace

void InfoCollectorImpl::getInfo(const Product& product, const UpdatePlan& plan, UpdateInfo& info,
                                ProgressObserver& progress) const
{
    uint64_t numOperations = 0;
    uint64_t dataSize = 0;
    bool partial = false;
    for (const UpdateStep& step : plan) {
        numOperations = addSizes(numOperations, sizeOf(step.numOperations));
        dataSize = addSizes(dataSize, sizeOf(step.dataSize));
        partial = partial || step.partial != 0;
    }
    const SignatureValidator validator(APIAdapter::KeyProvider(mConfig).getPublicKey());
    const bool reuse = mChecks == Checks::Reuse;
    const CollectingWalker walker(mConfig, validator, reuse);
    // The summaries are small; the progress is that of the update files.
    walker.walk(product, plan, NullProgressObserver::instance(), false);

    // Refers to the walker's own list. valid[i] is the verdict on files[i], so both must keep the
    // same order.
    const std::vector<ParallelValidation::File>& files = walker.files();
    const std::vector<bool> valid = ParallelValidation(validator, reuse ? ParallelValidation::Verdicts::Reuse
                                                                        : ParallelValidation::Verdicts::Fresh)
                                        .run(files, progress);
    // With two files of 300 and 200 bytes of which the second fails, fetchedDataSize ends at 300
    // and fetched is false. An empty plan has no summaries and no files, so it counts as fetched
    // with 0 bytes.
    bool fetched = walker.summariesFetched();
    uint64_t fetchedDataSize = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (valid[i])
            fetchedDataSize = addSizes(fetchedDataSize, files[i].weight);
        else
            fetched = false;
    }
    if (!plan.empty())
        progress.onProgress(100);
    info = UpdateInfo(numOperations, dataSize, fetchedDataSize, fetched, partial);
}

void InfoCollectorImpl::getInfo(const Product& product, const UpdatePlan& plan, UpdateInfo& info) const
{
    ProgressObserverAdapter progress = ProgressObserverAdapter::toValidationObserver(mConfig);
    getInfo(product, plan, info, progress);
}

} // namespace Veltor::Nds::Update
