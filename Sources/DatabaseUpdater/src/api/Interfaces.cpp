#include <Veltor/Nds/Update/IFetchObserver.h>
#include <Veltor/Nds/Update/IKeyProvider.h>
#include <Veltor/Nds/Update/IUpdateObserver.h>
#include <Veltor/Nds/Update/IUpdateSource.h>
#include <Veltor/Nds/Update/IValidationObserver.h>

namespace Veltor::Nds::Update {

// Out-of-line destructors anchor the interfaces' vtables in the library.
IUpdateSource::~IUpdateSource() = default;
IKeyProvider::~IKeyProvider() = default;
IUpdateObserver::~IUpdateObserver() = default;
IValidationObserver::~IValidationObserver() = default;
IFetchObserver::~IFetchObserver() = default;

} // namespace Veltor::Nds::Update
