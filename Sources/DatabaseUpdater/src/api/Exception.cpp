#include <Veltor/Nds/Update/Exception.h>

namespace Veltor::Nds::Update {

// Anchors the vtable of the exception family in this library.
Exception::~Exception() = default;

} // namespace Veltor::Nds::Update
