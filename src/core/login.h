#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/login_host.h"
#include "core/protocol.h"

namespace qelv {

// The Login button's handler: checks the boxes, gathers the identifiers, sends the check-pass
// request and acts on the reply. The server's "abort" leaves it by throwing SilentAbort.
void LoginExecute(LoginHost& host);

// The reply cut from the check-pass page, or "验证地址参数读取失败！" when there is no address.
// u and p are trimmed already.
std::string CheckPass(LoginHost& host, std::string_view u, std::string_view p,
                      std::string_view pcId, const MachineIds& ids);

// GET with the browser fall-back: the page text; "Error (Open Connection) : N" when no session
// could be had; the empty text after the fall-back (login page opened, window closed) or after
// refusing a URL that is not http(s).
std::string FetchPage(LoginHost& host, std::string_view url);

// The URL that OpenPage hands to the browser: the chosen station's host put in, then checked.
// A URL that is not http(s) is refused with a notice and gives nothing.
std::optional<std::string> PageTarget(LoginHost& host, std::string_view url);

// The notice for a refused URL.
std::string RefusedUrlNotice(std::string_view url);

}  // namespace qelv
