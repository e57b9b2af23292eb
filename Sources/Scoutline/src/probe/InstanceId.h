#pragma once

#include "probe/UsbIdentity.h"

#include <optional>
#include <string>

namespace ScoutlineImpl {

// Reads the ids out of a Windows USB device instance id, "USB\VID_0781&PID_5567\4C5300012306":
// the vendor id runs from "VID_" to the next "&", the product id from "PID_" to the next "&" or,
// without one, the next backslash, and the serial number is what follows the last backslash.
// None when a part is missing or an id does not read as a hexadecimal number.
std::optional<UsbIdentity> parseUsbInstanceId(const std::string& instanceId);

} // namespace ScoutlineImpl
