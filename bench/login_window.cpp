// One whole login through the window, from the click on Login to the hand-over of the login URL
// to the browser (the browser's own start excluded), against a bare GET of the same check-pass URL
// over a plain socket, both against the reference service on loopback.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "fakes/fake_browser_launcher.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_dialogs.h"
#include "fakes/fake_http_client.h"
#include "fakes/fake_icmp_client.h"
#include "fakes/fake_identity_probes.h"
#include "platform/backends.h"
#include "support/reference_service.h"
#include "support/service_host.h"
#include "ui/gbk.h"
#include "ui/tested_window.h"

namespace qelv {
namespace {

// The settings in a folder of the benchmark's own; the identifiers are the machine's.
struct BenchProbes : test::FakeIdentityProbes {
    BenchProbes() {
        real = CreateIdentityProbes();
        windowsDir = ToGbk(QDir(dir.path()).filePath(QStringLiteral("qelv"))).value();
    }
    QTemporaryDir dir;
};

struct Fixture {
    Fixture() {
        if (!host.Start() || !service.Start()) std::abort();
        QJsonObject reply;
        reply.insert(QStringLiteral("reply"),
                     QStringLiteral("finish:update_remote_server_time=1700000000,"
                                    "login_url={base}/login/rlogins.php"));
        if (!service.SetDefault(reply)) std::abort();

        http->real = CreateHttpClient();
        auto noEchoes = std::make_shared<test::FakeEchoes>();
        noEchoes->otherwise = [](const std::string&) { return std::nullopt; };
        noEchoes->socketKind = IcmpSocketKind::None;
        Services services;
        services.dialogs = dialogs;
        auto probes = std::make_shared<BenchProbes>();
        services.settings = CreateSettingsStore(
            probes->windowsDir,
            CreatePasswordStore(std::filesystem::path(probes->windowsDir) / "keys"));
        services.probes = std::move(probes);
        services.clock = std::make_shared<test::FixedClock>();
        services.threads = StartThread;
        services.browserFiles = CreateBrowserFiles();
        services.icmpClients = test::FakeEchoFactory(noEchoes);
        services.http = http;
        services.launcher = launcher;
        window = std::make_unique<TestedWindow>(service.CreateConfig(), std::move(services));
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get())) std::abort();
        window->edUser->setText(QStringLiteral("bench"));
        window->edPass->setText(QStringLiteral("secret"));
        window->EditState([](ClientState& s) { s.browser = "Internet Explorer"; });
    }

    test::ServiceHost host;
    test::ReferenceService service{host.State()};
    std::shared_ptr<test::RecordingDialogs> dialogs = std::make_shared<test::RecordingDialogs>();
    // The real GET, each URL recorded for the bare comparison.
    std::shared_ptr<test::FakeHttpClient> http = std::make_shared<test::FakeHttpClient>();
    // Records the login URL; starts no browser.
    std::shared_ptr<test::FakeBrowserLauncher> launcher =
        std::make_shared<test::FakeBrowserLauncher>();
    std::unique_ptr<TestedWindow> window;
};

// Made on first use and ended before the application object.
Fixture* fixture = nullptr;

Fixture& Get() {
    if (fixture == nullptr) fixture = new Fixture;
    return *fixture;
}

void BM_WindowLogin(benchmark::State& st) {
    Fixture& f = Get();
    const std::size_t before = f.launcher->opened.size();
    for (auto _ : st) QTest::mouseClick(f.window->ImageLogin, Qt::LeftButton);
    if (f.launcher->opened.size() - before != static_cast<std::size_t>(st.iterations()) ||
        !f.dialogs->boxes.isEmpty())
        st.SkipWithError("the login did not reach the browser");
}
BENCHMARK(BM_WindowLogin)->Unit(benchmark::kMicrosecond);

void BM_BareSocketGet(benchmark::State& st) {
    Fixture& f = Get();
    if (f.http->Asked().empty()) QTest::mouseClick(f.window->ImageLogin, Qt::LeftButton);
    const std::string url = f.http->Asked().back();
    for (auto _ : st) {
        benchmark::DoNotOptimize(test::PlainGet(url));
    }
}
BENCHMARK(BM_BareSocketGet)->Unit(benchmark::kMicrosecond);

// The machine's part of one login: the four identifiers of the request and the computer name
// read again for the login URL.
void BM_LoginProbes(benchmark::State& st) {
    const std::unique_ptr<IdentityProbes> probes = CreateIdentityProbes();
    for (auto _ : st) {
        benchmark::DoNotOptimize(probes->GetPcName());
        benchmark::DoNotOptimize(probes->GetCpuId());
        benchmark::DoNotOptimize(probes->GetDiskId());
        benchmark::DoNotOptimize(probes->GetNetId());
        benchmark::DoNotOptimize(probes->GetPcName());
    }
}
BENCHMARK(BM_LoginProbes)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qelv

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qelv::UseTextCodec(qelv::CreateTextCodec());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete qelv::fixture;
    return 0;
}
