#pragma once

#include "api/APIAdapter.h"
#include "progress/ProgressObserver.h"

namespace Veltor::Nds::Update {

// Forwards percentages to a caller's observer through its API adapter.
class ProgressObserverAdapter : public ProgressObserver
{
public:
    explicit ProgressObserverAdapter(APIAdapter::UpdateObserver& observer);
    explicit ProgressObserverAdapter(APIAdapter::ValidationObserver& observer);
    explicit ProgressObserverAdapter(APIAdapter::FetchObserver& observer);

    void onProgress(uint64_t percent) override;

private:
    APIAdapter::UpdateObserver* mUpdate = nullptr;
    APIAdapter::ValidationObserver* mValidation = nullptr;
    APIAdapter::FetchObserver* mFetch = nullptr;
};

} // namespace Veltor::Nds::Update
