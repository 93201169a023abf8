/*
 * Builds the request URLs of the login protocol and takes its replies apart. The check-pass and
 * login builders join their fields in a fixed order and sign some of them with an MD5 that starts
 * from SignKey; the login builders then turn the whole query into Base64 behind a plain base. For
 * replies, CutReply takes out the marked part of a page, and ParseCommandList turns a list into
 * name and value pairs. Nothing is kept between calls.
 */
#include "core/protocol.h"

#include "core/PublicFunc.h"
#include "core/md5.h"
#include "core/signing.h"

namespace qelv {
namespace {

std::string Concat(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (std::string_view part : parts) out.append(part);
    return out;
}

// Key, user, MD5 of the password and server time are joined without separators, so their order is
// part of the signature. The texts are signed unescaped, though the query carries the user
// escaped.
std::string LoginSign(const Config& config, const LoginInput& in) {
    return Md5Hex(Concat({SignKey(config), in.user, Md5Hex(in.password), in.serverTime}));
}

// Rows shared by both server-named login queries.
std::string LoginQueryHead(const LoginInput& in) {
    // Starts without "?" or "&", since ServerBase has already put the joining character at the end
    // of the base.
    return Concat({"xb=2&UserName=", QueryEscape(in.user), "&Time=", in.serverTime,
                   "&PcName=", QueryEscape(in.ids.pcName), "&Ver=", QueryEscape(kVersionText),
                   "&PcType=", QueryEscape(in.pcType)});
}

std::string ServerBase(std::string_view v) {
    // "a.php" becomes "a.php?", and "a.php?k=1" becomes "a.php?k=1&".
    return Concat({v, v.find('?') == std::string_view::npos ? "?" : "&"});
}

// Only the padding of the encoded query goes: a base that holds "=" stays whole.
std::string AppendEncodedQuery(std::string base, std::string_view query) {
    // A query of 4 bytes encodes to 8 characters ending in "==", of which 6 are sent.
    std::string encoded = Base64Encode(query);
    while (!encoded.empty() && encoded.back() == '=') encoded.pop_back();
    return base + encoded;
}

// NUL and bytes from 0x80 up belong to the item. The second byte of a GBK character is 0x40 or
// higher, so no character is split here.
bool IsSeparator(char c) {
    auto b = static_cast<unsigned char>(c);
    return b >= 0x01 && b <= 0x20;
}

}  // namespace

std::string BuildCheckPassUrl(const Config& config, const CheckPassInput& in) {
    // Unlike LoginSign, this takes the password itself, and its field order differs from the order
    // in the URL.
    std::string sign =
        Md5Hex(Concat({SignKey(config), kVersionText, in.pcId, in.password, in.user}));
    return Concat({in.checkPassUrl,
                   "?UserName=",
                   QueryEscape(in.user),
                   "&PassWord=",
                   QueryEscape(in.password),
                   "&PcId=",
                   QueryEscape(in.pcId),
                   "&PcName=",
                   QueryEscape(in.ids.pcName),
                   "&cpuId=",
                   QueryEscape(in.ids.cpuId),
                   "&hdId=",
                   QueryEscape(in.ids.diskId),
                   "&netId=",
                   QueryEscape(in.ids.netId),
                   "&Ver=",
                   QueryEscape(kVersionText),
                   "&PcType=",
                   QueryEscape(in.pcType),
                   "&Sign=",
                   sign});
}

std::string BuildReportUrl(std::string_view v, std::string_view pcId) {
    return Concat({v, "?pcid=", pcId});
}

std::string BuildLoginUrl(const Config& config, std::string_view v, const LoginInput& in) {
    std::string query = Concat({LoginQueryHead(in), "&Sign=", LoginSign(config, in)});
    return AppendEncodedQuery(ServerBase(v), query);
}

std::string BuildLoginAUrl(const Config& config, std::string_view v, const LoginInput& in) {
    // The signature covers the same four texts as in BuildLoginUrl; the machine fields added here
    // are not part of it.
    std::string query =
        Concat({LoginQueryHead(in), "&hdId=", QueryEscape(in.ids.diskId),
                "&cpuId=", QueryEscape(in.ids.cpuId), "&netId=", QueryEscape(in.ids.netId),
                "&PcId=", in.pcId, "&Sign=", LoginSign(config, in)});
    return AppendEncodedQuery(ServerBase(v), query);
}

std::string BuildFallbackLoginUrl(const Config& config, const LoginInput& in) {
    // There is no server time on this path, so it is absent from both the signature and the query.
    std::string sign = Md5Hex(Concat({SignKey(config), in.user, Md5Hex(in.password)}));
    std::string query =
        Concat({"UserName=", QueryEscape(in.user), "&PcName=", QueryEscape(in.ids.pcName),
                "&Ver=", QueryEscape(kVersionText), "&PcType=", QueryEscape(in.pcType),
                "&hdId=", QueryEscape(in.ids.diskId), "&cpuId=", QueryEscape(in.ids.cpuId),
                "&netId=", QueryEscape(in.ids.netId), "&PcId=", in.pcId, "&Sign=", sign});
    // The path already ends in "?", so ServerBase is not needed.
    return AppendEncodedQuery(MainHostUrl(config, "/login/rlogins.php?"), query);
}

std::string CutReply(std::string_view page) {
    if (page.empty()) return {};
    std::size_t begin = page.find(kBeginMarker);
    std::size_t end = page.find(kEndMarker);
    if (begin != std::string_view::npos && end != std::string_view::npos) {
        std::size_t start = begin + kBeginMarker.size();
        // An end marker at or before the reply's start gives the empty text; without this test the
        // unsigned length below would wrap around.
        if (end <= start) return {};
        return std::string(page.substr(start, end - start));
    }
    // A page shorter than five bytes is simply compared whole, as substr stops at its end.
    if (page.substr(0, 5) == "Error") return std::string(page);
    return {};
}

// Items end at a comma or at separators, so "a b" gives two. Quotes count only at an item's start:
// a="b" keeps them, while "b,""c" in quotes gives b,"c as one item.
std::vector<std::string> SplitCommandItems(std::string_view list) {
    std::vector<std::string> items;
    std::size_t i = 0;
    const std::size_t n = list.size();
    auto skipSeparators = [&] {
        while (i < n && IsSeparator(list[i])) ++i;
    };
    skipSeparators();
    while (i < n) {
        std::string item;
        if (list[i] == '"') {
            ++i;
            // An unclosed quote runs to the end of the list.
            while (i < n) {
                if (list[i] == '"') {
                    // A doubled quote stands for one quote inside the item; a single one closes
                    // it.
                    if (i + 1 < n && list[i + 1] == '"') {
                        item.push_back('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item.push_back(list[i++]);
            }
        } else {
            // When a comma stands here the item is empty, as in ",a", which gives an empty item
            // and "a". The comma is consumed below, so the loop still moves on.
            std::size_t start = i;
            while (i < n && !IsSeparator(list[i]) && list[i] != ',') ++i;
            item.assign(list.substr(start, i - start));
        }
        items.push_back(std::move(item));
        skipSeparators();
        if (i < n && list[i] == ',') {
            // A comma as the very last byte adds an empty item: "a," gives "a" and "".
            if (i + 1 == n) items.emplace_back();
            ++i;
            skipSeparators();
        }
    }
    return items;
}

Command SplitCommand(std::string_view item) {
    // Later "=" stay in the value: "x=a?b=c" gives the name "x" and the value "a?b=c".
    std::size_t eq = item.find('=');
    if (eq == std::string_view::npos) return Command{"", std::string(item)};
    return Command{std::string(item.substr(0, eq)), std::string(item.substr(eq + 1))};
}

std::vector<Command> ParseCommandList(std::string_view list) {
    std::vector<Command> commands;
    for (const std::string& item : SplitCommandItems(list)) commands.push_back(SplitCommand(item));
    return commands;
}

}  // namespace qelv
