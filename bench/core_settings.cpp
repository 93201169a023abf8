/*
 * Times reading and writing the client's settings as text in memory. SettingsText builds the input
 * and Load runs the whole reading path, from parsing to the identity. The saving benchmark calls
 * Load once before its loop, to get the form and client state that each pass then writes into a
 * freshly parsed copy. Both run with 2 and with 50 browser paths.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/PublicFunc.h"
#include "core/settings.h"

namespace {

// A file as the client writes it, with `paths` browsers and as many stale keys beyond them.
std::string SettingsText(int paths) {
    std::string text =
        "[setup]\r\npcid=" + qelv::Base64Encode("{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}") +
        "\r\ntime=MjAyMy01LTYgNzowODowOQ==\r\ncheckUrl=\r\nuser=alice\r\nwebsite=2\r\n"
        "password=" +
        qelv::Base64Encode(std::string(60, 'p')) + "\r\n[NavigateType]\r\n";
    text += "count=" + std::to_string(paths) + "\r\n";
    // With paths = 2 the text says count=2 but holds type0 to type3, so type2 and type3 are the
    // stale keys.
    for (int i = 0; i < 2 * paths; ++i) {
        text += "type" + std::to_string(i) + "=/opt/browser/number/" + std::to_string(i) + "\r\n";
    }
    return text + "selected=2\r\n";
}

// Protection that costs nothing, so only the file's rules are measured.
class PlainPasswords final : public qelv::PasswordStore {
public:
    std::string Protect(std::string_view password) override { return std::string(password); }
    std::string Recover(std::string_view stored) override { return std::string(stored); }
    bool IsProtected(std::string_view) const override { return false; }
};

std::vector<qelv::SettingsError> Load(const std::string& text, qelv::SettingsForm& form,
                                      qelv::ClientState& client) {
    PlainPasswords passwords;
    const qelv::IniFile ini = qelv::IniFile::Parse(text);
    qelv::SettingsSnapshot loaded = qelv::LoadSettings(ini, passwords);
    // Copied out first, because the steps below work on the caller's form and not on the loaded
    // snapshot.
    form = loaded.form;
    client.siteIndex = form.checkedRadio;
    qelv::SelectBrowser(form.browsers, client, form.browsers.selected);
    auto more = qelv::LoadIdentity(loaded.identity, client,
                                   "{11111111-2222-3333-4444-555555555555}", "2024-1-2 3:04:05");
    // The identity's errors go after the settings' own, so the caller gets both in one list.
    loaded.errors.insert(loaded.errors.end(), more.begin(), more.end());
    return loaded.errors;
}

void BM_LoadSettings(benchmark::State& state) {
    const std::string text = SettingsText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // New for each pass, so that none starts from state an earlier one filled.
        qelv::SettingsForm form;
        qelv::ClientState client;
        auto errors = Load(text, form, client);
        benchmark::DoNotOptimize(errors);
    }
}
BENCHMARK(BM_LoadSettings)->Arg(2)->Arg(50);

void BM_SaveSettings(benchmark::State& state) {
    const std::string text = SettingsText(static_cast<int>(state.range(0)));
    qelv::SettingsForm form;
    qelv::ClientState client;
    Load(text, form, client);
    PlainPasswords passwords;
    for (auto _ : state) {
        // Parsed again in each pass because SaveSettings changes the ini it is given; the time
        // measured therefore includes this parse and the Serialize below.
        qelv::IniFile ini = qelv::IniFile::Parse(text);
        auto errors = qelv::SaveSettings(ini, form, client, passwords, false);
        benchmark::DoNotOptimize(ini.Serialize());
        benchmark::DoNotOptimize(errors);
    }
}
BENCHMARK(BM_SaveSettings)->Arg(2)->Arg(50);

}  // namespace
