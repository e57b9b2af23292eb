#pragma once

#include "databases/TransactionDefinition.h"
#include "databases/UpdateStep.h"
#include "files/FileLayout.h"
#include "progress/ProgressObserver.h"
#include "verify/Signature.h"

#include <Veltor/Nds/Update/Product.h>
#include <Veltor/Nds/Update/ResourceRequest.h>
#include <Veltor/Nds/Update/SummaryRequest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace Veltor::Nds::Update {

class CatalogDatabase;
class ProgressTracker;
class SummaryDatabase;

// Visits the summaries of a plan and the update files they list, one (from, to) pair after the
// other, and turns the per-file progress into one percentage over the plan's data size. The
// base of information collection, retrieval and deletion.
class UpdatePlanWalker
{
public:
    explicit UpdatePlanWalker(FileLayout layout) : mLayout(std::move(layout)) {}
    virtual ~UpdatePlanWalker() = default;

    // skipProductLevel: the update files of product-level steps (region -1) are not visited.
    void walk(const Product& product, const UpdatePlan& plan, bool skipProductLevel) const;
    void walk(const Product& product, const UpdatePlan& plan, ProgressObserver& progress,
              bool skipProductLevel) const;

    // One update file of a summary; answers whether to go on with the step's next file.
    virtual bool visitResource(const ResourceRequest& request, const std::string& path,
                               const Signature& signature, uint64_t dataSize,
                               ProgressObserver& progress) const = 0;

protected:
    // A summary of the plan; answers whether to open it and visit its update files.
    virtual bool check(const SummaryRequest& request, const std::string& path,
                       const Signature& signature) const = 0;
    // Opens the summary that check() has just accepted; by default the file at path.
    virtual std::unique_ptr<SummaryDatabase> openSummary(const SummaryRequest& request,
                                                         const std::string& path) const;
    // A transaction with an update file; by default visits the file with its signature and size.
    virtual bool visitTransaction(const ResourceRequest& request, const std::string& path,
                                  const TransactionDefinition& transaction, ProgressObserver& progress) const;

    const FileLayout& layout() const { return mLayout; }

private:
    // The steps [begin, end) share one summary.
    void walkSummary(const Product& product, CatalogDatabase& catalog, UpdatePlan::const_iterator begin,
                     UpdatePlan::const_iterator end, ProgressTracker& tracker, bool skipProductLevel) const;
    void walkStep(const Product& product, SummaryDatabase& summary, const UpdateStep& step,
                  ProgressTracker& tracker, bool skipProductLevel) const;

    FileLayout mLayout;
};

// Sizes and counts come from outside; a negative one counts as nothing.
inline uint64_t sizeOf(int64_t dataSize)
{
    return dataSize > 0 ? static_cast<uint64_t>(dataSize) : 0;
}

// A sum of sizes from outside, which stops at the largest value instead of wrapping.
inline uint64_t addSizes(uint64_t a, uint64_t b)
{
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

} // namespace Veltor::Nds::Update
