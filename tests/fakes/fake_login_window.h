#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/login.h"
#include "core/stations.h"
#include "fakes/fake_http_client.h"
#include "fakes/fake_identity_probes.h"

namespace qelv::test {

// The window of a login with the made-up machine and network it runs on, recording what the login
// protocol asks of each in one log, in turn: "probe:<call>" (where `logProbes` asks for them),
// "get:<url>", "notice:<text>", "open:<url>", "close". Every page fetched is empty unless `http`
// is given others.
class FakeLoginHost : public LoginWindow {
public:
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
        probes.name = "PC";
        probes.cpu = "CPU";
        probes.disk = "DISK";
        probes.net = "00-11-22-33-44-55";
        probes.onCall = [this](std::string_view call) {
            if (logProbes) log.push_back("probe:" + std::string(call));
        };
        http.otherwise.status = PageResult::Status::Ok;
        http.onFetch = [this](std::string_view url) { log.push_back("get:" + std::string(url)); };
    }

    // The same against a real service whose configuration it is given, through a real fetch.
    FakeLoginHost(const Config& serviceConfig, std::unique_ptr<HttpClient> fetch)
        : FakeLoginHost() {
        config = serviceConfig;
        FillStations(state, config);
        state.checkPassUrl = MainHostUrl(config, "/login/rcheckpass.php");
        http.real = std::move(fetch);
    }

    FakeLoginHost(const FakeLoginHost&) = delete;
    FakeLoginHost& operator=(const FakeLoginHost&) = delete;

    // A login of what the boxes hold now.
    LoginSession Session() { return {config, *this, probes, http, state, {user, pass}}; }

    void ShowNotice(std::string_view text) override {
        log.push_back("notice:" + std::string(text));
    }
    void OpenPage(std::string_view url) override {
        log.push_back("open:" + std::string(url));
        opened.emplace_back(url);
    }
    bool CloseWindow() override {
        log.push_back("close");
        return closeSaves;
    }

    bool logProbes = false;
    // What the window's close reports of its save.
    bool closeSaves = true;
    Config config;
    ClientState state;
    std::optional<std::string> user = std::string("user");
    std::optional<std::string> pass = std::string("secret");
    FakeIdentityProbes probes;
    FakeHttpClient http;
    std::vector<std::string> log;
    std::vector<std::string> opened;
};

}  // namespace qelv::test
