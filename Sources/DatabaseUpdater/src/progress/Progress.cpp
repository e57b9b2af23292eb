#include "progress/ProgressObserver.h"
#include "progress/ProgressObserverAdapter.h"
#include "progress/ProgressTracker.h"

#include <algorithm>

namespace Veltor::Nds::Update {

NullProgressObserver& NullProgressObserver::instance()
{
    static NullProgressObserver observer;
    return observer;
}

void ProgressTracker::update(uint64_t value)
{
    mDone = std::min(value, mTotal);
    mObserver.onProgress(mTotal == 0 ? 0 : mDone * 100 / mTotal);
}

ProgressObserverAdapter::ProgressObserverAdapter(APIAdapter::UpdateObserver& observer) : mUpdate(&observer) {}
ProgressObserverAdapter::ProgressObserverAdapter(APIAdapter::ValidationObserver& observer)
    : mValidation(&observer)
{}
ProgressObserverAdapter::ProgressObserverAdapter(APIAdapter::FetchObserver& observer) : mFetch(&observer) {}

void ProgressObserverAdapter::onProgress(uint64_t percent)
{
    const int value = static_cast<int>(percent);
    if (mUpdate)
        mUpdate->onUpdateProgress(value);
    else if (mValidation)
        mValidation->onValidationProgress(value);
    else
        mFetch->onFetchProgress(value);
}

} // namespace Veltor::Nds::Update
