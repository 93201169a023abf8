// The backends of the core's ports: one factory each, declared here and defined in the folder of
// each system (linux/, windows/), or in this folder where both systems share the code. The ports
// themselves are in core/ports/.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "core/ports/browser_files.h"
#include "core/ports/browser_launcher.h"
#include "core/ports/child_process.h"
#include "core/ports/clock.h"
#include "core/ports/http_client.h"
#include "core/ports/icmp_client.h"
#include "core/ports/identity_probes.h"
#include "core/ports/password_store.h"
#include "core/ports/settings_store.h"
#include "core/ports/text_codec.h"
#include "platform/settings_file.h"

namespace qelv {

std::unique_ptr<BrowserFiles> CreateBrowserFiles();
// True for a file that the system would start through a command interpreter, which reads "&", "|"
// and quotes in a URL as commands: such a file is never started as a browser. `path` is GBK.
bool BrowserFileIsScript(std::string_view path);

std::unique_ptr<BrowserLauncher> CreateBrowserLauncher();

std::unique_ptr<ChildProcesses> CreateChildProcesses();

std::unique_ptr<Clock> CreateClock();

std::unique_ptr<HttpClient> CreateHttpClient(HttpTimeouts timeouts = {});

// Which sockets an echo client may open. Tests pin one kind; the program takes any.
enum class IcmpSocketChoice { Any, DatagramOnly, RawOnly };
// The clients the latency probe uses: any socket kind, the echo time-out of the protocol.
std::unique_ptr<IcmpClientFactory> CreateIcmpClientFactory();
// `host` is a name or a dotted IPv4 address, without a port. A datagram socket is tried first,
// then a raw socket.
std::unique_ptr<IcmpClient> CreateIcmpClient(const std::string& host,
                                             IcmpSocketChoice choice = IcmpSocketChoice::Any,
                                             int timeoutMs = kEchoTimeoutMs);

std::unique_ptr<IdentityProbes> CreateIdentityProbes();

// The key lives in the user's data folder for this program.
std::unique_ptr<PasswordStore> CreatePasswordStore();
// The key lives in `keyFolder` (made with mode 0700 when missing).
std::unique_ptr<PasswordStore> CreatePasswordStore(const std::filesystem::path& keyFolder);

// The store of the settings file in `folder` (as the file system names it; empty: no folder is
// known, which reads as no file and refuses every save), its password kept through `passwords`.
std::unique_ptr<SettingsStore> CreateSettingsStore(const std::filesystem::path& folder,
                                                   std::shared_ptr<PasswordStore> passwords,
                                                   BeforeReplaceHook beforeReplace = {});

std::unique_ptr<TextCodec> CreateTextCodec();

}  // namespace qelv
