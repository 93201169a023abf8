#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "core/login.h"
#include "core/stations.h"
#include "platform/http.h"
#include "support/reference_service.h"

namespace qelv {
namespace {

test::ReferenceService& Service() {
    static test::ReferenceService service;
    if (service.Port() == 0 && !service.Start()) std::abort();
    return service;
}

// The window's part without dialogs or browser: notices and opened URLs are only counted.
class BenchHost : public LoginHost {
public:
    explicit BenchHost(Config c) : config(std::move(c)) {
        FillStations(state, config);
        state.pcId = "0123456789ABCDEF0123456789ABCDEF";
        state.pcType = "2";
        state.checkPassUrl = "http://" + config.mainHost + "/login/rcheckpass.php";
    }
    ClientState& State() override { return state; }
    const Config& Configuration() const override { return config; }
    std::optional<std::string> UserText() override { return std::string("user"); }
    std::optional<std::string> PassText() override { return std::string("secret"); }
    std::string GetPcName() override { return "PC"; }
    std::string GetCpuId() override { return "BFEBFBFF000906EA"; }
    std::string GetDiskId() override { return "WD-WX123"; }
    std::string GetNetId() override { return "00-11-22-33-44-55"; }
    void ShowNotice(std::string_view) override { ++notices; }
    PageResult GetPage(std::string_view url) override {
        lastUrl = url;
        return http->Get(url);
    }
    void OpenPage(std::string_view) override { ++opened; }
    void CloseWindow() override {}

    Config config;
    ClientState state;
    std::unique_ptr<HttpClient> http = CreateHttpClient();
    std::string lastUrl;
    int notices = 0;
    int opened = 0;
};

// One login: check-pass request, reply, commands, the browser-login URL built (launch excluded).
void BM_LoginExchange(benchmark::State& st) {
    BenchHost host(Service().MakeConfig());
    for (auto _ : st) {
        LoginExecute(host);
    }
    if (host.opened != static_cast<int>(st.iterations())) st.SkipWithError("login did not open");
}
BENCHMARK(BM_LoginExchange)->Unit(benchmark::kMicrosecond);

// A bare libcurl GET of the same check-pass URL.
void BM_BareCurlGet(benchmark::State& st) {
    BenchHost host(Service().MakeConfig());
    LoginExecute(host);
    const std::string url = host.lastUrl;
    for (auto _ : st) {
        benchmark::DoNotOptimize(test::PlainGet(url));
    }
}
BENCHMARK(BM_BareCurlGet)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qelv
