#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace qelv {

// The serial number from what a Windows disk driver hands back, in the form of the IDENTIFY rule.

// The output of SMART_RCV_DRIVE_DATA: 4 bytes of buffer size, 12 of driver status, then the
// 512 bytes of IDENTIFY DEVICE data. Empty when the output is shorter than that.
std::string SerialFromSmartOutput(std::span<const std::uint8_t> output);

// A STORAGE_DEVICE_DESCRIPTOR as IOCTL_STORAGE_QUERY_PROPERTY hands it back: the zero-terminated
// text at its serial-number offset, cut as SerialFromText cuts. Empty when the offset is 0 or
// points outside the descriptor.
std::string SerialFromStorageDescriptor(std::span<const std::uint8_t> descriptor);

}  // namespace qelv
