#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/login_session.h"
#include "core/protocol.h"

namespace qelv {

// The Login button's handler: checks the boxes, gathers the identifiers, sends the check-pass
// request and acts on the reply. The server's "abort" leaves it by throwing SilentAbort.
void LoginExecute(const LoginSession& session);

// The reply cut from the check-pass page, or "验证地址参数读取失败！" when there is no address.
// u and p are trimmed already.
std::string CheckPass(const LoginSession& session, std::string_view u, std::string_view p,
                      std::string_view pcId, const MachineIds& ids);

// The identifiers of the check-pass request, asked in its order: name, processor, disk, network.
MachineIds CheckPassIds(IdentityProbes& probes);

}  // namespace qelv
