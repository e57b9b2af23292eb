#pragma once

#include <Veltor/Nds/Update/Export.h>

namespace Veltor::Nds::Update {

// Progress of fetching. May throw Exception::UpdateCancel to abort.
// Called on the thread that runs the Client operation, synchronously, from inside it.
class ZELKO_API IFetchObserver
{
public:
    IFetchObserver() = default;
    IFetchObserver(const IFetchObserver&) = default;
    IFetchObserver& operator=(const IFetchObserver&) = default;
    virtual ~IFetchObserver();

    virtual void onFetchProgress(int percent) = 0;
};

} // namespace Veltor::Nds::Update
