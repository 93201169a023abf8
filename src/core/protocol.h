#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/config.h"

namespace qelv {

inline constexpr std::string_view kVersionText = "2.62";
inline constexpr std::string_view kBeginMarker = "<!-----begin----->";
inline constexpr std::string_view kEndMarker = "<!-----end----->";

// The machine's identifier texts as the four probes give them.
struct MachineIds {
    std::string pcName;
    std::string cpuId;
    std::string diskId;
    std::string netId;
};

// What the check-pass request carries besides the machine identifiers. u and p are trimmed.
struct CheckPassInput {
    std::string checkPassUrl;
    std::string user;
    std::string password;
    std::string pcId;
    std::string pcType;
    MachineIds ids;
};

std::string BuildCheckPassUrl(const Config& config, const CheckPassInput& in);

// v + "?pcid=" + pcId, both unescaped.
std::string BuildReportUrl(std::string_view v, std::string_view pcId);

struct LoginInput {
    std::string user;
    std::string password;
    std::string serverTime;
    std::string pcId;
    std::string pcType;
    MachineIds ids;
};

// Browser-login URLs: base + Base64 of the signed query, with the padding removed.
std::string BuildLoginUrl(const Config& config, std::string_view v, const LoginInput& in);
std::string BuildLoginAUrl(const Config& config, std::string_view v, const LoginInput& in);
std::string BuildFallbackLoginUrl(const Config& config, const LoginInput& in);

// The reply between the first begin and the first end marker; a text beginning with "Error"
// without both markers passes whole; anything else gives the empty text.
std::string CutReply(std::string_view page);

struct Command {
    std::string name;
    std::string value;
};

// Splits a command list into its items, in order.
std::vector<std::string> SplitCommandItems(std::string_view list);

// Splits one item at its first "="; an item without "=" gets an empty name.
Command SplitCommand(std::string_view item);

// SplitCommandItems followed by SplitCommand on every item.
std::vector<Command> ParseCommandList(std::string_view list);

}  // namespace qelv
