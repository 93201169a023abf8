#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "app/create_services.h"
#include "fakes/fake_http_client.h"
#include "platform/backends.h"
#include "ui/panes/page_renderer.h"
#include "ui/panes/pane_pictures.h"
#include "ui/panes/text_pane.h"

namespace {

using qelv::test::FakeHttpClient;
using Pages = std::map<std::string, std::string>;

// Pages by address, cut by the fetch's rule as the backends cut them; every address asked for is
// recorded, the unknown ones fail to open.
std::shared_ptr<FakeHttpClient> PageTable(Pages pages) {
    auto http = std::make_shared<FakeHttpClient>();
    http->pages = std::move(pages);
    http->applyRules = true;
    return http;
}

const char kPage[] = "http://127.0.0.1:8/templates/user/login_ad2.html";

std::string Encoded(const QImage& image, const char* format, bool progressive = false) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes.toStdString();
}

QImage Filled(QSize size, QColor color) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// A small PNG: its bytes hold NULs from the ninth on.
std::string Png() { return Encoded(Filled(QSize(3, 2), Qt::red), "PNG"); }

// A JPEG of noise, far longer than a login page may be.
std::string LargeJpeg() {
    QImage image(900, 700, QImage::Format_RGB32);
    quint32 seed = 1;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) line[x] = seed = seed * 1664525u + 1013904223u;
    }
    return Encoded(image, "JPEG");
}

// How many pixels of the widget as drawn are close to `color`.
int PixelsOf(QWidget& widget, QColor color) {
    const QImage shot = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const QColor pixel = shot.pixelColor(x, y);
            if (std::abs(pixel.red() - color.red()) < 40 &&
                std::abs(pixel.green() - color.green()) < 40 &&
                std::abs(pixel.blue() - color.blue()) < 40)
                ++count;
        }
    }
    return count;
}

// A renderer that is not ours: the test's child program in one of its roles.
qelv::PaneRenderer Impostor(std::vector<std::string> role,
                            std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
    return {.processes = qelv::CreateChildProcesses(),
            .program = QELV_CHILD_PROBE,
            .arguments = std::move(role),
            .limits = {},
            .deadline = deadline};
}

// Threads that count the workers that have ended.
qelv::ThreadStarter Counted(std::shared_ptr<std::atomic<int>> ended) {
    return [ended](std::function<void()> work) {
        return std::thread([ended, work = std::move(work)] {
            work();
            ++*ended;
        });
    };
}

struct PaneFixture {
    // Without threads of the test's own, the workers are counted as they end.
    explicit PaneFixture(Pages pages, qelv::ThreadStarter threads = {},
                         qelv::PaneRenderer renderer = qelv::ProgramPaneRenderer())
        : http(PageTable(std::move(pages))),
          pane(nullptr, {.http = http,
                         .threads = threads ? std::move(threads) : Counted(ended),
                         .openLink = [this](const QUrl& link) { opened.push_back(link); },
                         .renderer = std::move(renderer)}) {
        pane.resize(503, 145);
    }

    // The page's text as the pane shows it, once it is there.
    QString Shown(const QString& expected) {
        (void)QTest::qWaitFor([&] { return pane.Text().trimmed() == expected; }, 30000);
        return pane.Text().trimmed();
    }

    // Once `count` workers have ended, with what they handed over shown.
    bool WorkersEnded(int count) {
        const bool done = QTest::qWaitFor([&] { return ended->load() >= count; }, 60000);
        QCoreApplication::processEvents();
        return done;
    }

    std::shared_ptr<std::atomic<int>> ended = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<FakeHttpClient> http;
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
        {.name = "nothing named is GBK, as the service speaks",
         .body = "<html><body>\xcd\xf8\xd5\xbe\xb9\xab\xb8\xe6</body></html>",
         .shown = QStringLiteral("网站公告")},
        {.name = "a byte-order mark wins",
         .body = "\xef\xbb\xbf<meta charset=gbk><p>\xe5\x85\xac\xe5\x91\x8a",
         .shown = QStringLiteral("公告")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PaneFixture fixture(Pages{{kPage, row.body}});
        fixture.pane.Load(QString::fromLatin1(kPage));
        EXPECT_EQ(fixture.Shown(row.shown), row.shown);
        // What a screen reader reads.
        EXPECT_EQ(fixture.pane.accessibleDescription().trimmed(), row.shown);
    }
}

TEST(TextPane, APageThatCannotBeHadLeavesThePaneEmpty) {
    PaneFixture fixture(Pages{{kPage, "<p>first</p>"}});
    fixture.pane.Load(QString::fromLatin1(kPage));
    EXPECT_EQ(fixture.Shown(QStringLiteral("first")), QStringLiteral("first"));
    fixture.pane.Load(QStringLiteral("http://127.0.0.1:8/gone.html"));
    EXPECT_TRUE(fixture.pane.Text().isEmpty());
    EXPECT_TRUE(fixture.pane.Shown().picture.isNull());
    (void)QTest::qWaitFor([&] { return fixture.http->Asked().size() == std::size_t{2}; }, 30000);
    EXPECT_EQ(fixture.http->Asked().size(), std::size_t{2});
    QTest::qWait(50);
    EXPECT_TRUE(fixture.pane.Text().isEmpty());
}

// Pictures come through the port from the page's own address, every byte of them, and are drawn;
// a picture anywhere else (another scheme) is never asked for.
TEST(TextPane, PicturesComeWholeThroughThePortAndAreDrawn) {
    const std::string large = LargeJpeg();
    ASSERT_GT(large.size(), qelv::HttpClient::kMaxBody);
    const std::string page =
        "<p>a<img src=\"/pics/red.png\" width=60 height=40> b<img src=\"http://127.0.0.1:9/b.jpg\""
        " width=30 height=20><img src=\"ftp://127.0.0.1/c.png\"><img src=\"/pics/red.png\"></p>";
    PaneFixture fixture(
        Pages{{kPage, page},
              {"http://127.0.0.1:8/pics/red.png", Encoded(Filled(QSize(60, 40), Qt::red), "PNG")},
              {"http://127.0.0.1:9/b.jpg", large}});
    fixture.pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fixture.pane, 30000));
    fixture.pane.Load(QString::fromLatin1(kPage));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return PixelsOf(fixture.pane, Qt::red) >= 2 * 60 * 40; }, 30000));
    EXPECT_EQ(fixture.http->Asked(),
              (std::vector<std::string>{kPage, "http://127.0.0.1:8/pics/red.png",
                                        "http://127.0.0.1:9/b.jpg"}));
}

// Shown before its picture comes: the picture is drawn when it does.
TEST(TextPane, TheTextShowsBeforeThePictures) {
    PaneFixture fixture(Pages{{kPage, "<p>x<img src=\"red.png\"></p>"},
                              {"http://127.0.0.1:8/templates/user/red.png",
                               Encoded(Filled(QSize(60, 40), Qt::red), "PNG")}});
    std::atomic<bool> pictureAsked{false};
    fixture.http->onFetch = [&](std::string_view url) {
        if (!url.ends_with("red.png")) return;
        pictureAsked = true;
        fixture.http->held = true;
    };
    fixture.pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fixture.pane, 30000));
    fixture.pane.Load(QString::fromLatin1(kPage));
    EXPECT_EQ(fixture.Shown(QStringLiteral("x\uFFFC")).left(1), QStringLiteral("x"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pictureAsked.load(); }, 30000));
    EXPECT_EQ(PixelsOf(fixture.pane, Qt::red), 0);
    fixture.http->Release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return PixelsOf(fixture.pane, Qt::red) >= 60 * 40; }, 30000));
}

// Only the port's pictures are drawn: a name the page gives is never read as a file, whatever
// its form, and style sheets and background pictures are not fetched at all.
TEST(TextPane, NothingIsReadByName) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString local = folder.filePath(QStringLiteral("local.png"));
    {
        QFile file(local);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(Encoded(Filled(QSize(60, 40), Qt::red), "PNG")));
    }
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    const std::string path = QDir::fromNativeSeparators(local).toStdString();
    const std::string names[] = {
        path,
        "local.png",
        QUrl::fromLocalFile(local).toString().toStdString(),
        "/" + path,
    };
    std::string page = "<body background=\"" + path + "\"><link rel=stylesheet href=\"" + path +
                       "\"><p style=\"background-image: url(" + path + ")\">x";
    for (const std::string& name : names) page += "<img src=\"" + name + "\" width=60 height=40>";
    PaneFixture fixture(Pages{{kPage, page}});
    fixture.pane.resize(600, 200);
    fixture.pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fixture.pane, 30000));
    fixture.pane.Load(QString::fromLatin1(kPage));
    // Every name that is a web address on the page's server is asked for (and comes to nothing).
    std::size_t webNames = 0;
    for (const std::string& name : names) {
        const QUrl url =
            QUrl(QString::fromLatin1(kPage)).resolved(QUrl(QString::fromStdString(name)));
        if (url.scheme() == QLatin1String("http")) ++webNames;
    }
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return fixture.http->Asked().size() == 1 + webNames; }, 30000));
    // The worker has handed over every drawing it had.
    ASSERT_TRUE(fixture.WorkersEnded(1));
    EXPECT_TRUE(fixture.pane.Text().startsWith(QLatin1Char('x')));
    EXPECT_EQ(PixelsOf(fixture.pane, Qt::red), 0);
    // A path names a picture on the page's own server, as in a browser.
    for (const std::string& asked : fixture.http->Asked())
        EXPECT_TRUE(asked.starts_with("http://"));
    QDir::setCurrent(previous);
}

// Pictures are decoded within their budget, from their own signature and structure; anything
// else is left out, and a picture that fails is charged all the same.
TEST(TextPane, PicturesAreDecodedWithinTheirBudget) {
    struct Row {
        const char* name;
        std::string bytes;
        QSize decoded;  // 0 x 0: left out
        qint64 charged;
    };
    const QSize big(4000, 2000);
    const std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"5700\" height=\"5700\">"
        "<rect width=\"5700\" height=\"5700\" fill=\"red\"/></svg>";
    const Row rows[] = {
        {"Png", Png(), QSize(3, 2), 6},
        // Qt writes no GIF: one pixel, by hand.
        {"Gif",
         std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00"
                     "!\xf9\x04\x01\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00"
                     "\x00\x02\x02\x44\x01\x00;",
                     43),
         QSize(1, 1), 1},
        {"GifOfMoreDataThanOnePixelNeeds",
         std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00"
                     ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02",
                     30) +
             [] {
                 std::string blocks;
                 for (int i = 0; i < 64; ++i) blocks += '\xff' + std::string(255, '\x44');
                 return blocks;
             }() +
             std::string("\x00;", 2),
         QSize(0, 0), 0},
        {"LargeJpegIsScaledDown", Encoded(Filled(big, Qt::green), "JPEG"), QSize(2896, 1448),
         qelv::PictureBudget::kMaxPixels},
        {"LargeProgressiveJpegIsLeftOut", Encoded(Filled(big, Qt::green), "JPEG", true),
         QSize(0, 0), 0},
        {"SmallProgressiveJpeg", Encoded(Filled(QSize(40, 30), Qt::green), "JPEG", true),
         QSize(40, 30), 1200},
        {"LargePngIsLeftOut", Encoded(Filled(big, Qt::green), "PNG"), QSize(0, 0), 0},
        {"Svg", svg, QSize(0, 0), 0},
        {"Bmp", Encoded(Filled(QSize(5, 4), Qt::blue), "BMP"), QSize(0, 0), 0},
        {"DamagedIsCharged", Png().substr(0, 30), QSize(0, 0), 6},
        {"PngHeaderOfAHugePicture",
         std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\x00\x00\x75\x30\x00\x00\x75\x30"
                     "\x08\x02\x00\x00\x00\x00\x00\x00\x00",
                     33),
         QSize(0, 0), 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        qelv::PictureBudget budget;
        const QImage picture = qelv::DecodePicture(row.bytes, budget);
        EXPECT_EQ(picture.size(), row.decoded);
        EXPECT_EQ(qelv::PictureBudget::kMaxPixelsInAll - budget.pixelsLeft, row.charged);
    }
    // The page's budget ends the pictures, failures included.
    qelv::PictureBudget budget;
    const std::string full = Encoded(Filled(QSize(2048, 2048), Qt::red), "PNG");
    int decoded = 0;
    for (int i = 0; i < 6; ++i)
        if (!qelv::DecodePicture(i == 0 ? full.substr(0, 100) : full, budget).isNull()) ++decoded;
    EXPECT_EQ(decoded, 3);
}

// Pages made to freeze or swell the layout are laid out and drawn within bounds.
TEST(PageRenderer, HostilePagesAreDrawnWithinBounds) {
    const auto repeat = [](const std::string& text, int times) {
        std::string out;
        for (int i = 0; i < times; ++i) out += text;
        return out;
    };
    struct Row {
        const char* name;
        std::string page;
    };
    const Row rows[] = {
        {"NestedTables", repeat("<table><tr><td>", 30) + "x"},
        {"TallPictures", repeat("<img src=\"t.png\" width=10 height=30000>", 290)},
        {"HugeLengths",
         "<p style=\"font-size:30000px; margin-top:30000px\">x</p>"
         "<table cellpadding=30000 width=30000><tr><td>x</td></tr></table>"},
        {"ManyLines", repeat("<br>", 20000)},
        {"UnbreakableRunInLists", repeat("<ul><li>", 11) + std::string(6500, 'W')},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        qelv::RenderPage page;
        page.width = 503;
        page.narrowWidth = 486;
        page.height = 145;
        page.scale = 200;
        page.address = kPage;
        page.body = row.page;
        qelv::PageRenderer renderer;
        const qelv::RenderDrawing drawing = renderer.Draw(page);
        // What the window accepts.
        const std::string message = qelv::WriteRenderMessage(drawing);
        EXPECT_TRUE(qelv::ReadRenderDrawing(message.substr(qelv::kRenderHeaderBytes)));
        EXPECT_LE(static_cast<qint64>(drawing.width) * drawing.height,
                  qelv::RenderBounds::kMaxDrawingPixels);
    }
}

TEST(PageRenderer, LinksAreWhereTheirTextIsDrawn) {
    qelv::RenderPage page;
    page.width = 400;
    page.narrowWidth = 380;
    page.height = 100;
    page.address = kPage;
    page.body =
        "<p>see <a href=\"/news.html\">news</a> <a href=\"javascript:alert(1)\">s</a> "
        "<a href=\"file:///etc/passwd\">f</a> <a href=\"mailto:a@b\">m</a> <a href=\"http:///x\">"
        "h</a></p>";
    qelv::PageRenderer renderer;
    const qelv::RenderDrawing drawing = renderer.Draw(page);
    ASSERT_EQ(drawing.links.size(), std::size_t{1});
    EXPECT_EQ(drawing.links[0].address, "http://127.0.0.1:8/news.html");
    EXPECT_GT(drawing.links[0].x, 0);
    EXPECT_GT(drawing.links[0].width, 0);
    EXPECT_LE(drawing.links[0].x + drawing.links[0].width, drawing.width);
}

TEST(TextPane, APageOverItsSizeShowsNothing) {
    PaneFixture fixture(
        Pages{{kPage, "<p>big</p>" + std::string(qelv::RenderBounds::kMaxPageBytes, ' ')}});
    fixture.pane.Load(QString::fromLatin1(kPage));
    ASSERT_TRUE(fixture.WorkersEnded(1));
    EXPECT_EQ(fixture.http->Asked().size(), std::size_t{1});
    EXPECT_TRUE(fixture.pane.Text().isEmpty());
}

// A click on a link hands it to the browser; a link of another scheme is no link.
TEST(TextPane, LinksGoToTheBrowserOnlyForHttpAndHttps) {
    struct Row {
        const char* name;
        std::string href;
        QString opened = {};  // empty: nothing is opened
    };
    const Row rows[] = {
        {.name = "relative",
         .href = "/news.html",
         .opened = QStringLiteral("http://127.0.0.1:8/news.html")},
        {.name = "https",
         .href = "https://example.com/a?b=1&amp;c=2",
         .opened = QStringLiteral("https://example.com/a?b=1&c=2")},
        {.name = "script", .href = "javascript:alert(1)"},
        {.name = "local file", .href = "file:///etc/passwd"},
        {.name = "mail", .href = "mailto:a@example.com"},
        {.name = "no host", .href = "http:///x"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PaneFixture fixture(
            Pages{{kPage, "<p><a href=\"" + row.href + "\">xxxxxxxxxxxxxxxxxxxx</a></p>"}});
        fixture.pane.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&fixture.pane, 30000));
        fixture.pane.Load(QString::fromLatin1(kPage));
        EXPECT_EQ(fixture.Shown(QStringLiteral("xxxxxxxxxxxxxxxxxxxx")),
                  QStringLiteral("xxxxxxxxxxxxxxxxxxxx"));
        // Where the link's text is drawn, whether or not it is a link.
        QTest::mouseClick(fixture.pane.viewport(), Qt::LeftButton, {}, QPoint(30, 12));
        if (row.opened.isEmpty()) {
            EXPECT_TRUE(fixture.opened.empty());
            EXPECT_TRUE(fixture.pane.Shown().links.empty());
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
    EXPECT_EQ(fixture.Shown(QStringLiteral("text")), QStringLiteral("text"));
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
    EXPECT_EQ(fixture.Shown(QStringLiteral("new")), QStringLiteral("new"));
    QTest::qWait(50);
    EXPECT_EQ(fixture.pane.Text().trimmed(), QStringLiteral("new"));
}

TEST(TextPane, NoThreadLeavesThePaneEmpty) {
    PaneFixture fixture(Pages{{kPage, "<p>x</p>"}}, [](std::function<void()>) -> std::thread {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    });
    fixture.pane.Load(QString::fromLatin1(kPage));
    QTest::qWait(50);
    EXPECT_TRUE(fixture.pane.Text().isEmpty());
    EXPECT_TRUE(fixture.http->Asked().empty());
}

// A reply that comes after the pane has gone is dropped, not delivered to a dead pane.
TEST(TextPane, AReplyAfterThePaneHasGoneIsDropped) {
    std::function<void()> held;
    auto http = PageTable(Pages{{kPage, "<p>x</p>"}});
    {
        qelv::TextPane pane(nullptr, {.http = http,
                                      .threads =
                                          [&held](std::function<void()> work) {
                                              held = std::move(work);
                                              return std::thread();
                                          },
                                      .openLink = {},
                                      .renderer = qelv::ProgramPaneRenderer()});
        pane.Load(QString::fromLatin1(kPage));
    }
    ASSERT_TRUE(held);
    held();
    QTest::qWait(50);
    EXPECT_EQ(http->Asked().size(), std::size_t{1});
}

// A renderer that dies, answers out of turn or not at all leaves the pane empty, and the window
// never waits for it.
TEST(TextPane, ARendererThatFailsLeavesThePaneEmpty) {
    struct Row {
        const char* name;
        std::vector<std::string> role;
    };
    const Row rows[] = {
        {"Dies", {"exit", "1"}},
        {"AnswersWhatItWasSent", {"echo", "64"}},
        {"NeverAnswers", {"sleep"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::atomic<bool> done{false};
        PaneFixture fixture(
            Pages{{kPage, "<p>" + std::string(100, 'x') + "</p>"}},
            [&done](std::function<void()> work) {
                return std::thread([&done, work = std::move(work)] {
                    work();
                    done = true;
                });
            },
            Impostor(row.role, std::chrono::milliseconds(500)));
        fixture.pane.Load(QString::fromLatin1(kPage));
        ASSERT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 60000));
        QCoreApplication::processEvents();
        EXPECT_TRUE(fixture.pane.Text().isEmpty());
        EXPECT_TRUE(fixture.pane.Shown().picture.isNull());
    }
}

// A pane that goes while its renderer works ends the renderer: its worker does not wait out the
// renderer's deadline.
TEST(TextPane, APaneThatGoesEndsItsRenderer) {
    std::atomic<bool> done{false};
    std::thread worker;
    {
        PaneFixture fixture(
            Pages{{kPage, "<p>x</p>"}},
            [&](std::function<void()> work) {
                worker = std::thread([&done, work = std::move(work)] {
                    work();
                    done = true;
                });
                return std::thread();
            },
            Impostor({"sleep"}, std::chrono::hours(1)));
        fixture.pane.Load(QString::fromLatin1(kPage));
        ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.http->Asked().size() == 1; }, 30000));
        // Most likely with the renderer started by then; one that starts after the pane has gone
        // is ended at once all the same, so the worker ends either way.
        QTest::qWait(100);
    }
    worker.join();
    EXPECT_TRUE(done);
}

}  // namespace
