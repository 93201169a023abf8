#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "core/login.h"
#include "core/stations.h"
#include "platform/backends.h"
#include "platform/linux/trusting_http_client.h"
#include "support/reference_service.h"
#include "support/service_host.h"

namespace qelv {
namespace {

const test::ServiceHost& Host() {
    static test::ServiceHost host;
    static const bool started = host.Start();
    if (!started) std::abort();
    return host;
}

test::ReferenceService& Service() {
    static test::ReferenceService service(Host().State());
    if (service.Port() == 0 && !service.Start()) std::abort();
    return service;
}

// The same service over TLS, with a throw-away authority that only this fetch trusts.
test::ReferenceService& Tls() {
    static test::ReferenceService service(Host().State());
    if (service.Port() == 0 && !service.StartTls(service.CertificateFile("good.pem"),
                                                 service.CertificateFile("server.key")))
        std::abort();
    return service;
}

std::string Authority() {
    std::ifstream in(Tls().CertificateFile("authority.pem"), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The window's part without dialogs or browser: notices and opened URLs are only counted. The
// probes answer at once, so only the exchange is measured.
class BenchHost : public LoginWindow, public IdentityProbes, public HttpClient {
public:
    explicit BenchHost(Config c) : config(std::move(c)) {
        FillStations(state, config);
        state.pcId = "0123456789ABCDEF0123456789ABCDEF";
        state.pcType = "2";
        state.checkPassUrl = MainHostUrl(config, "/login/rcheckpass.php");
    }
    LoginSession Session() { return {config, *this, *this, *this, state, {"user", "secret"}}; }

    std::string NewGuidText() override { return "{G}"; }
    std::string GetPcName() override { return "PC"; }
    std::string GetCpuId() override { return "BFEBFBFF000906EA"; }
    std::string GetDiskId() override { return "WD-WX123"; }
    std::string GetNetId() override { return "00-11-22-33-44-55"; }
    std::string GetWindowsDir() override { return "W"; }
    int GetChassisType() override { return 3; }
    int GetBatteryFlag() override { return 128; }
    void ShowNotice(std::string_view) override { ++notices; }
    PageResult Fetch(std::string_view url, const BodyRule& rule) override {
        lastUrl = url;
        return http->Fetch(url, rule);
    }
    void OpenPage(std::string_view) override { ++opened; }
    bool CloseWindow() override { return true; }

    Config config;
    ClientState state;
    std::unique_ptr<HttpClient> http = CreateHttpClient();
    std::string lastUrl;
    int notices = 0;
    int opened = 0;
};

// One login: check-pass request, reply, commands, the browser-login URL built (launch excluded).
void BM_LoginExchange(benchmark::State& st) {
    BenchHost host(Service().CreateConfig());
    for (auto _ : st) {
        LoginExecute(host.Session());
    }
    if (host.opened != static_cast<int>(st.iterations())) st.SkipWithError("login did not open");
}
BENCHMARK(BM_LoginExchange)->Unit(benchmark::kMicrosecond);

// The same login in a build whose scheme is https: a new TLS connection for each request.
void BM_LoginExchangeOverHttps(benchmark::State& st) {
    BenchHost host(Tls().CreateConfig());
    host.http = CreateHttpClientTrusting(Authority());
    for (auto _ : st) {
        LoginExecute(host.Session());
    }
    if (host.opened != static_cast<int>(st.iterations())) st.SkipWithError("login did not open");
}
BENCHMARK(BM_LoginExchangeOverHttps)->Unit(benchmark::kMicrosecond);

// A bare GET of the same check-pass URL over a plain socket.
void BM_BareSocketGet(benchmark::State& st) {
    BenchHost host(Service().CreateConfig());
    LoginExecute(host.Session());
    const std::string url = host.lastUrl;
    for (auto _ : st) {
        benchmark::DoNotOptimize(test::PlainGet(url));
    }
}
BENCHMARK(BM_BareSocketGet)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qelv
