#pragma once

namespace Veltor::Nds::Update {

// The version of this library: Client::getVersion answers it, and a catalog that requires a newer
// client is refused.
constexpr int LibraryVersion = 20170123;

// The client API version this library implements. Every ClientConfig it makes carries it; a Client
// refuses a configuration with a newer one, and calls into the caller's interfaces skip operations
// newer than the configuration's.
constexpr int ApiVersion = 20161111;

} // namespace Veltor::Nds::Update
