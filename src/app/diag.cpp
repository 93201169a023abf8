// Prints what the client would send about this machine: the diagnostics box's five lines, the
// machine type and the settings file's path. Reads the settings file, never writes it.
//
// Output is UTF-8 text (on a Windows console, wide characters). A GBK text that does not convert
// is printed as its bytes.

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "core/client_state.h"
#include "core/identity.h"
#include "core/settings.h"
#include "platform/backends.h"
#include "platform/console.h"
#include "platform/folders.h"
#include "platform/settings_file.h"

namespace {

int Run() {
    const std::unique_ptr<qelv::IdentityProbes> probes = qelv::CreateIdentityProbes();
    const std::unique_ptr<qelv::SettingsFile> file =
        qelv::CreateSettingsFile(qelv::UserConfigFolder());

    // The stored GUID and time when the file has them, else new ones, as the window takes them.
    // The password is not read: no key is touched.
    qelv::ClientState state;
    const std::string newGuid = probes->NewGuidText();
    const std::string now = qelv::DateTimeText(qelv::CreateClock()->LocalNow());
    const qelv::StoredIdentity stored = qelv::ReadStoredIdentity(file->Load());
    for (const qelv::SettingsError& error : qelv::LoadIdentity(stored, state, newGuid, now))
        std::fprintf(stderr, "qelv-diag: the stored \"%s\" is damaged; a new one is used\n",
                     error.key.c_str());

    bool printed = true;
    const std::string pcId = qelv::ComposePcId(state.pcGuid, state.pcTime, *probes);
    const std::string text = qelv::DiagnosticsText(pcId, *probes);
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find("\r\n", start);
        printed &= qelv::PrintConsoleLine(
            qelv::ConsoleTextFromGbk(std::string_view(text).substr(start, end - start)));
        if (end == std::string::npos) break;
        start = end + 2;
    }
    printed &= qelv::PrintConsoleLine("PcType:" + qelv::MachineTypeText(*probes));
    printed &= qelv::PrintConsoleLine("Settings:" + qelv::ConsoleTextFromPath(file->Path()));
    return printed && std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main() {
    try {
        return Run();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "qelv-diag: %s\n", error.what());
        return 1;
    }
}
