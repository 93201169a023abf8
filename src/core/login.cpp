#include "core/login.h"

#include "core/PublicFunc.h"
#include "core/commands.h"
#include "core/errors.h"
#include "core/login_messages.h"
#include "core/pages.h"

namespace qelv {

namespace {

// Trimmed credentials, or nothing (after a notice) when a box holds a character GBK cannot hold.
std::optional<std::string> ReadBox(LoginWindow& window, const std::optional<std::string>& text) {
    if (!text) {
        window.ShowNotice(kUnsendableCredentialsMessage);
        return std::nullopt;
    }
    return Trim(*text);
}

}  // namespace

MachineIds CheckPassIds(IdentityProbes& probes) {
    // Named steps keep the probes' order fixed; argument order is not.
    MachineIds ids;
    ids.pcName = probes.GetPcName();
    ids.cpuId = probes.GetCpuId();
    ids.diskId = probes.GetDiskId();
    ids.netId = probes.GetNetId();
    return ids;
}

MachineIds BrowserLoginIds(IdentityProbes& probes, bool withHardware) {
    MachineIds ids;
    ids.pcName = probes.GetPcName();
    if (withHardware) {
        ids.diskId = probes.GetDiskId();
        ids.cpuId = probes.GetCpuId();
        ids.netId = probes.GetNetId();
    }
    return ids;
}

void LoginExecute(const LoginSession& session) {
    LoginWindow& window = session.window;
    const std::optional<std::string> u = ReadBox(window, session.boxes.user);
    if (!u) return;
    if (u->empty()) {
        window.ShowNotice(kFillInMessage);
        return;
    }
    const std::optional<std::string> p = ReadBox(window, session.boxes.pass);
    if (!p) return;
    if (p->empty()) {
        window.ShowNotice(kFillInMessage);
        return;
    }

    const std::string pcId = session.state.pcId;
    const MachineIds ids = CheckPassIds(session.probes);

    const std::string reply = CheckPass(session, *u, *p, pcId, ids);
    if (Trim(reply).empty()) {
        window.ShowNotice(kNetworkErrorMessage);
        return;
    }
    if (reply.compare(0, 7, "finish:") == 0) {
        RunCommands(session, std::string_view(reply).substr(7));
        return;
    }
    window.ShowNotice(reply);
}

std::string CheckPass(const LoginSession& session, std::string_view u, std::string_view p,
                      std::string_view pcId, const MachineIds& ids) {
    const ClientState& state = session.state;
    if (state.checkPassUrl.empty()) return std::string(kNoCheckPassUrlMessage);
    CheckPassInput in;
    in.checkPassUrl = state.checkPassUrl;
    in.user = std::string(u);
    in.password = std::string(p);
    in.pcId = std::string(pcId);
    in.pcType = state.pcType;
    in.ids = ids;
    const std::string page = FetchPage(session, BuildCheckPassUrl(session.config, in));
    return CutReply(page);
}

std::string FetchPage(const LoginSession& session, std::string_view url) {
    LoginWindow& window = session.window;
    if (!IsWebUrl(url)) {
        window.ShowNotice(RefusedUrlNotice(url));
        return {};
    }
    PageResult result = session.http.Get(url);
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
    const std::optional<std::string> u = ReadBox(window, session.boxes.user);
    const std::optional<std::string> p = u ? ReadBox(window, session.boxes.pass) : std::nullopt;
    if (u && p) {
        const ClientState& state = session.state;
        LoginInput in;
        in.user = *u;
        in.password = *p;
        in.pcId = state.pcId;
        in.pcType = state.pcType;
        in.ids = BrowserLoginIds(session.probes, true);
        window.OpenPage(BuildFallbackLoginUrl(session.config, in));
    }
    // A save that failed has been reported; the login ends with it.
    if (!window.CloseWindow()) throw SilentAbort{};
    return {};
}

std::optional<std::string> PageTarget(const Config& config, const ClientState& state,
                                      LoginWindow& window, std::string_view url) {
    std::string target = StationUrl(url, state, config);
    if (!IsWebUrl(target)) {
        window.ShowNotice(RefusedUrlNotice(target));
        return std::nullopt;
    }
    return target;
}

std::string RefusedUrlNotice(std::string_view url) {
    // Only the address: the query of a check-pass request holds the password.
    return std::string(kRefusedUrlMessage) + std::string(url.substr(0, url.find('?')));
}

}  // namespace qelv
