/*
 * Fetches the pages of a login and falls back to the browser when the service cannot be reached.
 * FetchPage refuses a URL that is not a web URL, then turns the outcome of the GET into page text,
 * an error text or the fall-back. The fall-back reads the boxes again through ReadBox, opens the
 * login page and closes the window.
 */
#include "core/page_fetch.h"

#include "core/PublicFunc.h"
#include "core/errors.h"
#include "core/login_messages.h"
#include "core/pages.h"

namespace qelv {

std::optional<std::string> ReadBox(LoginWindow& window, const std::optional<std::string>& text) {
    if (!text) {
        window.ShowNotice(kUnsendableCredentialsMessage);
        return std::nullopt;
    }
    return Trim(*text);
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

std::string FetchPage(const LoginSession& session, std::string_view url) {
    LoginWindow& window = session.window;
    if (!IsWebUrl(url)) {
        window.ShowNotice(RefusedUrlNotice(url));
        return {};
    }
    PageResult result = session.http.Get(url);
    switch (result.status) {
        case PageResult::Status::Ok: {
            // The page ends at its first zero byte: "ab", a zero and "cd" give "ab".
            const std::size_t nul = result.body.find('\0');
            if (nul != std::string::npos) result.body.resize(nul);
            // A member is not moved implicitly on return; without the move the body would be
            // copied.
            return std::move(result.body);
        }
        case PageResult::Status::SessionFailed:
            return std::string(kOpenConnectionErrorPrefix) + std::to_string(result.error);
        case PageResult::Status::OpenFailed:
            break;
    }

    // The service cannot be reached: let the browser log in instead, and end the client.
    const std::optional<std::string> u = ReadBox(window, session.boxes.user);
    // The second box is read only when the first was usable, so at most one notice appears.
    const std::optional<std::string> p = u ? ReadBox(window, session.boxes.pass) : std::nullopt;
    // An unusable box skips the browser page, but the window is closed below either way.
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
    // The check comes after the replacement, so it judges the URL the browser really gets.
    std::string target = StationUrl(url, state, config);
    if (!IsWebUrl(target)) {
        window.ShowNotice(RefusedUrlNotice(target));
        return std::nullopt;
    }
    return target;
}

// Without a "?" the find gives npos and the whole URL is shown.
std::string RefusedUrlNotice(std::string_view url) {
    // Only the address: the query of a check-pass request holds the password.
    return std::string(kRefusedUrlMessage) + std::string(url.substr(0, url.find('?')));
}

}  // namespace qelv
