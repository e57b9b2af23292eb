/*
 * Defines the discovery handle's constructor and destructor, both of them defaulted.
 */
#include "discovery/PollingEndpoint.h"

namespace ScoutlineImpl {

PollingEndpoint::PollingEndpoint() = default;
PollingEndpoint::~PollingEndpoint() = default;

} // namespace ScoutlineImpl
