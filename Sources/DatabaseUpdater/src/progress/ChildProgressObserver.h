#pragma once

#include "progress/ProgressTracker.h"

namespace Veltor::Nds::Update {

// One part's share of a parent tracker: p percent of the part moves the parent to offset + weight * p / 100.
class ChildProgressObserver : public ProgressObserver
{
public:
    ChildProgressObserver(ProgressTracker& parent, uint64_t offset, uint64_t weight)
        : mParent(parent), mOffset(offset), mWeight(weight)
    {}

    void onProgress(uint64_t percent) override { mParent.update(mOffset + mWeight * percent / 100); }

private:
    ProgressTracker& mParent;
    uint64_t mOffset;
    uint64_t mWeight;
};

} // namespace Veltor::Nds::Update
