#pragma once

#include <Veltor/Nds/Update/Export.h>

namespace Veltor::Nds::Update {

// Progress of signature checks. May throw Exception::UpdateCancel to abort.
// Called on the thread that runs the Client operation, synchronously, from inside it.
class ZELKO_API IValidationObserver
{
public:
    IValidationObserver() = default;
    IValidationObserver(const IValidationObserver&) = default;
    IValidationObserver& operator=(const IValidationObserver&) = default;
    virtual ~IValidationObserver();

    virtual void onValidationProgress(int percent) = 0;
};

} // namespace Veltor::Nds::Update
