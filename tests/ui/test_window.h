#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <algorithm>
#include <filesystem>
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

// Services with recorded boxes and, unless asked for, no web engine.
inline qelv::Services TestServices(std::shared_ptr<RecordingDialogs> dialogs,
                                   bool announcementPane = false) {
    qelv::Services services;
    services.dialogs = std::move(dialogs);
    if (announcementPane)
        services.panes = qelv::CreateAnnouncementPaneFactory(
            qelv::CreateHttpClient(), qelv::StartThread, qelv::ProgramPaneRenderer(),
            qelv::ProgramWebPluginCandidates(), std::cerr);
    // Latency rounds send nothing unless a test hands in its own echoes: every echo fails at once,
    // as on a machine without ICMP sockets.
    auto noEchoes = std::make_shared<FakeEchoes>();
    noEchoes->otherwise = [](const std::string&) { return std::nullopt; };
    noEchoes->socketKind = qelv::IcmpSocketKind::None;
    services.icmpClients = FakeEchoFactory(noEchoes);
    services.threads = qelv::StartThread;
    // Fixed identifiers and a settings folder of the test's own, never the user's.
    auto probes = std::make_shared<TemporaryFolderProbes>();
    services.settings =
        qelv::CreateSettingsStore(probes->settingsFolder, std::make_shared<FakePasswordStore>());
    services.probes = std::move(probes);
    services.clock = std::make_shared<FixedClock>();
    services.browserFiles = qelv::CreateBrowserFiles();
    services.http = qelv::CreateHttpClient();
    services.launcher = qelv::CreateBrowserLauncher();
    return services;
}

// Services for a login whose reply waits until the test lets it go (`http`), whose pages are
// recorded and never opened, on fake identifiers whose settings stay in probes->settingsFolder.
struct HeldLogin {
    HeldLogin(std::string reply, std::shared_ptr<RecordingDialogs> dialogs)
        : http(HeldFetch(std::move(reply))), services(TestServices(std::move(dialogs))) {
        services.http = http;
        services.launcher = pages;
        services.probes = probes;
        services.settings = qelv::CreateSettingsStore(probes->settingsFolder,
                                                      std::make_shared<FakePasswordStore>());
    }

    std::shared_ptr<FakeHttpClient> http;
    std::shared_ptr<FakeBrowserLauncher> pages = std::make_shared<FakeBrowserLauncher>();
    std::shared_ptr<TemporaryFolderProbes> probes = std::make_shared<TemporaryFolderProbes>();
    qelv::Services services;
};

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

// A window on fake identifiers and recorded boxes; a test changes `services` or `probes` before
// Start().
class WindowOnFakeMachine : public testing::Test {
protected:
    void SetUp() override {
        dialogs = std::make_shared<RecordingDialogs>();
        services = TestServices(dialogs);
        probes = std::make_shared<TemporaryFolderProbes>();
        services.probes = probes;
        settingsFolder = probes->settingsFolder;
    }

    TestedWindow& Start() {
        services.settings = qelv::CreateSettingsStore(settingsFolder, passwords, beforeReplace);
        window = std::make_unique<TestedWindow>(TestConfig(), services);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get(), 30000));
        return *window;
    }

    std::shared_ptr<RecordingDialogs> dialogs;
    std::shared_ptr<TemporaryFolderProbes> probes;
    // The store Start() builds: the settings file in this folder (the probes' temporary one unless
    // a test picks another), the password kept through `passwords`.
    std::filesystem::path settingsFolder;
    std::shared_ptr<qelv::PasswordStore> passwords = std::make_shared<FakePasswordStore>();
    qelv::BeforeReplaceHook beforeReplace;
    qelv::Services services;
    std::unique_ptr<TestedWindow> window;
};
