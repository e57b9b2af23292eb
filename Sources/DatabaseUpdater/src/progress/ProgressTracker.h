#pragma once

#include "progress/ProgressObserver.h"

namespace Veltor::Nds::Update {

// Turns "done out of total" into percentages for an observer.
class ProgressTracker
{
public:
    ProgressTracker(ProgressObserver& observer, uint64_t total) : mObserver(observer), mTotal(total) {}

    // done becomes min(value, total); the observer hears done * 100 / total (0 for an empty total).
    void update(uint64_t value);
    uint64_t done() const { return mDone; }
    uint64_t total() const { return mTotal; }

private:
    ProgressObserver& mObserver;
    uint64_t mTotal;
    uint64_t mDone = 0;
};

} // namespace Veltor::Nds::Update
