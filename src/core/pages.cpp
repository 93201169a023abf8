/*
 * Chooses, checks and rewrites the URLs the client uses. StationUrl puts a station's host in,
 * IsWebUrl decides whether a URL may be used, and RequestUrl gives the form that is sent, starting
 * from EscapeUrlControls. The remaining functions judge redirects and build addresses on the main
 * host.
 */
#include "core/pages.h"

#include <algorithm>

#include "core/PublicFunc.h"

namespace qelv {

std::string StationUrl(std::string_view url, const ClientState& state, const Config& config) {
    const int index = state.siteIndex;
    // An index outside the station list is treated like station 0.
    if (index <= 0 || index >= static_cast<int>(state.stations.size())) return std::string(url);
    const std::string& host = state.stations[static_cast<std::size_t>(index)].host;
    if (host.empty() || config.mainHost.empty()) return std::string(url);
    return ReplaceText(url, config.mainHost, host);
}

namespace {

// `prefix` must be in lower case, since only the letters of `text` are folded.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

}  // namespace

bool IsWebUrl(std::string_view url) {
    std::string_view rest;
    if (StartsWithNoCase(url, "http://")) {
        rest = url.substr(7);
    } else if (StartsWithNoCase(url, "https://")) {
        rest = url.substr(8);
    } else {
        return false;
    }
    // The authority runs to the first "/", "?" or "#"; it must name a host.
    const std::size_t end = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, end);
    const std::size_t at = authority.rfind('@');
    // What follows the last "@" is the host part: "user@:80" leaves ":80", which names no host.
    if (at != std::string_view::npos) authority = authority.substr(at + 1);
    return !authority.empty() && authority.front() != ':';
}

std::string EscapeUrlControls(std::string_view url) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(url.size());
    for (const char c : url) {
        // Unsigned, since a byte from 0x80 up could be negative as a char and pass for a control.
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F) {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        } else {
            out += c;
        }
    }
    return out;
}

std::string RequestUrl(std::string_view url) {
    static constexpr char kHex[] = "0123456789abcdef";
    const std::string escaped = EscapeUrlControls(url);
    const std::size_t scheme = escaped.find("://");
    if (scheme == std::string::npos) return escaped;
    const std::size_t authorityStart = scheme + 3;
    const std::size_t pathStart =
        std::min(escaped.find_first_of("/?#", authorityStart), escaped.size());
    const std::size_t pathEnd = std::min(escaped.find_first_of("?#", pathStart), escaped.size());
    const std::size_t queryEnd = std::min(escaped.find('#', pathEnd), escaped.size());
    // The backward search starts at the path, so an "@" in the path or query is not taken for user
    // information.
    const std::size_t at = escaped.rfind('@', pathStart);
    const std::size_t hostStart =
        at == std::string::npos || at < authorityStart ? authorityStart : at + 1;
    std::string out = escaped.substr(0, authorityStart);
    out.append(escaped, hostStart, pathStart - hostStart);
    // Positions below `pathEnd` follow the path rules, the others the query rules.
    for (std::size_t i = pathStart; i < queryEnd; ++i) {
        const auto byte = static_cast<unsigned char>(escaped[i]);
        if (i < pathEnd && byte >= 0x80) {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        } else if (i < pathEnd && byte == '\\') {
            out += '/';
        } else if (byte == '\\') {
            // Wine's WinINet turns it into "/" in the query too, which changes the value; escaped,
            // it reaches the service as the same bytes from either fetch.
            out += "%5C";
        } else {
            out += escaped[i];
        }
    }
    // Without a fragment `queryEnd` equals the size and nothing is added; npos here would make
    // append throw.
    out.append(escaped, queryEnd);
    return out;
}

bool IsHttpsUrl(std::string_view url) { return StartsWithNoCase(url, "https://"); }

bool RedirectAllowed(std::string_view from, std::string_view to) {
    // Only the step from https to http is refused between web URLs; http to https is allowed.
    return IsWebUrl(to) && (IsHttpsUrl(to) || !IsHttpsUrl(from));
}

void SetDefaultCheckPassUrl(ClientState& state, const Config& config) {
    // An address that is already set is kept.
    if (state.checkPassUrl.empty())
        state.checkPassUrl = MainHostUrl(config, "/login/rcheckpass.php");
}

std::string HelpUrl(const Config& config) { return MainHostUrl(config, "/service/help.php"); }

std::string AnnouncementUrl(const Config& config) {
    return MainHostUrl(config, "/templates/user/login_ad2.html");
}

}  // namespace qelv
