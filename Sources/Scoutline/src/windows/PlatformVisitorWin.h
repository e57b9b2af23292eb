#pragma once

#include "probe/PlatformVisitor.h"
#include "probe/UsbIdentity.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ScoutlineImpl {

// The drives of a Windows machine: every logical drive whose storage reports the USB bus and
// removable media, identified through the USB device that is the parent of its disk interface.
// Opens every drive and walks the disk interfaces anew on every visit.
class PlatformVisitorWin : public PlatformVisitor
{
public:
    using PlatformVisitor::PlatformVisitor;

protected:
    void collectUsbDrives(std::vector<Scoutline::DeviceProperties>& devices) override;

private:
    struct StorageInfo
    {
        bool usbRemovable = false;
        std::uint32_t deviceType = 0;
        std::uint32_t deviceNumber = 0;
    };

    static std::vector<std::string> listLogicalDrives();
    static std::optional<StorageInfo> queryStorageDevice(const std::string& driveRoot);
    static std::optional<UsbIdentity> findUsbIdentity(const StorageInfo& storage);
};

} // namespace ScoutlineImpl
