/*
 * Gathers the values that identify a Windows machine: processor, disk, network adapter, computer
 * name, Windows folder, chassis and battery. The CPUID query and the SMBIOS table are callables
 * held in the options, so a caller can supply other sources for them, while the remaining values
 * come from the system or from helper functions. The computer name and Windows folder are
 * converted to GBK, and a failed lookup or conversion of either gives an empty text instead of an
 * exception.
 */
#include "platform/windows/windows_identity_probes.h"

#include <windows.h>

#include <iterator>
#include <stdexcept>
#include <utility>

#include "core/gbk_bytes.h"
#include "core/identity.h"
#include "core/smbios.h"
#include "platform/windows/cpu_host.h"
#include "platform/windows/disk_serial.h"
#include "platform/windows/folders.h"
#include "platform/windows/net_adapters.h"
#include "platform/windows/power.h"
#include "platform/windows/text_codec.h"

namespace qelv {

WindowsIdentityProbes::Options WindowsIdentityProbes::SystemOptions() {
    return {QueryCpuid, FirmwareSmbios};
}

// Both callables must be set, because GetCpuId and GetChassisType call them without a check of
// their own.
WindowsIdentityProbes::WindowsIdentityProbes(Options options) : m_options(std::move(options)) {
    if (!m_options.cpuid || !m_options.smbios)
        throw std::invalid_argument("every identity probe option must be set");
}

std::string WindowsIdentityProbes::NewGuidText() { return RandomGuidText(); }

std::string WindowsIdentityProbes::GetCpuId() {
    return CpuIdText(m_options.cpuid(0), m_options.cpuid(1));
}

std::string WindowsIdentityProbes::GetDiskId() { return FirstDiskSerial(); }

std::string WindowsIdentityProbes::GetNetId() { return NetAdapterText(); }

std::string WindowsIdentityProbes::GetPcName() {
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    // Goes in as the capacity with the terminator and comes back as the length without it, so the
    // view below ends before the null.
    DWORD size = static_cast<DWORD>(std::size(name));
    if (!::GetComputerNameW(name, &size)) return {};
    const std::optional<std::string> gbk = GbkFromWide(std::wstring_view(name, size));
    if (!gbk) return {};
    return std::string(CutGbk(*gbk, kMaxPcName));
}

std::string WindowsIdentityProbes::GetWindowsDir() {
    const std::filesystem::path folder = WindowsDirectory();
    if (folder.empty()) return {};
    const std::optional<std::string> gbk = GbkFromWide(folder.native());
    // A path that does not fit the buffer of the rules, or that GBK cannot hold, gives empty.
    if (!gbk || gbk->size() > kMaxWindowsDir) return {};
    return *gbk;
}

int WindowsIdentityProbes::GetChassisType() {
    const std::optional<std::vector<std::uint8_t>> table = m_options.smbios();
    // A missing table never reaches the parser.
    if (!table) return 2;
    return ChassisTypeFromSmbios(*table);
}

int WindowsIdentityProbes::GetBatteryFlag() { return BatteryFlag(); }

std::unique_ptr<IdentityProbes> CreateIdentityProbes() {
    return std::make_unique<WindowsIdentityProbes>(WindowsIdentityProbes::SystemOptions());
}

}  // namespace qelv
