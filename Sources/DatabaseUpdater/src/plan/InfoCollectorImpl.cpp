#include "plan/InfoCollectorImpl.h"

#include "api/APIAdapter.h"
#include "databases/CheckedSummary.h"
#include "files/FileLayout.h"
#include "plan/UpdatePlanWalker.h"
#include "progress/ProgressObserverAdapter.h"
#include "verify/SignatureValidator.h"

namespace Veltor::Nds::Update {

namespace {

// Validates every file of the plan; a missing or invalid file makes the update not fetched.
class ValidatingWalker : public UpdatePlanWalker
{
public:
    ValidatingWalker(const ClientConfig& config, const SignatureValidator& validator, bool reuseChecks)
        : UpdatePlanWalker(FileLayout(config)), mValidator(validator), mReuseChecks(reuseChecks)
    {}

    bool visitResource(const ResourceRequest&, const std::string& path, const Signature& signature,
                       uint64_t dataSize, ProgressObserver& progress) const override
    {
        if (mValidator.validate(path, signature, progress))
            mFetchedDataSize = addSizes(mFetchedDataSize, dataSize);
        else
            mFetched = false;
        return true;
    }

    bool fetched() const { return mFetched; }
    uint64_t fetchedDataSize() const { return mFetchedDataSize; }

protected:
    bool check(const SummaryRequest&, const std::string& path, const Signature& signature) const override
    {
        if (mReuseChecks)
            mChecked = CheckedSummary::check(mValidator, path, signature);
        else
            mChecked = CheckedSummary{mValidator.validate(path, signature), std::nullopt};
        if (!mChecked.valid)
            mFetched = false;
        return mChecked.valid;
    }

    std::unique_ptr<SummaryDatabase> openSummary(const SummaryRequest& request,
                                                 const std::string& path) const override
    {
        return mChecked.open(path, request.getFromVersion(), request.getToVersion());
    }

private:
    const SignatureValidator& mValidator;
    const bool mReuseChecks;
    // The summary that check() has just looked at.
    mutable CheckedSummary mChecked;
    mutable bool mFetched = true;
    mutable uint64_t mFetchedDataSize = 0;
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
    const ValidatingWalker walker(mConfig, validator, mSummaryChecks == SummaryChecks::Reuse);
    walker.walk(product, plan, progress, false);
    info = UpdateInfo(numOperations, dataSize, walker.fetchedDataSize(), walker.fetched(), partial);
}

void InfoCollectorImpl::getInfo(const Product& product, const UpdatePlan& plan, UpdateInfo& info) const
{
    ProgressObserverAdapter progress = ProgressObserverAdapter::toValidationObserver(mConfig);
    getInfo(product, plan, info, progress);
}

} // namespace Veltor::Nds::Update
