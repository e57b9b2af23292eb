/*
 * Finds drives by matching two views of the same disk. collectUsbDrives takes each logical drive,
 * has queryStorageDevice ask the volume for its bus, media and device number, and drops those that
 * are not removable USB storage. findUsbIdentity then walks the disk interfaces for one with the
 * same type and number, and reads the ids from the instance id of its parent device. Handles and
 * interface sets are held by small owning classes, so the early returns and continues release
 * them. A query that fails skips that drive or interface.
 */
#include "windows/PlatformVisitorWin.h"

#include "probe/InstanceId.h"

#include <windows.h>

#include <cstring>

#include <cfgmgr32.h>
#include <setupapi.h>
#include <winioctl.h>

namespace ScoutlineImpl {

namespace {

// The disk device interface class.
const GUID kDiskInterface = {0x53f56307, 0xb6bf, 0x11d0, {0x94, 0xf2, 0x00, 0xa0, 0xc9, 0x1e, 0xfb, 0x8b}};

// A device opened without access rights, for storage queries; closed on destruction.
class DeviceHandle
{
public:
    explicit DeviceHandle(const char* path)
        : iHandle(
              CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr))
    {}
    // A copy would close the same handle a second time.
    DeviceHandle(const DeviceHandle&) = delete;
    DeviceHandle& operator=(const DeviceHandle&) = delete;
    ~DeviceHandle()
    {
        if (isOpen())
            CloseHandle(iHandle);
    }

    bool isOpen() const { return iHandle != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return iHandle; }

private:
    HANDLE iHandle;
};

// The present disk interfaces; destroyed on destruction.
class DiskInterfaceSet
{
public:
    DiskInterfaceSet()
        : iSet(SetupDiGetClassDevsA(&kDiskInterface, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE))
    {}
    DiskInterfaceSet(const DiskInterfaceSet&) = delete;
    DiskInterfaceSet& operator=(const DiskInterfaceSet&) = delete;
    ~DiskInterfaceSet()
    {
        if (isValid())
            SetupDiDestroyDeviceInfoList(iSet);
    }

    bool isValid() const { return iSet != INVALID_HANDLE_VALUE; }
    HDEVINFO get() const { return iSet; }

private:
    HDEVINFO iSet;
};

// The device type and number together name a disk, and a volume on that disk reports the same
// pair; that is what findUsbIdentity compares.
std::optional<STORAGE_DEVICE_NUMBER> deviceNumberOf(const DeviceHandle& device)
{
    STORAGE_DEVICE_NUMBER number = {};
    DWORD returned = 0;
    if (!DeviceIoControl(device.get(), IOCTL_STORAGE_GET_DEVICE_NUMBER, nullptr, 0, &number, sizeof number,
                         &returned, nullptr))
        return std::nullopt;
    return number;
}

// The instance id of the parent of a disk interface's device, "USB\VID_0781&PID_5567\4C53...".
std::optional<std::string> parentInstanceId(DEVINST device)
{
    DEVINST parent = 0;
    // The disk's own id names the storage layer; the USB vendor and product ids stand in its
    // parent's.
    if (CM_Get_Parent(&parent, device, 0) != CR_SUCCESS)
        return std::nullopt;
    char instanceId[200] = {};
    if (CM_Get_Device_IDA(parent, instanceId, sizeof instanceId, 0) != CR_SUCCESS)
        return std::nullopt;
    return std::string(instanceId);
}

} // namespace

void PlatformVisitorWin::collectUsbDrives(std::vector<Scoutline::DeviceProperties>& devices)
{
    for (const std::string& driveRoot : listLogicalDrives()) {
        const std::optional<StorageInfo> storage = queryStorageDevice(driveRoot);
        if (!storage || !storage->usbRemovable)
            continue;
        if (const std::optional<UsbIdentity> identity = findUsbIdentity(*storage))
            appendDrive(devices, driveRoot, *identity);
    }
}

std::vector<std::string> PlatformVisitorWin::listLogicalDrives()
{
    std::vector<std::string> roots;
    // Called without a buffer, it answers the length needed, final zero included.
    const DWORD length = GetLogicalDriveStringsA(0, nullptr);
    if (length == 0)
        return roots;
    std::vector<char> buffer(length + 1, '\0');
    if (GetLogicalDriveStringsA(length, buffer.data()) == 0)
        return roots;
    // The roots lie one after another, each ended by a zero, with an empty one last: after "C:\"
    // the pointer moves 3 + 1 characters.
    for (const char* root = buffer.data(); *root != '\0'; root += std::strlen(root) + 1)
        roots.emplace_back(root);
    return roots;
}

std::optional<PlatformVisitorWin::StorageInfo>
PlatformVisitorWin::queryStorageDevice(const std::string& driveRoot)
{
    // "E:\" -> "\\.\E:", the volume's device.
    const std::string path = "\\\\.\\" + driveRoot.substr(0, driveRoot.size() - 1);
    // With the trailing backslash kept, the path would name the root folder and not the volume.
    const DeviceHandle volume(path.c_str());
    if (!volume.isOpen())
        return std::nullopt;
    STORAGE_PROPERTY_QUERY query = {};
    query.PropertyId = StorageDeviceProperty;
    query.QueryType = PropertyStandardQuery;
    // Only the fixed part of the descriptor is fetched; the bus type and media flag lie in it,
    // while the strings that follow it do not fit.
    STORAGE_DEVICE_DESCRIPTOR descriptor = {};
    DWORD returned = 0;
    if (!DeviceIoControl(volume.get(), IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof query, &descriptor,
                         sizeof descriptor, &returned, nullptr))
        return std::nullopt;
    const std::optional<STORAGE_DEVICE_NUMBER> number = deviceNumberOf(volume);
    if (!number)
        return std::nullopt;
    StorageInfo info;
    // A USB disk that reports fixed media is left out here.
    info.usbRemovable = descriptor.BusType == BusTypeUsb && descriptor.RemovableMedia;
    info.deviceType = number->DeviceType;
    info.deviceNumber = number->DeviceNumber;
    return info;
}

std::optional<UsbIdentity> PlatformVisitorWin::findUsbIdentity(const StorageInfo& storage)
{
    const DiskInterfaceSet set;
    if (!set.isValid())
        return std::nullopt;
    SP_DEVICE_INTERFACE_DATA interfaceData = {};
    // The setup functions check cbSize, so it is set before the call.
    interfaceData.cbSize = sizeof interfaceData;
    for (DWORD index = 0;
         SetupDiEnumDeviceInterfaces(set.get(), nullptr, &kDiskInterface, index, &interfaceData); ++index) {
        DWORD size = 0;
        // This call only asks for the size, so the insufficient-buffer error is the expected
        // outcome.
        if (!SetupDiGetDeviceInterfaceDetailA(set.get(), &interfaceData, nullptr, 0, &size, nullptr) &&
            GetLastError() != ERROR_INSUFFICIENT_BUFFER)
            continue;
        if (size == 0)
            continue;
        std::vector<char> buffer(size, '\0');
        auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(buffer.data());
        // cbSize is the size of the fixed structure, not of the buffer that also holds the path.
        detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
        SP_DEVINFO_DATA deviceInfo = {};
        deviceInfo.cbSize = sizeof deviceInfo;
        if (!SetupDiGetDeviceInterfaceDetailA(set.get(), &interfaceData, detail, size, nullptr, &deviceInfo))
            continue;
        const DeviceHandle disk(detail->DevicePath);
        if (!disk.isOpen())
            continue;
        const std::optional<STORAGE_DEVICE_NUMBER> number = deviceNumberOf(disk);
        if (!number || number->DeviceType != storage.deviceType ||
            number->DeviceNumber != storage.deviceNumber)
            continue;
        // The first interface of the drive's disk decides.
        const std::optional<std::string> instanceId = parentInstanceId(deviceInfo.DevInst);
        return instanceId ? parseUsbInstanceId(*instanceId) : std::nullopt;
    }
    return std::nullopt;
}

} // namespace ScoutlineImpl
