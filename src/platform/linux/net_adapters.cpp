#include "platform/linux/net_adapters.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <optional>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

#include "core/identity.h"
#include "platform/linux/sysfs.h"

namespace qelv {

namespace {

constexpr int kArphrdLoopback = 772;
constexpr int kNetAddrPermanent = 0;

struct Adapter {
    std::string name;
    std::string address;  // as the system writes it
    std::vector<std::uint8_t> bytes;
};

std::vector<std::uint8_t> ParseAddress(const std::string& text) {
    std::vector<std::uint8_t> bytes;
    std::size_t pos = 0;
    while (pos < text.size()) {
        unsigned value = 0;
        auto [ptr, ec] = std::from_chars(text.data() + pos, text.data() + text.size(), value, 16);
        const std::size_t used = static_cast<std::size_t>(ptr - (text.data() + pos));
        if (ec != std::errc() || used == 0 || used > 2) return {};
        bytes.push_back(static_cast<std::uint8_t>(value));
        pos += used;
        if (pos < text.size() && text[pos++] != ':') return {};
    }
    return bytes;
}

bool NonZero(const std::vector<std::uint8_t>& bytes) {
    return std::any_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b != 0; });
}

// The adapter's attribute `file`, read beneath the open class/net folder.
std::string Attribute(int net, const std::string& name, const char* file) {
    return sysfs::ReadLine(net, (name + "/" + file).c_str());
}

std::optional<int> IntAttribute(int net, const std::string& name, const char* file) {
    return sysfs::ReadInt(net, (name + "/" + file).c_str());
}

// An adapter that is not the loopback and has a non-zero address; nothing otherwise. Only the
// type and the address are read: the order attributes matter only when several remain.
std::optional<Adapter> Candidate(int net, std::string name) {
    if (IntAttribute(net, name, "type") == kArphrdLoopback) return std::nullopt;
    Adapter a;
    a.address = Attribute(net, name, "address");
    a.bytes = ParseAddress(a.address);
    if (a.bytes.empty() || !NonZero(a.bytes)) return std::nullopt;
    a.name = std::move(name);
    return a;
}

// The adapter of the lowest index, then name; an unreadable index comes last.
const Adapter* LowestIndex(int net, const std::vector<Adapter>& adapters) {
    const Adapter* best = nullptr;
    int bestIndex = INT_MAX;
    for (const Adapter& a : adapters) {
        const int index = IntAttribute(net, a.name, "ifindex").value_or(INT_MAX);
        if (!best || std::tie(index, a.name) < std::tie(bestIndex, best->name)) {
            best = &a;
            bestIndex = index;
        }
    }
    return best;
}

}  // namespace

std::string NetAdapterText(const std::string& classNet) {
    sysfs::Listing listing(classNet);
    if (!listing.ok()) return std::string(kMacNotFound);
    const int net = listing.fd();
    // Adapters linked to a device come first: the others count only when none of those has a
    // usable address, and then their attributes need not be read at all.
    std::vector<std::string> hardware;
    std::vector<std::string> others;
    while (const char* name = listing.Next()) {
        (sysfs::Exists(net, (std::string(name) + "/device").c_str()) ? hardware : others)
            .emplace_back(name);
    }

    std::vector<Adapter> sixBytes;
    std::vector<Adapter> anyLength;
    for (std::string& name : hardware) {
        if (std::optional<Adapter> a = Candidate(net, std::move(name)))
            (a->bytes.size() == 6 ? sixBytes : anyLength).push_back(std::move(*a));
    }
    if (!sixBytes.empty()) {
        const Adapter* best = &sixBytes.front();
        if (sixBytes.size() > 1) {
            // A permanent address first, then the lowest index, then the name.
            std::vector<Adapter> permanent;
            for (Adapter& a : sixBytes) {
                if (IntAttribute(net, a.name, "addr_assign_type") == kNetAddrPermanent)
                    permanent.push_back(std::move(a));
            }
            if (!permanent.empty()) sixBytes = std::move(permanent);
            best = sixBytes.size() > 1 ? LowestIndex(net, sixBytes) : &sixBytes.front();
        }
        return MacText(std::span<const std::uint8_t, 6>(best->bytes.data(), 6));
    }

    for (std::string& name : others) {
        if (std::optional<Adapter> a = Candidate(net, std::move(name)))
            anyLength.push_back(std::move(*a));
    }
    if (anyLength.empty()) return std::string(kMacNotFound);
    const Adapter* best = anyLength.size() > 1 ? LowestIndex(net, anyLength) : &anyLength.front();
    return MacTextFromSystem(best->address);
}

}  // namespace qelv
