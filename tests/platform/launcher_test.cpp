/*
 * Checks that the launcher hands an address to a browser process unchanged, or starts nothing, and
 * that the login fall-back uses it properly. FakeBrowser is a program that records its arguments,
 * so each test starts it, waits for the expected number of launches and compares what arrived.
 * RecordedOpener puts the same program in the place of the desktop's opener, and FallbackHost
 * joins a fake login window to the real HTTP client and launcher.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <string>

#include "core/login.h"
#include "core/page_fetch.h"
#include "core/pages.h"
#include "core/stations.h"
#include "fakes/fake_login_window.h"
#include "platform/backends.h"
#include "support/fake_browser.h"
#include "support/loopback_socket.h"
#include "support/reference_service.h"

namespace qelv {
namespace {

using test::FakeBrowser;
using namespace std::chrono_literals;

TEST(Launcher, StartsTheBrowserWithTheUrlAsItsOneArgument) {
    FakeBrowser browser;
    ASSERT_TRUE(browser.Valid());
    auto launcher = CreateBrowserLauncher();
    // Blanks, quotes, a semicolon and $( ) would be split or expanded by a shell. Arriving as one
    // equal argument shows that none had a hand in it.
    const std::string url = "http://127.0.0.1:1/a b?\"q\"=1&x='2' ;$(id)";
    ASSERT_TRUE(launcher->StartBrowser(browser.Path(), url));
    const auto launches = browser.WaitForLaunches(1);
    ASSERT_EQ(launches.size(), 1u);
    ASSERT_EQ(launches[0].size(), 1);
    EXPECT_EQ(launches[0][0].toStdString(), url);
}

TEST(Launcher, RefusedUrlsStartNothing) {
    FakeBrowser browser;
    ASSERT_TRUE(browser.Valid());
    auto launcher = CreateBrowserLauncher();
    // Texts a browser could take for an option, schemes other than http and https, an empty text,
    // and an address without a host.
    for (const char* url : {"--help", "-http://a.test/", "file:///etc/passwd", "ftp://a.test/",
                            "javascript:alert(1)", "", "http://"}) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(launcher->StartBrowser(browser.Path(), url));
        EXPECT_FALSE(launcher->OpenInDefaultBrowser(url));
    }
    // A valid start afterwards is the only one recorded.
    ASSERT_TRUE(launcher->StartBrowser(browser.Path(), "http://a.test/"));
    const auto launches = browser.WaitForLaunches(1);
    // Processes start asynchronously, so a wrongly started one might record itself late. The pause
    // gives it time to show up before the launches are counted again.
    QThread::msleep(200);
    ASSERT_EQ(browser.Launches().size(), 1u);
    EXPECT_EQ(launches[0][0], QByteArray("http://a.test/"));
}

// The desktop's opener, recorded: the fake browser under the name xdg-open, first on PATH.
class RecordedOpener {
public:
    // Changes PATH for the whole process, so launches that look up xdg-open from now on find the
    // link first. Valid() has to be checked before use, because PATH is changed even if the link
    // could not be made.
    RecordedOpener() : m_oldPath(qgetenv("PATH")) {
        m_valid = m_browser.Valid() && m_dir.isValid() &&
                  QFile::link(QString::fromStdString(m_browser.Path()),
                              m_dir.filePath(QStringLiteral("xdg-open")));
        qputenv("PATH", QFile::encodeName(m_dir.path()) + ':' + m_oldPath);
    }
    // PATH is restored before the members go, so it does not name the folder once that is deleted.
    ~RecordedOpener() { qputenv("PATH", m_oldPath); }
    bool Valid() const { return m_valid; }
    const FakeBrowser& Browser() const { return m_browser; }

private:
    QByteArray m_oldPath;
    FakeBrowser m_browser;
    QTemporaryDir m_dir;
    bool m_valid = false;
};

struct OpenerRow {
    const char* name;
    const char* url;
};

// Signed addresses must reach the browser as they were built: nothing is escaped again.
const OpenerRow kOpenerUrls[] = {
    {"loneAndEscapedPercent", "http://a.test/p?q=%zz%41"},
    {"percentAtTheEnd", "http://a.test/p?q=1%"},
    {"bracesBarCaret", "http://a.test/p|{}^?x={1}|^2"},
    {"quotesAndAngles", "http://a.test/p?x=\"<a>\"&y='1'"},
    {"blankAndFragment", "http://a.test/a b?c=d#e%2"},
    {"userAndPort", "https://u:p@a.test:8080/x?y=%E4%B8%AD"},
};

TEST(Launcher, DefaultBrowserGetsTheUrlAsItsCallerBuiltIt) {
    RecordedOpener opener;
    ASSERT_TRUE(opener.Valid());
    auto launcher = CreateBrowserLauncher();
    std::size_t count = 0;
    for (const OpenerRow& row : kOpenerUrls) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(launcher->OpenInDefaultBrowser(row.url));
        // The opener keeps its records across rows, so the wait is for the running total and the
        // newest launch belongs to this row.
        const auto launches = opener.Browser().WaitForLaunches(++count);
        ASSERT_EQ(launches.size(), count);
        ASSERT_EQ(launches.back().size(), 1);
        EXPECT_EQ(launches.back()[0].toStdString(), row.url);
    }
}

// The result of the start must be known when the call returns, so that the caller can react to it.
TEST(Launcher, MissingExecutableReportsFailure) {
    auto launcher = CreateBrowserLauncher();
    EXPECT_FALSE(launcher->StartBrowser("", "http://a.test/"));
    EXPECT_FALSE(launcher->StartBrowser("/nonexistent/qelv-browser", "http://a.test/"));
}

// The window's part of the fall-back, wired to the real GET, and pages opened by the real launcher
// in the fake browser.
class FallbackHost : public test::FakeLoginHost {
public:
    // The browser is held by reference and must be declared before the host. The blanks around the
    // name and the "&" and blank in the password would damage a query if they were put in
    // unescaped.
    FallbackHost(const Config& serviceConfig, FakeBrowser& b)
        : FakeLoginHost(serviceConfig, CreateHttpClient({2000ms, 2s})), browser(b) {
        user = " user ";
        pass = "p&ss w";
    }
    // The base class sees the address first. PageTarget may then change it or return nothing, in
    // which case no browser is started.
    void OpenPage(std::string_view url) override {
        FakeLoginHost::OpenPage(url);
        if (auto target = PageTarget(config, state, *this, url))
            launcher->StartBrowser(browser.Path(), *target);
    }

    FakeBrowser& browser;
    std::unique_ptr<BrowserLauncher> launcher = CreateBrowserLauncher();
};

TEST(Fallback, ClosedPortOpensTheSignedFallbackUrlAndCloses) {
    test::ReferenceService service;
    ASSERT_TRUE(service.Start()) << service.Error();
    FakeBrowser browser;
    Config config = service.CreateConfig();
    // Only the host is changed, to a port where nobody listens. The rest of the service's
    // configuration stays, so the service can still verify the signature.
    config.mainHost = "127.0.0.1:" + std::to_string(test::ClosedPort());
    FallbackHost host(config, browser);
    EXPECT_EQ(FetchPage(host.Session(), "http://" + config.mainHost + "/login/rcheckpass.php?x"),
              "");
    EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "close"), 1)
        << testing::PrintToString(host.log);
    const auto launches = browser.WaitForLaunches(1);
    ASSERT_EQ(launches.size(), 1u);
    const std::string url = launches[0][0].toStdString();
    // The address points at the closed port and could not be loaded. The fake browser only records
    // it, and the service judges the text itself.
    EXPECT_EQ(url.rfind("http://" + config.mainHost + "/login/rlogins.php?", 0), 0u) << url;
    const QJsonObject verdict = service.VerifyLoginUrl(url, "p&ss w");
    EXPECT_TRUE(verdict.value(QStringLiteral("valid")).toBool())
        << QJsonDocument(verdict).toJson().toStdString();
    EXPECT_EQ(verdict.value(QStringLiteral("kind")).toString(), QStringLiteral("fallback"));
}

TEST(Fallback, StationHostIsPutIntoTheBrowserUrl) {
    FakeBrowser browser;
    Config config;
    config.mainHost = "main.test";
    config.netcomHost = "net.test";
    FallbackHost host(config, browser);
    // Index 2 selects the netcom host, so the page must open at net.test although main.test is the
    // main host.
    host.state.siteIndex = 2;
    host.OpenPage(HelpUrl(config));
    const auto launches = browser.WaitForLaunches(1);
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0][0], QByteArray("http://net.test/service/help.php"));
}

}  // namespace
}  // namespace qelv
