/*
 * Turns hardware and system readings into the texts and numbers that identify a machine.
 * ComposePcId collects the processor, disk and network texts through the probes, joins them with
 * the guid and time, and hashes the result. MachineType and DiagnosticsText use the same probe
 * interface for the type number and the readable summary. The remaining functions are plain
 * formatters without state, whose output must stay stable wherever it goes into the hash.
 */
#include "core/identity.h"

#include <algorithm>
#include <cstdio>

#include "core/PublicFunc.h"
#include "core/md5.h"

namespace qelv {

namespace {

constexpr std::size_t kSerialOffset = 20;
constexpr std::size_t kSerialLength = 20;

void AppendHex(std::string& out, std::uint32_t value) {
    // Eight hex digits and the closing zero. A value of 0 still prints "0", so no field of the id
    // is left blank.
    char buffer[9];
    std::snprintf(buffer, sizeof buffer, "%X", static_cast<unsigned>(value));
    out += buffer;
}

std::string UpToZero(std::string_view bytes) {
    // Without a zero byte find returns npos, and min then falls back to the full size.
    return std::string(bytes.substr(0, std::min(bytes.find('\0'), bytes.size())));
}

}  // namespace

std::string CpuIdText(const CpuidRegisters& leaf0, const CpuidRegisters& leaf1) {
    std::string text;
    const std::uint32_t fields[] = {leaf0.eax, leaf0.ebx, leaf0.ecx, leaf0.edx,
                                    leaf1.eax, leaf1.ecx, leaf1.edx};
    for (std::uint32_t field : fields) {
        if (!text.empty()) text += '-';
        AppendHex(text, field);
    }
    return text;
}

void SwapBytePairs(std::uint8_t* buffer, std::size_t length) {
    for (std::size_t i = 0; i + 1 < length; i += 2) std::swap(buffer[i], buffer[i + 1]);
}

std::string SerialFromIdentify(std::span<const std::uint8_t> identify) {
    if (identify.size() < kSerialOffset + kSerialLength) return {};
    std::uint8_t serial[kSerialLength];
    std::copy_n(identify.begin() + kSerialOffset, kSerialLength, serial);
    // Swapping has to precede the cut: the bytes B, A, 0, C become A, B, C, 0 and give "ABC",
    // while cutting first would lose the C. It works on a copy because the input is read-only.
    SwapBytePairs(serial, kSerialLength);
    return UpToZero(std::string_view(reinterpret_cast<const char*>(serial), kSerialLength));
}

std::string SerialFromText(std::string_view serial) {
    // The line feed goes first, so it does not take up one of the 20 bytes. Unlike the IDENTIFY
    // data, this text is not pair-swapped.
    if (serial.ends_with('\n')) serial.remove_suffix(1);
    std::string text = UpToZero(serial);
    if (text.size() > kSerialLength) text.resize(kSerialLength);
    return text;
}

std::string MacText(std::span<const std::uint8_t, 6> address) {
    std::string text;
    for (std::uint8_t byte : address) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02X", static_cast<unsigned>(byte));
        if (!text.empty()) text += '-';
        text += pair;
    }
    return text;
}

std::string MacTextFromSystem(std::string_view address) { return ReplaceText(address, ":", "-"); }

// ComposePcId hashes this text whole, so a change to a label, the order or a separator gives the
// same machine a different id.
std::string ComposeIdentityText(std::string_view guid, std::string_view time, std::string_view cpu,
                                std::string_view hd, std::string_view net) {
    std::string text;
    text.reserve(guid.size() + time.size() + cpu.size() + hd.size() + net.size() + 24);
    text.append("guid:").append(guid).append(";");
    text.append("time:").append(time).append(";");
    text.append("cpu:").append(cpu).append(";");
    text.append("hd:").append(hd).append(";");
    text.append("net:").append(net).append(";");
    return text;
}

std::string ComposePcId(std::string_view guid, std::string_view time, IdentityProbes& probes) {
    // Named steps keep the probes' order fixed; argument order is not.
    const std::string cpu = probes.GetCpuId();
    const std::string hd = probes.GetDiskId();
    const std::string net = probes.GetNetId();
    return Md5Hex(ComposeIdentityText(guid, time, cpu, hd, net));
}

int MachineTypeFromPower(int chassis, int batteryFlag) {
    // Four bases, three apart, each followed by three results: flag 128 with chassis 2 gives 28 +
    // 2 = 30, and with chassis 0 gives 31. A flag with several bits set, such as 9, matches no
    // case and keeps 34.
    int base = 34;
    if (batteryFlag == 1 || batteryFlag == 2 || batteryFlag == 4) {
        base = 25;
    } else if (batteryFlag == 128) {
        base = 28;
    } else if (batteryFlag == 255) {
        base = 31;
    }
    return (chassis == 1 || chassis == 2) ? base + chassis : base + 3;
}

int MachineType(IdentityProbes& probes) {
    const int chassis = probes.GetChassisType();
    // Direct results are 3 to 24 and derived ones 26 to 37, so the two ranges never overlap.
    if (chassis >= 3 && chassis <= 24) return chassis;
    return MachineTypeFromPower(chassis, probes.GetBatteryFlag());
}

std::string MachineTypeText(IdentityProbes& probes) { return std::to_string(MachineType(probes)); }

std::string DateTimeText(int year, int month, int day, int hour, int minute, int second) {
    char buffer[64];
    // Exactly midnight therefore prints as a bare date. Otherwise only minutes and seconds are
    // padded, as in "2024/5/6 7:08:09".
    if (hour == 0 && minute == 0 && second == 0) {
        std::snprintf(buffer, sizeof buffer, "%d/%d/%d", year, month, day);
    } else {
        std::snprintf(buffer, sizeof buffer, "%d/%d/%d %d:%02d:%02d", year, month, day, hour,
                      minute, second);
    }
    return buffer;
}

std::string DateTimeText(const std::tm& time) {
    // std::tm counts years from 1900 and months from 0.
    return DateTimeText(time.tm_year + 1900, time.tm_mon + 1, time.tm_mday, time.tm_hour,
                        time.tm_min, time.tm_sec);
}

bool AsksForDiagnostics(bool rightButton, bool ctrl, bool shift, bool alt) {
    return rightButton && ctrl && shift && alt;
}

std::string DiagnosticsText(std::string_view pcId, IdentityProbes& probes) {
    std::string text = "pcid:";
    text.append(pcId);
    // One statement per probe keeps their order fixed. The id above is the caller's and is not
    // computed again here.
    text.append("\r\nPcName:").append(probes.GetPcName());
    text.append("\r\nCpu:").append(probes.GetCpuId());
    text.append("\r\nHd:").append(probes.GetDiskId());
    text.append("\r\nNet:").append(probes.GetNetId());
    return text;
}

}  // namespace qelv
