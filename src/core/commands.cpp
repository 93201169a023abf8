#include "core/commands.h"

#include <optional>
#include <string>

#include "core/PublicFunc.h"
#include "core/errors.h"
#include "core/login.h"
#include "core/login_messages.h"
#include "core/protocol.h"

namespace qelv {

namespace {

enum class LoginKind { Plain, WithIds };

// Builds the signed browser-login URL for the value and opens it.
void OpenLoginUrl(LoginHost& host, std::string_view v, LoginKind kind) {
    const std::optional<std::string> user = host.UserText();
    const std::optional<std::string> pass = host.PassText();
    if (!user || !pass) {
        host.ShowNotice(kUnsendableCredentialsMessage);
        return;
    }
    const ClientState& state = host.State();
    LoginInput in;
    in.user = Trim(*user);
    in.password = Trim(*pass);
    in.serverTime = state.serverTime;
    in.pcId = state.pcId;
    in.pcType = state.pcType;
    in.ids.pcName = host.GetPcName();
    if (kind == LoginKind::WithIds) {
        in.ids.diskId = host.GetDiskId();
        in.ids.cpuId = host.GetCpuId();
        in.ids.netId = host.GetNetId();
        host.OpenPage(BuildLoginAUrl(host.Configuration(), v, in));
    } else {
        host.OpenPage(BuildLoginUrl(host.Configuration(), v, in));
    }
}

}  // namespace

void RunCommands(LoginHost& host, std::string_view list) {
    for (const Command& item : ParseCommandList(list)) {
        const std::string& name = item.name;
        const std::string& v = item.value;
        ClientState& state = host.State();
        if (name == "abort") {
            host.ShowNotice(v);
            throw SilentAbort{};
        } else if (name == "info") {
            host.ShowNotice(v);
        } else if (name == "update_pcid") {
            state.pcId = v;
        } else if (name == "update_pcguid") {
            state.pcGuid = v;
        } else if (name == "update_time") {
            state.pcTime = v;
        } else if (name == "update_remote_checkpass_url") {
            state.checkPassUrl = v;
        } else if (name == "open_url") {
            host.OpenPage(v);
        } else if (name == "update_remote_server_time") {
            state.serverTime = v;
        } else if (name == "report_pcid") {
            FetchPage(host, BuildReportUrl(v, state.pcId));
        } else if (name == "login_url") {
            OpenLoginUrl(host, v, LoginKind::Plain);
        } else if (name == "loginA_url") {
            OpenLoginUrl(host, v, LoginKind::WithIds);
        } else if (name == "close") {
            host.CloseWindow();
        }
    }
}

}  // namespace qelv
