#include <benchmark/benchmark.h>

#include <string>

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
    for (int i = 0; i < 2 * paths; ++i) {
        text += "type" + std::to_string(i) + "=/opt/browser/number/" + std::to_string(i) + "\r\n";
    }
    return text + "selected=2\r\n";
}

qelv::LoadHooks Hooks() {
    qelv::LoadHooks hooks;
    hooks.newGuidText = [] { return std::string("{11111111-2222-3333-4444-555555555555}"); };
    hooks.nowText = [] { return std::string("2024-1-2 3:04:05"); };
    return hooks;
}

void BM_LoadSettings(benchmark::State& state) {
    const std::string text = SettingsText(static_cast<int>(state.range(0)));
    const qelv::LoadHooks hooks = Hooks();
    for (auto _ : state) {
        qelv::SettingsForm form;
        qelv::ClientState client;
        auto errors = qelv::LoadSettings(qelv::IniFile::Parse(text), form, client, hooks);
        benchmark::DoNotOptimize(errors);
    }
}
BENCHMARK(BM_LoadSettings)->Arg(2)->Arg(50);

void BM_SaveSettings(benchmark::State& state) {
    const std::string text = SettingsText(static_cast<int>(state.range(0)));
    qelv::SettingsForm form;
    qelv::ClientState client;
    qelv::LoadSettings(qelv::IniFile::Parse(text), form, client, Hooks());
    const qelv::SaveHooks hooks{[](std::string_view pw) { return std::string(pw); }};
    for (auto _ : state) {
        qelv::IniFile ini = qelv::IniFile::Parse(text);
        auto errors = qelv::SaveSettings(ini, form, client, hooks);
        benchmark::DoNotOptimize(ini.Serialize());
        benchmark::DoNotOptimize(errors);
    }
}
BENCHMARK(BM_SaveSettings)->Arg(2)->Arg(50);

}  // namespace
