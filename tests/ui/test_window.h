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
#include "fake_echo.h"
#include "fake_machine.h"
#include "platform/browser_files.h"
#include "platform/browser_launcher.h"
#include "platform/http_client.h"
#include "platform/settings_store.h"
#include "platform/text_codec.h"
#include "recording_dialogs.h"
#include "tested_window.h"
#include "ui/services.h"

inline qelv::Config TestConfig() {
    qelv::Config config;
    config.mainHost = "main.test";
    config.telecomHost = "telecom.test:8080";
    config.netcomHost = "netcom.test";
    config.tietongHost = "tietong.test";
    return config;
}

// Every echo fails at once, as on a machine without ICMP sockets.
class NoEchoClient : public qelv::IcmpClient {
public:
    std::optional<qelv::EchoStatus> Ping() override { return std::nullopt; }
    qelv::IcmpSocketKind SocketKind() const override { return qelv::IcmpSocketKind::None; }
};

// Services with recorded boxes and, unless asked for, no announcement pane (so no web engine).
inline qelv::Services TestServices(std::shared_ptr<RecordingDialogs> dialogs,
                                   bool announcementPane = false) {
    qelv::Services services;
    services.dialogs = std::move(dialogs);
    if (announcementPane)
        services.panes =
            qelv::CreateAnnouncementPaneFactory(qelv::CreateHttpClient(), qelv::StartThread,
                                                qelv::ProgramWebPluginCandidates(), std::cerr);
    // Latency rounds send nothing unless a test hands in its own echo client.
    services.icmpClients =
        EchoClients([](const std::string&) { return std::make_unique<NoEchoClient>(); });
    services.threads = qelv::StartThread;
    // Fixed identifiers and a settings folder of the test's own, never the user's.
    auto probes = std::make_shared<FakeProbes>();
    services.settings =
        qelv::CreateSettingsStore(probes->settingsFolder, std::make_shared<FakePasswordStore>());
    services.probes = std::move(probes);
    services.clock = std::make_shared<FixedClock>();
    services.browserFiles = qelv::CreateBrowserFiles();
    services.http = qelv::CreateHttpClient();
    services.launcher = qelv::CreateBrowserLauncher();
    services.textCodec = qelv::CreateTextCodec();
    return services;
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

// A window on fake identifiers and recorded boxes; a test changes `services` or `probes` before
// Start().
class WindowOnFakeMachine : public testing::Test {
protected:
    void SetUp() override {
        dialogs = std::make_shared<RecordingDialogs>();
        services = TestServices(dialogs);
        probes = std::make_shared<FakeProbes>();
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
    std::shared_ptr<FakeProbes> probes;
    // The store Start() builds: the settings file in this folder (the probes' temporary one unless
    // a test picks another), the password kept through `passwords`.
    std::filesystem::path settingsFolder;
    std::shared_ptr<qelv::PasswordStore> passwords = std::make_shared<FakePasswordStore>();
    qelv::BeforeReplaceHook beforeReplace;
    qelv::Services services;
    std::unique_ptr<TestedWindow> window;
};
