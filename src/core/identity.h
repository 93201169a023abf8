#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <span>
#include <string>
#include <string_view>

#include "core/ports/identity_probes.h"

namespace qelv {

// EAX, EBX, ECX and EDX of one processor identification leaf.
struct CpuidRegisters {
    std::uint32_t eax = 0;
    std::uint32_t ebx = 0;
    std::uint32_t ecx = 0;
    std::uint32_t edx = 0;
};

inline constexpr std::string_view kMacNotFound = "mac not found";

// The computer name is cut to 15 bytes, as the system's NetBIOS name is; a Windows directory
// longer than 253 bytes is sent as empty. Both in GBK.
inline constexpr std::size_t kMaxPcName = 15;
inline constexpr std::size_t kMaxWindowsDir = 253;

// Leaf 0's four registers, then leaf 1's EAX, ECX and EDX, in upper-case hex without leading
// zeros, joined by "-". Leaf 1's EBX (APIC id, brand index) is left out on purpose.
std::string CpuIdText(const CpuidRegisters& leaf0, const CpuidRegisters& leaf1);

// Exchanges the two bytes of each of the first length / 2 pairs; an odd last byte stays.
void SwapBytePairs(std::uint8_t* buffer, std::size_t length);

// The serial number of an IDENTIFY DEVICE buffer (bytes 20..39, pairs swapped), cut at the
// first zero byte; spaces are kept. Empty when the buffer is shorter than 40 bytes.
std::string SerialFromIdentify(std::span<const std::uint8_t> identify);

// A serial text as the system gives it, brought to the same form: one trailing line feed
// dropped, cut at the first zero byte, at most 20 bytes.
std::string SerialFromText(std::string_view serial);

// Six bytes as upper-case pairs joined by "-", e.g. "00-1A-2B-3C-4D-5E".
std::string MacText(std::span<const std::uint8_t, 6> address);

// An address as the system writes it, every ":" replaced by "-", letter case kept.
std::string MacTextFromSystem(std::string_view address);

// "guid:<guid>;time:<time>;cpu:<cpu>;hd:<hd>;net:<net>;", every part byte for byte.
std::string ComposeIdentityText(std::string_view guid, std::string_view time, std::string_view cpu,
                                std::string_view hd, std::string_view net);

// Md5Hex of the composed identity text; asks processor, disk and network once each, in this
// order. A probe's error passes through.
std::string ComposePcId(std::string_view guid, std::string_view time, IdentityProbes& probes);

// 26..37 from the battery flag (compared whole, not bit by bit) and the chassis type.
int MachineTypeFromPower(int chassis, int batteryFlag);

// The machine-type number: the chassis type when it is 3..24, else MachineTypeFromPower.
// The battery flag is asked for only in the second case.
int MachineType(IdentityProbes& probes);

// `pcType`: the machine-type number in decimal.
std::string MachineTypeText(IdentityProbes& probes);

// "yyyy/M/d H:mm:ss"; only "yyyy/M/d" when hour, minute and second are all zero.
std::string DateTimeText(int year, int month, int day, int hour, int minute, int second);
std::string DateTimeText(const std::tm& time);

// Right button held with Ctrl, Shift and Alt (other state does not matter).
bool AsksForDiagnostics(bool rightButton, bool ctrl, bool shift, bool alt);

// The diagnostics box's five lines, "\r\n" between them and none at the end. The probes run
// in the order name, processor, disk, network; a probe's error passes through.
std::string DiagnosticsText(std::string_view pcId, IdentityProbes& probes);

}  // namespace qelv
