/*
 * Lets a login run without a window, a machine or a network: one object plays all three ports and
 * Session() passes it in for each. Because they share one log, the order of calls across ports can
 * be compared as a single list. Tests change the public fields first, then take a session and run
 * the login.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/login.h"
#include "core/stations.h"

namespace qelv::test {

// The window, the machine and the network of a login in one stand-in that records what the login
// protocol asks of each, in order.
class FakeLoginHost : public LoginWindow, public IdentityProbes, public HttpClient {
public:
    // The hosts go into config before FillStations, which is given that config to fill the state.
    FakeLoginHost() {
        config.mainHost = "main.test";
        config.telecomHost = "tel.test";
        config.netcomHost = "net.test";
        config.tietongHost = "tie.test";
        config.signConstant = "twelve-bytes";
        config.scrambleOffsets = {3, 7, 11, 2, 5, 13, 17, 1, 9, 4};
        FillStations(state, config);
        state.pcId = "0123456789ABCDEF0123456789ABCDEF";
        state.pcType = "2";
        state.checkPassUrl = "http://main.test/login/rcheckpass.php";
    }

    // A login of what the boxes hold now.
    LoginSession Session() { return {config, *this, *this, *this, state, {user, pass}}; }

    std::string NewGuidText() override { return Probe("guid", "{G}"); }
    std::string GetPcName() override { return Probe("pcname", "PC"); }
    std::string GetCpuId() override { return Probe("cpuid", "CPU"); }
    std::string GetDiskId() override { return Probe("diskid", "DISK"); }
    std::string GetNetId() override { return Probe("netid", "00-11-22-33-44-55"); }
    std::string GetWindowsDir() override { return Probe("windowsdir", "W"); }
    // This and the battery flag bypass Probe, so they leave no log entry even with logProbes on.
    int GetChassisType() override { return 3; }
    int GetBatteryFlag() override { return 128; }
    void ShowNotice(std::string_view text) override {
        log.push_back("notice:" + std::string(text));
    }
    // Prepared pages are handed out front first, one per request. Once they run out, each request
    // succeeds with an empty body. The body rule is ignored.
    PageResult Fetch(std::string_view url, const BodyRule&) override {
        log.push_back("get:" + std::string(url));
        gets.emplace_back(url);
        if (pages.empty()) return {PageResult::Status::Ok, "", 0};
        PageResult next = pages.front();
        pages.erase(pages.begin());
        return next;
    }
    void OpenPage(std::string_view url) override {
        log.push_back("open:" + std::string(url));
        opened.emplace_back(url);
    }
    void CloseWindow() override { log.push_back("close"); }

    // Probes are logged only when asked for, so their order can be checked.
    bool logProbes = false;
    // With logging on, GetPcName leaves "probe:pcname"; the value returned is the same either way.
    std::string Probe(const char* name, const char* value) {
        if (logProbes) log.push_back(std::string("probe:") + name);
        return value;
    }

    Config config;
    ClientState state;
    // An empty optional differs from an empty string: it stands for a box whose text could not be
    // had.
    std::optional<std::string> user = std::string("user");
    std::optional<std::string> pass = std::string("secret");
    std::vector<PageResult> pages;
    std::vector<std::string> log;
    std::vector<std::string> gets;
    std::vector<std::string> opened;
};

}  // namespace qelv::test
