#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "ui/panes/text_pane.h"

namespace {

// Pages by address; every address asked for is recorded, the unknown ones fail to open.
class PageTable : public qelv::HttpClient {
public:
    explicit PageTable(std::map<std::string, std::string> pages) : m_pages(std::move(pages)) {}

    qelv::PageResult Fetch(std::string_view url, const qelv::BodyRule&) override {
        const std::lock_guard lock(m_mutex);
        m_asked.emplace_back(url);
        const auto page = m_pages.find(std::string(url));
        if (page == m_pages.end()) return {};
        return {.status = qelv::PageResult::Status::Ok, .body = page->second};
    }

    std::vector<std::string> Asked() {
        const std::lock_guard lock(m_mutex);
        return m_asked;
    }

private:
    std::mutex m_mutex;
    std::map<std::string, std::string> m_pages;
    std::vector<std::string> m_asked;
};

const char kPage[] = "http://127.0.0.1:8/templates/user/login_ad2.html";

std::string Png() {
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

using Pages = std::map<std::string, std::string>;

struct PaneFixture {
    explicit PaneFixture(Pages pages, qelv::ThreadStarter threads = qelv::StartThread)
        : http(std::make_shared<PageTable>(std::move(pages))),
          pane(nullptr, {.http = http,
                         .threads = std::move(threads),
                         .openLink = [this](const QUrl& link) { opened.push_back(link); }}) {}

    std::shared_ptr<PageTable> http;
    std::vector<QUrl> opened;
    qelv::TextPane pane;
};

TEST(TextPane, ShowsThePageInTheCharacterSetItNames) {
    struct Row {
        const char* name;
        std::string body;
        QString shown;
    };
    const Row rows[] = {
        {.name = "GBK",
         .body = "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                 "charset=GBK\"></head><body>\xcd\xf8\xd5\xbe\xb9\xab\xb8\xe6</body></html>",
         .shown = QStringLiteral("网站公告")},
        {.name = "gb2312 is read as GBK",
         .body = "<html><head><meta charset=gb2312></head><body>\xb9\xab\xb8\xe6</body></html>",
         .shown = QStringLiteral("公告")},
        {.name = "UTF-8",
         .body = "<html><head><meta charset=\"utf-8\"></head><body>\xe5\x85\xac\xe5\x91\x8a"
                 "</body></html>",
         .shown = QStringLiteral("公告")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PaneFixture fixture(Pages{{kPage, row.body}});
        fixture.pane.Load(QString::fromLatin1(kPage));
        QTRY_COMPARE_WITH_TIMEOUT(fixture.pane.toPlainText().trimmed(), row.shown, 5000);
    }
}

TEST(TextPane, APageThatCannotBeHadLeavesThePaneEmpty) {
    PaneFixture fixture(Pages{{kPage, "<p>first</p>"}});
    fixture.pane.Load(QString::fromLatin1(kPage));
    QTRY_COMPARE_WITH_TIMEOUT(fixture.pane.toPlainText(), QStringLiteral("first"), 5000);
    fixture.pane.Load(QStringLiteral("http://127.0.0.1:8/gone.html"));
    QTRY_COMPARE_WITH_TIMEOUT(fixture.http->Asked().size(), std::size_t{2}, 5000);
    QTest::qWait(50);
    EXPECT_TRUE(fixture.pane.toPlainText().isEmpty());
}

// Pictures come through the port from the page's own address; a picture anywhere else (a local
// file, another scheme) is never read.
TEST(TextPane, PicturesComeThroughThePortAndNothingElseIsRead) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString local = folder.filePath(QStringLiteral("local.png"));
    {
        QFile file(local);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(Png()));
    }
    const QUrl localUrl = QUrl::fromLocalFile(local);
    const std::string page =
        "<p>a<img src=\"/pics/a.png\"> b<img src=\"http://127.0.0.1:9/b.png\">"
        "<img src=\"" +
        localUrl.toString().toStdString() +
        "\"><img src=\"ftp://127.0.0.1/c.png\"><img src=\"/pics/a.png\"></p>";
    PaneFixture fixture(Pages{{kPage, page},
                              {"http://127.0.0.1:8/pics/a.png", Png()},
                              {"http://127.0.0.1:9/b.png", Png()}});
    fixture.pane.Load(QString::fromLatin1(kPage));
    QTRY_COMPARE_WITH_TIMEOUT(fixture.http->Asked().size(), std::size_t{3}, 5000);
    EXPECT_EQ(fixture.http->Asked(),
              (std::vector<std::string>{kPage, "http://127.0.0.1:8/pics/a.png",
                                        "http://127.0.0.1:9/b.png"}));
    QTextDocument* document = fixture.pane.document();
    QTRY_VERIFY_WITH_TIMEOUT(
        !document->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("/pics/a.png")))
             .isNull(),
        5000);
    const QImage picture = qvariant_cast<QImage>(document->resource(
        QTextDocument::ImageResource, QUrl(QStringLiteral("http://127.0.0.1:9/b.png"))));
    EXPECT_EQ(picture.size(), QSize(3, 2));
    EXPECT_TRUE(
        qvariant_cast<QImage>(document->resource(QTextDocument::ImageResource, localUrl)).isNull());
    EXPECT_TRUE(
        qvariant_cast<QImage>(fixture.pane.loadResource(QTextDocument::ImageResource, localUrl))
            .isNull());
}

TEST(TextPane, LinksGoToTheBrowserOnlyForHttpAndHttps) {
    struct Row {
        const char* name;
        QString href;
        QString opened = {};  // empty: nothing is opened
    };
    const Row rows[] = {
        {.name = "relative",
         .href = QStringLiteral("/news.html"),
         .opened = QStringLiteral("http://127.0.0.1:8/news.html")},
        {.name = "https",
         .href = QStringLiteral("https://example.com/a?b=1&c=2"),
         .opened = QStringLiteral("https://example.com/a?b=1&c=2")},
        {.name = "script", .href = QStringLiteral("javascript:alert(1)")},
        {.name = "local file", .href = QStringLiteral("file:///etc/passwd")},
        {.name = "mail", .href = QStringLiteral("mailto:a@example.com")},
        {.name = "no host", .href = QStringLiteral("http:///x")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PaneFixture fixture(Pages{{kPage, "<p>x</p>"}});
        fixture.pane.Load(QString::fromLatin1(kPage));
        QTRY_COMPARE_WITH_TIMEOUT(fixture.pane.toPlainText(), QStringLiteral("x"), 5000);
        emit fixture.pane.anchorClicked(QUrl(row.href));
        if (row.opened.isEmpty()) {
            EXPECT_TRUE(fixture.opened.empty());
        } else {
            ASSERT_EQ(fixture.opened.size(), std::size_t{1});
            EXPECT_EQ(fixture.opened.front(), QUrl(row.opened));
        }
    }
}

TEST(TextPane, ScriptsAreNeverRunNorShown) {
    PaneFixture fixture(
        Pages{{kPage,
               "<html><head><script>document.write('bad')</script></head>"
               "<body onload=\"alert(1)\"><p>text</p><script>alert('x')</script></body></html>"}});
    fixture.pane.Load(QString::fromLatin1(kPage));
    QTRY_COMPARE_WITH_TIMEOUT(fixture.pane.toPlainText().trimmed(), QStringLiteral("text"), 5000);
}

// A later page wins, however the replies come in.
TEST(TextPane, AnOlderReplyNeverReplacesTheNewerPage) {
    std::vector<std::function<void()>> held;
    PaneFixture fixture(Pages{{kPage, "<p>old</p>"}, {"http://127.0.0.1:8/new.html", "<p>new</p>"}},
                        [&held](std::function<void()> work) {
                            held.push_back(std::move(work));
                            return std::thread();
                        });
    fixture.pane.Load(QString::fromLatin1(kPage));
    fixture.pane.Load(QStringLiteral("http://127.0.0.1:8/new.html"));
    ASSERT_EQ(held.size(), std::size_t{2});
    held[1]();
    held[0]();
    QTest::qWait(50);
    EXPECT_EQ(fixture.pane.toPlainText(), QStringLiteral("new"));
}

TEST(TextPane, NoThreadLeavesThePaneEmpty) {
    PaneFixture fixture(Pages{{kPage, "<p>x</p>"}}, [](std::function<void()>) -> std::thread {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    });
    fixture.pane.Load(QString::fromLatin1(kPage));
    QTest::qWait(50);
    EXPECT_TRUE(fixture.pane.toPlainText().isEmpty());
    EXPECT_TRUE(fixture.http->Asked().empty());
}

// A reply that comes after the pane has gone is dropped, not delivered to a dead pane.
TEST(TextPane, AReplyAfterThePaneHasGoneIsDropped) {
    std::function<void()> held;
    auto http = std::make_shared<PageTable>(Pages{{kPage, "<p>x</p>"}});
    {
        qelv::TextPane pane(nullptr, {.http = http,
                                      .threads =
                                          [&held](std::function<void()> work) {
                                              held = std::move(work);
                                              return std::thread();
                                          },
                                      .openLink = {}});
        pane.Load(QString::fromLatin1(kPage));
    }
    ASSERT_TRUE(held);
    held();
    QTest::qWait(50);
    EXPECT_EQ(http->Asked().size(), std::size_t{1});
}

}  // namespace
