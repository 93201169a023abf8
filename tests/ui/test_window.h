#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>

#include "app/create_services.h"
#include "core/config.h"
#include "fakes/fake_browser_files.h"
#include "fakes/fake_browser_launcher.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_dialogs.h"
#include "fakes/fake_http_client.h"
#include "fakes/fake_icmp_client.h"
#include "fakes/fake_identity_probes.h"
#include "fakes/fake_password_store.h"
#include "platform/backends.h"
#include "test_machine.h"
#include "tested_window.h"
#include "ui/services.h"

using qelv::test::EchoClients;
using qelv::test::FakeBrowserFiles;
using qelv::test::FakeBrowserLauncher;
using qelv::test::FakeEchoes;
using qelv::test::FakeEchoFactory;
using qelv::test::FakeHttpClient;
using qelv::test::FakePasswordStore;
using qelv::test::FixedClock;
using qelv::test::HeldFetch;
using qelv::test::RecordingDialogs;

inline qelv::Config TestConfig() {
    qelv::Config config;
    config.mainHost = "main.test";
    config.telecomHost = "telecom.test:8080";
    config.netcomHost = "netcom.test";
    config.tietongHost = "tietong.test";
    return config;
}

// The fakes a window runs on (tests/fakes), each within the test's reach: recorded boxes, a
// made-up machine whose settings stay in a folder of its own, no echo answered, no page fetched
// (every address unreachable) or opened, browser files that exist where a test lists them, a fixed
// clock, no announcement pane. A test that wants a real backend puts it into the services by name.
struct WindowFakes {
    std::shared_ptr<RecordingDialogs> dialogs = std::make_shared<RecordingDialogs>();
    std::shared_ptr<TemporaryFolderProbes> probes = std::make_shared<TemporaryFolderProbes>();
    std::shared_ptr<FakeHttpClient> http = std::make_shared<FakeHttpClient>();
    std::shared_ptr<FakeBrowserLauncher> launcher = std::make_shared<FakeBrowserLauncher>();
    std::shared_ptr<FakeBrowserFiles> browserFiles = std::make_shared<FakeBrowserFiles>();
    std::shared_ptr<FakeEchoes> net = [] {
        auto none = std::make_shared<FakeEchoes>();
        none->otherwise = [](const std::string&) { return std::nullopt; };
        none->socketKind = qelv::IcmpSocketKind::None;
        return none;
    }();
    std::shared_ptr<qelv::PasswordStore> passwords = std::make_shared<FakePasswordStore>();

    // The services of these fakes; the settings store is the system's own over the probes'
    // folder, which is the test's.
    qelv::Services Services() const {
        qelv::Services services;
        services.dialogs = dialogs;
        services.probes = probes;
        services.settings = qelv::CreateSettingsStore(probes->settingsFolder, passwords);
        services.http = http;
        services.launcher = launcher;
        services.clock = std::make_shared<FixedClock>();
        services.browserFiles = browserFiles;
        services.icmpClients = FakeEchoFactory(net);
        services.threads = qelv::StartThread;
        return services;
    }
};

// Services on fakes of their own, the boxes recorded in `dialogs`; with `announcementPane`, the
// program's pane, which fetches for real.
inline qelv::Services TestServices(std::shared_ptr<RecordingDialogs> dialogs,
                                   bool announcementPane = false) {
    WindowFakes fakes;
    fakes.dialogs = std::move(dialogs);
    qelv::Services services = fakes.Services();
    if (announcementPane)
        services.panes = qelv::CreateAnnouncementPaneFactory(
            qelv::CreateHttpClient(), qelv::StartThread, qelv::ProgramPaneRenderer(),
            qelv::ProgramWebPluginCandidates(), std::cerr);
    return services;
}

// Services for a login whose reply waits until the test lets it go (`http`), whose pages are
// recorded and never opened, on fake identifiers whose settings stay in probes->settingsFolder.
struct HeldLogin : WindowFakes {
    HeldLogin(std::string reply, std::shared_ptr<RecordingDialogs> recorder) {
        dialogs = std::move(recorder);
        http = HeldFetch(std::move(reply));
        services = Services();
    }

    // The window on these services, shown, "judy" and "secret" in its boxes, no box recorded yet.
    std::unique_ptr<TestedWindow> ShowWindow() const {
        auto window = std::make_unique<TestedWindow>(TestConfig(), services);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get(), 30000));
        window->edUser->setText(QStringLiteral("judy"));
        window->edPass->setText(QStringLiteral("secret"));
        dialogs->boxes.clear();
        return window;
    }

    qelv::Services services;
};

// Runs the program's loop until something ends it, and gives its status; a program that does not
// end fails (status -1) after a minute instead of hanging.
inline int RunUntilTheProgramEnds() {
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &guard, [] { QCoreApplication::exit(-1); });
    guard.start(60000);
    return QApplication::exec();
}

// Makes the window the active one, for what needs the keyboard focus. Another test's window may
// take the activation at any time (under Wine, with no window manager, a new window does), so a
// test asks for it just before, with no event handled in between.
inline bool Activate(QWidget& window) {
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window, 30000);
}

// The web pane's drawing surface (the engine's own widget, which comes once the page starts), or
// null.
inline QWidget* WebPageSurface() {
    const QWidgetList widgets = QApplication::allWidgets();
    const auto found = std::find_if(widgets.begin(), widgets.end(), [](const QWidget* widget) {
        return widget->inherits("QQuickWidget");
    });
    return found == widgets.end() ? nullptr : *found;
}

// The one window fixture: a window on the fakes of WindowFakes, made and shown by Show(). A test
// changes the fakes, or puts a real backend into `services` by name, before Show().
class WindowFixture : public testing::Test, protected WindowFakes {
protected:
    // Shows a window of the tested kind (a test's own subclass, say) and waits until it is up;
    // `before` prepares it first.
    template <class Window = TestedWindow>
    Window& Show(const qelv::Config& config = TestConfig(),
                 const std::function<void(Window&)>& before = {}) {
        services.settings = qelv::CreateSettingsStore(settingsFolder, passwords, beforeReplace);
        auto made = std::make_unique<Window>(config, services);
        Window& shown = *made;
        window = std::move(made);
        if (before) before(shown);
        shown.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&shown, 30000));
        return shown;
    }

    qelv::Services services = Services();
    // The store Show() builds: the settings file in this folder (the probes' temporary one unless
    // a test picks another), the password kept through `passwords`.
    std::filesystem::path settingsFolder = probes->settingsFolder;
    qelv::BeforeReplaceHook beforeReplace;
    std::unique_ptr<TestedWindow> window;
};
