/*
 * Reads the first physical drive's serial number by two routes and leaves the decoding of the raw
 * bytes to the core functions. The SMART IDENTIFY command is tried first, and the storage property
 * query runs only when that gives no value. Each route opens its own handle, which is closed on
 * every return, so either can be called alone.
 */
#include "platform/windows/disk_serial.h"

#include <windows.h>
#include <winioctl.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/disk_serial.h"
#include "platform/windows/handles.h"

namespace qelv {

namespace {

// The 16 bytes of SENDCMDOUTPARAMS ahead of its buffer, plus the 512-byte IDENTIFY sector.
constexpr std::size_t kSmartOutputSize = 528;
constexpr std::size_t kSmartInputSize = 32;

// The struct ends in a one-byte placeholder buffer, so its sizeof would exceed the 32-byte header
// that is sent.
static_assert(offsetof(SENDCMDINPARAMS, bBuffer) == kSmartInputSize);

const wchar_t kPhysicalDrive0[] = L"\\\\.\\PhysicalDrive0";

}  // namespace

std::optional<std::string> SerialBySmart() {
    const win::Handle drive(::CreateFileW(kPhysicalDrive0, GENERIC_READ | GENERIC_WRITE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, 0, nullptr));
    if (!drive) return std::nullopt;
    SENDCMDINPARAMS input{};
    input.cBufferSize = 512;
    input.irDriveRegs.bSectorCountReg = 1;
    input.irDriveRegs.bSectorNumberReg = 1;
    input.irDriveRegs.bDriveHeadReg = 0xA0;
    input.irDriveRegs.bCommandReg = 0xEC;  // IDENTIFY DEVICE
    std::array<std::uint8_t, kSmartOutputSize> output{};
    DWORD returned = 0;
    if (!::DeviceIoControl(drive.get(), SMART_RCV_DRIVE_DATA, &input, kSmartInputSize,
                           output.data(), static_cast<DWORD>(output.size()), &returned, nullptr))
        return std::nullopt;
    return SerialFromSmartOutput(output);
}

std::string SerialByStorageProperty() {
    // No access rights are needed for the query, so it works without administrator rights.
    const win::Handle drive(::CreateFileW(kPhysicalDrive0, 0, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                          nullptr, OPEN_EXISTING, 0, nullptr));
    if (!drive) return {};
    STORAGE_PROPERTY_QUERY query{};
    query.PropertyId = StorageDeviceProperty;
    query.QueryType = PropertyStandardQuery;
    std::vector<std::uint8_t> descriptor(4096);
    DWORD returned = 0;
    if (!::DeviceIoControl(drive.get(), IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof query,
                           descriptor.data(), static_cast<DWORD>(descriptor.size()), &returned,
                           nullptr))
        return {};
    // Keeps only the bytes the driver reported, so the zero-filled rest of the 4096 is not parsed
    // as descriptor.
    descriptor.resize(std::min<std::size_t>(returned, descriptor.size()));
    return SerialFromStorageDescriptor(descriptor);
}

std::string FirstDiskSerial() {
    // Tests for a value, not for text: an empty serial from SMART also ends the search.
    if (std::optional<std::string> serial = SerialBySmart()) return *serial;
    return SerialByStorageProperty();
}

}  // namespace qelv
