/*
 * Defines the defaulted special members out of line, so they are compiled here and not in each
 * includer.
 */
#include <Scoutline/DeviceProperties.h>

namespace Scoutline {

DeviceProperties::DeviceProperties() = default;
DeviceProperties::DeviceProperties(const DeviceProperties& other) = default;
DeviceProperties& DeviceProperties::operator=(const DeviceProperties& other) = default;
DeviceProperties::~DeviceProperties() = default;

} // namespace Scoutline
