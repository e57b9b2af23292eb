/*
 * Keeps the defaulted construction, copying and destruction of the configuration out of line, in
 * one translation unit.
 */
#include <Scoutline/DiscoveryConfig.h>

namespace Scoutline {

DiscoveryConfig::DiscoveryConfig() = default;
DiscoveryConfig::DiscoveryConfig(const DiscoveryConfig& other) = default;
DiscoveryConfig& DiscoveryConfig::operator=(const DiscoveryConfig& other) = default;
DiscoveryConfig::~DiscoveryConfig() = default;

} // namespace Scoutline
