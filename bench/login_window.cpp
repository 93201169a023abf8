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

#include "platform/backends.h"
#include "support/reference_service.h"
#include "support/service_host.h"
#include "ui/gbk.h"
#include "ui/main.h"

namespace qelv {
namespace {

class CountingDialogs : public Dialogs {
public:
    void ShowMessage(const QString&) override { ++boxes; }
    void ShowNotice(const QString&) override { ++boxes; }
    void ShowError(const QString&) override { ++boxes; }
    QString OpenFile(const QString&, const QString&) override { return {}; }
    int boxes = 0;
};

// The machine's probes, with the settings in a folder of the benchmark's own.
class BenchProbes : public IdentityProbes {
public:
    BenchProbes() { folder = ToGbk(QDir(dir.path()).filePath(QStringLiteral("qelv"))).value(); }
    std::string NewGuidText() override { return real->NewGuidText(); }
    std::string GetCpuId() override { return real->GetCpuId(); }
    std::string GetDiskId() override { return real->GetDiskId(); }
    std::string GetNetId() override { return real->GetNetId(); }
    std::string GetPcName() override { return real->GetPcName(); }
    std::string GetWindowsDir() override { return folder; }
    int GetChassisType() override { return real->GetChassisType(); }
    int GetBatteryFlag() override { return real->GetBatteryFlag(); }

    std::unique_ptr<IdentityProbes> real = CreateIdentityProbes();
    QTemporaryDir dir;
    std::string folder;
};

class NoEchoClient : public IcmpClient {
public:
    std::optional<EchoStatus> Ping() override { return std::nullopt; }
    IcmpSocketKind SocketKind() const override { return IcmpSocketKind::None; }
};

class NoEchoClients : public IcmpClientFactory {
public:
    std::unique_ptr<IcmpClient> Create(const std::string&) override {
        return std::make_unique<NoEchoClient>();
    }
};

class ZeroClock : public Clock {
public:
    std::tm LocalNow() override { return std::tm{}; }
};

// The real GET, remembering the last URL for the bare comparison.
class RecordingHttp : public HttpClient {
public:
    PageResult Fetch(std::string_view url, const BodyRule& rule) override {
        lastUrl = url;
        return real->Fetch(url, rule);
    }
    std::unique_ptr<HttpClient> real = CreateHttpClient();
    std::string lastUrl;
};

class CountingLauncher : public BrowserLauncher {
public:
    bool OpenInDefaultBrowser(std::string_view) override { return ++opened, true; }
    bool StartBrowser(std::string_view, std::string_view) override { return ++opened, true; }
    int opened = 0;
};

struct Fixture {
    Fixture() {
        if (!host.Start() || !service.Start()) std::abort();
        QJsonObject reply;
        reply.insert(QStringLiteral("reply"),
                     QStringLiteral("finish:update_remote_server_time=1700000000,"
                                    "login_url={base}/login/rlogins.php"));
        if (!service.SetDefault(reply)) std::abort();

        Services services;
        services.dialogs = dialogs;
        auto probes = std::make_shared<BenchProbes>();
        services.settings = CreateSettingsStore(
            probes->folder, CreatePasswordStore(std::filesystem::path(probes->folder) / "keys"));
        services.probes = std::move(probes);
        services.clock = std::make_shared<ZeroClock>();
        services.threads = StartThread;
        services.browserFiles = CreateBrowserFiles();
        services.icmpClients = std::make_shared<NoEchoClients>();
        services.http = http;
        services.launcher = launcher;
        window = std::make_unique<TwinMain>(service.CreateConfig(), std::move(services));
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get())) std::abort();
        // The controls by their design names, as a user's tools find them.
        window->findChild<QLineEdit*>(QStringLiteral("edUser"))->setText(QStringLiteral("bench"));
        window->findChild<QLineEdit*>(QStringLiteral("edPass"))->setText(QStringLiteral("secret"));
        login = window->findChild<ImageButton*>(QStringLiteral("ImageLogin"));
        window->state.browser = "Internet Explorer";
    }

    test::ServiceHost host;
    test::ReferenceService service{host.State()};
    std::shared_ptr<CountingDialogs> dialogs = std::make_shared<CountingDialogs>();
    std::shared_ptr<RecordingHttp> http = std::make_shared<RecordingHttp>();
    std::shared_ptr<CountingLauncher> launcher = std::make_shared<CountingLauncher>();
    std::unique_ptr<TwinMain> window;
    ImageButton* login = nullptr;
};

// Made on first use and ended before the application object.
Fixture* fixture = nullptr;

Fixture& Get() {
    if (fixture == nullptr) fixture = new Fixture;
    return *fixture;
}

void BM_WindowLogin(benchmark::State& st) {
    Fixture& f = Get();
    const int before = f.launcher->opened;
    for (auto _ : st) QTest::mouseClick(f.login, Qt::LeftButton);
    if (f.launcher->opened - before != static_cast<int>(st.iterations()) || f.dialogs->boxes != 0)
        st.SkipWithError("the login did not reach the browser");
}
BENCHMARK(BM_WindowLogin)->Unit(benchmark::kMicrosecond);

void BM_BareSocketGet(benchmark::State& st) {
    Fixture& f = Get();
    if (f.http->lastUrl.empty()) QTest::mouseClick(f.login, Qt::LeftButton);
    const std::string url = f.http->lastUrl;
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
