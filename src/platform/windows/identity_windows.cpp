/*
 * Reads the values that identify a Windows machine straight from the system and turns them into
 * texts and numbers. The disk serial and the network address each have two sources, tried in a
 * fixed order, where the second is asked only if the first reports that it found nothing. The
 * CPUID and SMBIOS sources can be replaced through the options; one left unset falls back to the
 * system's own. Failed lookups are reported by an empty text, a not-found text or a fixed number,
 * except that a GUID which can't be made throws.
 */
#include "platform/windows/identity_windows.h"

#include <winsock2.h>
#include <ws2tcpip.h>
// After winsock2.h:
#include <iphlpapi.h>
#include <nb30.h>
#include <objbase.h>
#include <shlobj.h>
#include <winioctl.h>

#include <array>
#include <cstddef>
#include <cstring>
#include <span>
#include <system_error>
#include <utility>

#if defined(_MSC_VER)
#include <intrin.h>
#else
#include <cpuid.h>
#endif

#include "core/disk_serial.h"
#include "core/gbk_bytes.h"
#include "core/smbios.h"
#include "platform/windows/folders_windows.h"
#include "platform/windows/handles.h"
#include "platform/windows/text_codec.h"

namespace qelv {

namespace {

constexpr std::size_t kMaxPcName = 15;
constexpr std::size_t kMaxWindowsDir = 253;
// The 16 bytes that precede the data in the driver's answer plus the 512 bytes of the IDENTIFY
// sector: 16 + 512 = 528.
constexpr std::size_t kSmartOutputSize = 528;
constexpr std::size_t kSmartInputSize = 32;
// The signature that selects the raw SMBIOS table, with the first letter in the highest byte:
// 0x52534D42.
constexpr DWORD kRsmb = ('R' << 24) | ('S' << 16) | ('M' << 8) | 'B';

// The request is sent without its trailing data buffer. sizeof would count the one-byte bBuffer
// placeholder too, so the length is a constant, checked here against the real layout.
static_assert(offsetof(SENDCMDINPARAMS, bBuffer) == kSmartInputSize);

CpuidRegisters QueryCpuid(std::uint32_t leaf) {
#if defined(_MSC_VER)
    int r[4] = {};
    __cpuid(r, static_cast<int>(leaf));
    return {static_cast<std::uint32_t>(r[0]), static_cast<std::uint32_t>(r[1]),
            static_cast<std::uint32_t>(r[2]), static_cast<std::uint32_t>(r[3])};
#else
    // Subleaf 0 is passed explicitly, so that ECX holds a known value when the instruction runs.
    unsigned a = 0, b = 0, c = 0, d = 0;
    __cpuid_count(leaf, 0, a, b, c, d);
    return {a, b, c, d};
#endif
}

// Asks twice: the first call has no buffer and only reports the size needed, the second fills a
// buffer of that size.
std::optional<std::vector<std::uint8_t>> FirmwareSmbios() {
    const UINT size = ::GetSystemFirmwareTable(kRsmb, 0, nullptr, 0);
    if (size == 0) return std::nullopt;
    std::vector<std::uint8_t> table(size);
    const UINT got = ::GetSystemFirmwareTable(kRsmb, 0, table.data(), size);
    // A result above the buffer's size means that the table has grown since the first call and was
    // not copied, so there is nothing valid to return.
    if (got == 0 || got > size) return std::nullopt;
    table.resize(got);
    return table;
}

bool NonZero(const BYTE* bytes, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i)
        if (bytes[i] != 0) return true;
    return false;
}

const wchar_t kPhysicalDrive0[] = L"\\\\.\\PhysicalDrive0";

}  // namespace

// Empty options make the other constructor fill in both system sources.
WindowsIdentityProbes::WindowsIdentityProbes() : WindowsIdentityProbes(Options{}) {}

// After this both callables are set, which GetCpuId and GetChassisType rely on.
WindowsIdentityProbes::WindowsIdentityProbes(Options options) : m_options(std::move(options)) {
    if (!m_options.cpuid) m_options.cpuid = QueryCpuid;
    if (!m_options.smbios) m_options.smbios = FirmwareSmbios;
}

std::string WindowsIdentityProbes::NewGuidText() {
    GUID guid{};
    const HRESULT result = ::CoCreateGuid(&guid);
    if (FAILED(result))
        throw std::system_error(static_cast<int>(result), std::system_category(),
                                "No GUID could be made");
    wchar_t text[128] = {};
    const int length = ::StringFromGUID2(guid, text, static_cast<int>(std::size(text)));
    // The registry form is plain ASCII.
    std::string out;
    // The returned length counts the terminator, hence i + 1: a length of 39 copies the 38
    // characters from brace to brace. A length of 0 copies nothing.
    for (int i = 0; i + 1 < length; ++i) out += static_cast<char>(text[i]);
    return out;
}

std::string WindowsIdentityProbes::GetCpuId() {
    return CpuIdText(m_options.cpuid(0), m_options.cpuid(1));
}

// Sends an IDENTIFY command through the SMART interface. An empty optional, as when the drive
// can't be opened or the driver refuses the command, tells GetDiskId to try the storage property
// instead.
std::optional<std::string> WindowsIdentityProbes::SerialBySmart() {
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

// The last source for the serial, so failure is a plain empty text and not an optional.
std::string WindowsIdentityProbes::SerialByStorageProperty() {
    // No access rights are needed for the query, so it works without administrator rights.
    const win::Handle drive(::CreateFileW(kPhysicalDrive0, 0, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                          nullptr, OPEN_EXISTING, 0, nullptr));
    if (!drive) return {};
    STORAGE_PROPERTY_QUERY query{};
    query.PropertyId = StorageDeviceProperty;
    query.QueryType = PropertyStandardQuery;
    // The descriptor is a fixed part followed by texts that it refers to by offset, the serial
    // among them, so the buffer has to hold far more than the structure itself.
    std::vector<std::uint8_t> descriptor(4096);
    DWORD returned = 0;
    if (!::DeviceIoControl(drive.get(), IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof query,
                           descriptor.data(), static_cast<DWORD>(descriptor.size()), &returned,
                           nullptr))
        return {};
    // Keeps only the bytes the driver wrote, so that the parser can't take the zero filling for
    // data: 120 returned bytes leave 120 of the 4096. The minimum keeps the resize from ever
    // growing the buffer.
    descriptor.resize(std::min<std::size_t>(returned, descriptor.size()));
    return SerialFromStorageDescriptor(descriptor);
}

// What decides is whether SerialBySmart gave a value, not what it holds: an empty serial inside
// the optional is returned as it is, without a second try.
std::string WindowsIdentityProbes::GetDiskId() {
    // IDENTIFY needs administrator rights; the storage property does not.
    if (std::optional<std::string> serial = SerialBySmart()) return *serial;
    return SerialByStorageProperty();
}

// Three commands in a fixed order: list the adapter numbers, reset the first one, then ask it for
// its status, which holds the address. Only that first number is tried.
std::string WindowsIdentityProbes::MacByNetbios() {
    LANA_ENUM lanas{};
    NCB ncb{};
    ncb.ncb_command = NCBENUM;
    ncb.ncb_buffer = reinterpret_cast<PUCHAR>(&lanas);
    ncb.ncb_length = sizeof lanas;
    ::Netbios(&ncb);
    // The list starts zeroed, so an enumeration that writes nothing ends here too.
    if (lanas.length == 0) return std::string(kMacNotFound);
    const UCHAR lana = lanas.lana[0];

    // The control block carries results and buffer pointers from the previous command, so it is
    // cleared before each new one.
    ncb = NCB{};
    // NetBIOS wants an adapter number reset before a process uses it for other commands.
    ncb.ncb_command = NCBRESET;
    ncb.ncb_lana_num = lana;
    if (::Netbios(&ncb) != NRC_GOODRET) return std::string(kMacNotFound);

    ADAPTER_STATUS status{};
    ncb = NCB{};
    ncb.ncb_command = NCBASTAT;
    ncb.ncb_lana_num = lana;
    // An asterisk as the name asks for the status of the local adapter, not of a remote machine.
    ncb.ncb_callname[0] = '*';
    ncb.ncb_buffer = reinterpret_cast<PUCHAR>(&status);
    ncb.ncb_length = sizeof status;
    if (::Netbios(&ncb) != NRC_GOODRET) return std::string(kMacNotFound);
    return MacText(std::span<const std::uint8_t, 6>(status.adapter_address, 6));
}

std::string WindowsIdentityProbes::MacByAdapterList() {
    constexpr ULONG kFlags = GAA_FLAG_SKIP_UNICAST | GAA_FLAG_SKIP_ANYCAST |
                             GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
    std::vector<std::uint8_t> buffer(16384);
    ULONG size = static_cast<ULONG>(buffer.size());
    ULONG result = ERROR_BUFFER_OVERFLOW;
    // On overflow the call writes the size it needs into size, and the next round grows the buffer
    // to it. The list can grow again between calls, hence several tries, but no more than four.
    for (int attempt = 0; attempt < 4 && result == ERROR_BUFFER_OVERFLOW; ++attempt) {
        buffer.resize(size);
        result =
            ::GetAdaptersAddresses(AF_UNSPEC, kFlags, nullptr,
                                   reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
    }
    if (result != NO_ERROR) return std::string(kMacNotFound);
    // The entries and their links point into buffer, which must stay alive and unchanged during
    // the walk below.
    const auto* first = reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(buffer.data());

    // A working wired or wireless adapter first, as the management service would list it; then
    // any working adapter with an address of its own.
    const auto usable = [](const IP_ADAPTER_ADDRESSES* a) {
        // MacText takes exactly six bytes, so an address of another length is passed over, as is
        // one that is all zeros.
        return a->OperStatus == IfOperStatusUp && a->PhysicalAddressLength == 6 &&
               a->IfType != IF_TYPE_SOFTWARE_LOOPBACK && a->IfType != IF_TYPE_TUNNEL &&
               NonZero(a->PhysicalAddress, 6);
    };
    // If a working adapter of some other type is listed before an Ethernet one, pass 0 skips it
    // and returns the Ethernet address. Pass 1 is reached only when no wired or wireless adapter
    // qualifies.
    for (int pass = 0; pass < 2; ++pass) {
        for (const IP_ADAPTER_ADDRESSES* a = first; a != nullptr; a = a->Next) {
            if (!usable(a)) continue;
            const bool physical =
                a->IfType == IF_TYPE_ETHERNET_CSMACD || a->IfType == IF_TYPE_IEEE80211;
            if (pass == 0 && !physical) continue;
            return MacText(std::span<const std::uint8_t, 6>(a->PhysicalAddress, 6));
        }
    }
    return std::string(kMacNotFound);
}

std::string WindowsIdentityProbes::GetNetId() {
    std::string mac = MacByNetbios();
    // Failure is a fixed text and not an empty one, so it has to be compared. When both sources
    // fail, that same text is returned.
    if (mac == kMacNotFound) mac = MacByAdapterList();
    return mac;
}

std::string WindowsIdentityProbes::GetPcName() {
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = static_cast<DWORD>(std::size(name));
    if (!::GetComputerNameW(name, &size)) return {};
    const std::optional<std::string> gbk = win::GbkFromWide(std::wstring_view(name, size));
    if (!gbk) return {};
    // The limit applies to the converted text: GBK can take two bytes for a character, so a name
    // of 15 characters may need 30.
    return std::string(CutGbk(*gbk, kMaxPcName));
}

std::string WindowsIdentityProbes::GetWindowsDir() {
    const std::filesystem::path folder = WindowsDirectory();
    if (folder.empty()) return {};
    const std::optional<std::string> gbk = win::GbkFromWide(folder.native());
    // A path that does not fit the buffer of the rules, or that GBK cannot hold, gives empty.
    if (!gbk || gbk->size() > kMaxWindowsDir) return {};
    return *gbk;
}

int WindowsIdentityProbes::GetChassisType() {
    const std::optional<std::vector<std::uint8_t>> table = m_options.smbios();
    // Without a table the result is fixed at 2 and the parser isn't called.
    if (!table) return 2;
    return ChassisTypeFromSmbios(*table);
}

int WindowsIdentityProbes::GetBatteryFlag() {
    SYSTEM_POWER_STATUS status{};
    // Nothing known about the battery: the class of an unknown status.
    if (!::GetSystemPowerStatus(&status)) return 255;
    // The system's bit flags are passed on unchanged, so several can be set at once: charging (8)
    // with a high charge (1) gives 9.
    return status.BatteryFlag;
}

std::unique_ptr<IdentityProbes> CreateIdentityProbes() {
    return std::make_unique<WindowsIdentityProbes>();
}

}  // namespace qelv
