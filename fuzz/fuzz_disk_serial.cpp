/*
 * Traps when the serial taken from arbitrary descriptor bytes is longer than 20 characters or
 * holds a NUL.
 */
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "core/disk_serial.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string serial = qelv::SerialFromStorageDescriptor(std::span(data, size));
    if (serial.size() > 20 || serial.find('\0') != std::string::npos) __builtin_trap();
    return 0;
}
