#include "core/login.h"

#include "core/PublicFunc.h"
#include "core/commands.h"
#include "core/login_messages.h"
#include "core/pages.h"

namespace qelv {

namespace {

// Trimmed credentials, or nothing (after a notice) when a box holds a character GBK cannot hold.
std::optional<std::string> ReadBox(LoginHost& host, std::optional<std::string> text) {
    if (!text) {
        host.ShowNotice(kUnsendableCredentialsMessage);
        return std::nullopt;
    }
    return Trim(*text);
}

}  // namespace

void LoginExecute(LoginHost& host) {
    const std::optional<std::string> u = ReadBox(host, host.UserText());
    if (!u) return;
    if (u->empty()) {
        host.ShowNotice(kFillInMessage);
        return;
    }
    const std::optional<std::string> p = ReadBox(host, host.PassText());
    if (!p) return;
    if (p->empty()) {
        host.ShowNotice(kFillInMessage);
        return;
    }

    const std::string pcId = host.State().pcId;
    MachineIds ids;
    ids.pcName = host.GetPcName();
    ids.cpuId = host.GetCpuId();
    ids.diskId = host.GetDiskId();
    ids.netId = host.GetNetId();

    const std::string reply = CheckPass(host, *u, *p, pcId, ids);
    if (Trim(reply).empty()) {
        host.ShowNotice(kNetworkErrorMessage);
        return;
    }
    if (reply.compare(0, 7, "finish:") == 0) {
        RunCommands(host, std::string_view(reply).substr(7));
        return;
    }
    host.ShowNotice(reply);
}

std::string CheckPass(LoginHost& host, std::string_view u, std::string_view p,
                      std::string_view pcId, const MachineIds& ids) {
    const ClientState& state = host.State();
    if (state.checkPassUrl.empty()) return std::string(kNoCheckPassUrlMessage);
    CheckPassInput in;
    in.checkPassUrl = state.checkPassUrl;
    in.user = std::string(u);
    in.password = std::string(p);
    in.pcId = std::string(pcId);
    in.pcType = state.pcType;
    in.ids = ids;
    const std::string page = FetchPage(host, BuildCheckPassUrl(host.Configuration(), in));
    return CutReply(page);
}

std::string FetchPage(LoginHost& host, std::string_view url) {
    if (!IsWebUrl(url)) {
        host.ShowNotice(RefusedUrlNotice(url));
        return {};
    }
    PageResult result = host.GetPage(url);
    switch (result.status) {
        case PageResult::Status::Ok: {
            const std::size_t nul = result.body.find('\0');
            if (nul != std::string::npos) result.body.resize(nul);
            return std::move(result.body);
        }
        case PageResult::Status::SessionFailed:
            return std::string(kOpenConnectionErrorPrefix) + std::to_string(result.error);
        case PageResult::Status::OpenFailed:
            break;
    }

    // The service cannot be reached: let the browser log in instead, and end the client.
    const std::optional<std::string> u = ReadBox(host, host.UserText());
    const std::optional<std::string> p = u ? ReadBox(host, host.PassText()) : std::nullopt;
    if (u && p) {
        const ClientState& state = host.State();
        LoginInput in;
        in.user = *u;
        in.password = *p;
        in.pcId = state.pcId;
        in.pcType = state.pcType;
        in.ids.pcName = host.GetPcName();
        in.ids.diskId = host.GetDiskId();
        in.ids.cpuId = host.GetCpuId();
        in.ids.netId = host.GetNetId();
        host.OpenPage(BuildFallbackLoginUrl(host.Configuration(), in));
    }
    host.CloseWindow();
    return {};
}

std::optional<std::string> PageTarget(LoginHost& host, std::string_view url) {
    std::string target = StationUrl(url, host.State(), host.Configuration());
    if (!IsWebUrl(target)) {
        host.ShowNotice(RefusedUrlNotice(target));
        return std::nullopt;
    }
    return target;
}

std::string RefusedUrlNotice(std::string_view url) {
    // Only the address: the query of a check-pass request holds the password.
    return std::string(kRefusedUrlMessage) + std::string(url.substr(0, url.find('?')));
}

}  // namespace qelv
