/*
 * Runs one login from the box texts to the server's reply. LoginExecute reads both boxes, gathers
 * the identifiers and lets CheckPass build the request and fetch the page. A reply that begins
 * with "finish:" is run as commands; other text is shown to the user.
 */
#include "core/login.h"

#include "core/PublicFunc.h"
#include "core/commands.h"
#include "core/errors.h"
#include "core/login_messages.h"
#include "core/page_fetch.h"
#include "core/pages.h"

namespace qelv {

MachineIds CheckPassIds(IdentityProbes& probes) {
    // Named steps keep the probes' order fixed; argument order is not.
    MachineIds ids;
    ids.pcName = probes.GetPcName();
    ids.cpuId = probes.GetCpuId();
    ids.diskId = probes.GetDiskId();
    ids.netId = probes.GetNetId();
    return ids;
}

void LoginExecute(const LoginSession& session) {
    LoginWindow& window = session.window;
    const std::optional<std::string> u = ReadBox(window, session.boxes.user);
    // ReadBox has already shown its notice, so the login ends without a second one.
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
    // Trimming serves this test alone: the reply is compared and shown as it came.
    if (Trim(reply).empty()) {
        window.ShowNotice(kNetworkErrorMessage);
        return;
    }
    if (reply.compare(0, 7, "finish:") == 0) {
        // The view points into `reply`, which outlives the call; "finish:abc" passes on "abc".
        RunCommands(session, std::string_view(reply).substr(7));
        return;
    }
    window.ShowNotice(reply);
}

std::string CheckPass(const LoginSession& session, std::string_view u, std::string_view p,
                      std::string_view pcId, const MachineIds& ids) {
    const ClientState& state = session.state;
    // The message takes the place of a reply, so LoginExecute shows it and nothing is fetched.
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

}  // namespace qelv
