/*
 * Answers the identity questions by combining the sources injected through Options with sysfs
 * readers that work on a path. The constructor rejects an incomplete Options, so the probes call
 * the functions in it without testing them again. Sysfs paths are built from Sys(), so another
 * root redirects all of those reads at once. The configuration folder and the GUID do not come
 * from Options.
 */
#include "platform/linux/linux_identity_probes.h"

#include <stdexcept>
#include <utility>

#include "core/gbk_bytes.h"
#include "core/identity.h"
#include "platform/linux/cpu_host.h"
#include "platform/linux/disk_serial.h"
#include "platform/linux/folders.h"
#include "platform/linux/net_adapters.h"
#include "platform/linux/power.h"
#include "platform/linux/text_codec.h"

namespace qelv {

LinuxIdentityProbes::Options LinuxIdentityProbes::SystemOptions() {
    return {"/", QueryCpuid, RootDeviceNumber, HostName};
}

LinuxIdentityProbes::LinuxIdentityProbes(Options options) : m_options(std::move(options)) {
    if (m_options.root.empty() || !m_options.cpuid || !m_options.rootDevice || !m_options.hostName)
        throw std::invalid_argument("every identity probe option must be set");
}

std::string LinuxIdentityProbes::Sys() const { return (m_options.root / "sys").string(); }

std::string LinuxIdentityProbes::NewGuidText() { return RandomGuidText(); }

std::string LinuxIdentityProbes::GetCpuId() {
    const CpuidRegisters leaf0 = m_options.cpuid(0);
    const CpuidRegisters leaf1 = m_options.cpuid(1);
    return CpuIdText(leaf0, leaf1);
}

std::string LinuxIdentityProbes::GetDiskId() {
    return RootDiskSerial(Sys(), m_options.rootDevice());
}

std::string LinuxIdentityProbes::GetNetId() { return NetAdapterText(Sys() + "/class/net"); }

std::string LinuxIdentityProbes::GetPcName() {
    // The name ends at its first NUL; without one, find() gives npos and substr() keeps
    // everything. Conversion comes before the cut because kMaxPcName limits the GBK bytes, not the
    // UTF-8 ones.
    const std::optional<std::string> name = m_options.hostName();
    if (!name) return {};
    const std::optional<std::string> gbk = GbkFromUtf8(name->substr(0, name->find('\0')));
    if (!gbk) return {};
    return std::string(CutGbk(*gbk, kMaxPcName));
}

std::string LinuxIdentityProbes::GetWindowsDir() {
    const std::filesystem::path folder = UserConfigFolder();
    if (folder.empty()) return {};
    const std::optional<std::string> gbk = GbkFromUtf8(folder.native());
    // An overlong folder gives an empty text, where GetPcName shortens: a path cut short would
    // name a different folder.
    if (!gbk || gbk->size() > kMaxWindowsDir) return {};
    return *gbk;
}

int LinuxIdentityProbes::GetChassisType() { return ChassisType(Sys()); }

int LinuxIdentityProbes::GetBatteryFlag() { return BatteryFlag(Sys()); }

std::unique_ptr<IdentityProbes> CreateIdentityProbes() {
    return std::make_unique<LinuxIdentityProbes>(LinuxIdentityProbes::SystemOptions());
}

}  // namespace qelv
