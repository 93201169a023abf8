/*
 * Finds one six-byte hardware address and hands it to MacText, asking NetBIOS first and the IP
 * helper's adapter list second. Both routes turn every failure into kMacNotFound, and
 * NetAdapterText compares against that exact text to decide whether to fall back. Nothing is kept
 * between calls, so each call queries the system again.
 */
#include "platform/windows/net_adapters.h"

#include <winsock2.h>
#include <ws2tcpip.h>
// After winsock2.h:
#include <iphlpapi.h>
#include <nb30.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/identity.h"

namespace qelv {

namespace {

bool NonZero(const BYTE* bytes, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i)
        if (bytes[i] != 0) return true;
    return false;
}

}  // namespace

std::string MacByNetbios() {
    LANA_ENUM lanas{};
    NCB ncb{};
    ncb.ncb_command = NCBENUM;
    ncb.ncb_buffer = reinterpret_cast<PUCHAR>(&lanas);
    ncb.ncb_length = sizeof lanas;
    ::Netbios(&ncb);
    // The enumeration's return code is not looked at: lanas starts zeroed, so a call that fills
    // nothing in also ends here.
    if (lanas.length == 0) return std::string(kMacNotFound);
    const UCHAR lana = lanas.lana[0];

    // NetBIOS wants an adapter reset before other commands use it. The block is cleared each time
    // so that no buffer or length carries over from the previous command.
    ncb = NCB{};
    ncb.ncb_command = NCBRESET;
    ncb.ncb_lana_num = lana;
    if (::Netbios(&ncb) != NRC_GOODRET) return std::string(kMacNotFound);

    ADAPTER_STATUS status{};
    ncb = NCB{};
    ncb.ncb_command = NCBASTAT;
    ncb.ncb_lana_num = lana;
    // The name '*' asks for the local adapter's own status.
    ncb.ncb_callname[0] = '*';
    ncb.ncb_buffer = reinterpret_cast<PUCHAR>(&status);
    ncb.ncb_length = sizeof status;
    if (::Netbios(&ncb) != NRC_GOODRET) return std::string(kMacNotFound);
    return MacText(std::span<const std::uint8_t, 6>(status.adapter_address, 6));
}

std::string MacByAdapterList() {
    constexpr ULONG kFlags = GAA_FLAG_SKIP_UNICAST | GAA_FLAG_SKIP_ANYCAST |
                             GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
    std::vector<std::uint8_t> buffer(16384);
    ULONG size = static_cast<ULONG>(buffer.size());
    ULONG result = ERROR_BUFFER_OVERFLOW;
    // The call writes the size it needs into size when the buffer is too small. If 20000 bytes are
    // needed, the first try with 16384 overflows and the second has room; further tries cover a
    // list that grows in between.
    for (int attempt = 0; attempt < 4 && result == ERROR_BUFFER_OVERFLOW; ++attempt) {
        buffer.resize(size);
        result =
            ::GetAdaptersAddresses(AF_UNSPEC, kFlags, nullptr,
                                   reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
    }
    if (result != NO_ERROR) return std::string(kMacNotFound);
    const auto* first = reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(buffer.data());

    // A working wired or wireless adapter first, as the management service would list it; then
    // any working adapter with an address of its own.
    const auto usable = [](const IP_ADAPTER_ADDRESSES* a) {
        return a->OperStatus == IfOperStatusUp && a->PhysicalAddressLength == 6 &&
               a->IfType != IF_TYPE_SOFTWARE_LOOPBACK && a->IfType != IF_TYPE_TUNNEL &&
               NonZero(a->PhysicalAddress, 6);
    };
    // With a usable PPP adapter listed ahead of an Ethernet one, pass 0 skips it and returns the
    // Ethernet address; pass 1 runs only when no Ethernet or wireless adapter is usable.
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

std::string NetAdapterText() {
    std::string mac = MacByNetbios();
    if (mac == kMacNotFound) mac = MacByAdapterList();
    return mac;
}

}  // namespace qelv
