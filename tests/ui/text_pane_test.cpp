#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "fakes/fake_http_client.h"
#include "ui/panes/pane_pictures.h"
#include "ui/panes/text_pane.h"

namespace {

using qelv::test::FakeHttpClient;

// Pages by address, cut by the fetch's rule as the backends cut them; every address asked for is
// recorded, the unknown ones fail to open.
std::shared_ptr<FakeHttpClient> PageTable(std::map<std::string, std::string> pages) {
    auto http = std::make_shared<FakeHttpClient>();
    http->pages = std::move(pages);
    http->applyRules = true;
    return http;
}

const char kPage[] = "http://127.0.0.1:8/templates/user/login_ad2.html";

std::string Encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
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

using Pages = std::map<std::string, std::string>;

struct PaneFixture {
    explicit PaneFixture(Pages pages, qelv::ThreadStarter threads = qelv::StartThread)
        : http(PageTable(std::move(pages))),
          pane(nullptr, {.http = http,
                         .threads = std::move(threads),
                         .openLink = [this](const QUrl& link) { opened.push_back(link); }}) {}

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
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PaneFixture fixture(Pages{{kPage, row.body}});
        fixture.pane.Load(QString::fromLatin1(kPage));
        (void)QTest::qWaitFor([&] { return fixture.pane.toPlainText().trimmed() == row.shown; },
                              30000);
        EXPECT_EQ(fixture.pane.toPlainText().trimmed(), row.shown);
    }
}

TEST(TextPane, APageThatCannotBeHadLeavesThePaneEmpty) {
    PaneFixture fixture(Pages{{kPage, "<p>first</p>"}});
    fixture.pane.Load(QString::fromLatin1(kPage));
    (void)QTest::qWaitFor([&] { return fixture.pane.toPlainText() == QStringLiteral("first"); },
                          30000);
    EXPECT_EQ(fixture.pane.toPlainText(), QStringLiteral("first"));
    fixture.pane.Load(QStringLiteral("http://127.0.0.1:8/gone.html"));
    (void)QTest::qWaitFor([&] { return fixture.http->Asked().size() == std::size_t{2}; }, 30000);
    EXPECT_EQ(fixture.http->Asked().size(), std::size_t{2});
    QTest::qWait(50);
    EXPECT_TRUE(fixture.pane.toPlainText().isEmpty());
}

// The page's worker is slow to leave once it has handed the page over: the pictures' worker is
// made only after it has ended, so that no thread is made while another ends on its own.
TEST(TextPane, ThePicturesWorkerComesAfterThePagesHasEnded) {
    std::atomic<int> ended{0};
    std::vector<int> endedWhenAsked;
    const qelv::ThreadStarter slowToLeave = [&](std::function<void()> work) {
        endedWhenAsked.push_back(ended.load());
        return std::thread([&ended, work = std::move(work)] {
            work();
            // The fault itself, not a wait for a state: a thread slow to leave. With the
            // pane joining the page's worker, the result holds whatever the machine's speed.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            ++ended;
        });
    };
    {
        PaneFixture fixture(Pages{{kPage, "<p>a<img src=\"/pics/a.png\"></p>"},
                                  {"http://127.0.0.1:8/pics/a.png", Png()}},
                            slowToLeave);
        fixture.pane.Load(QString::fromLatin1(kPage));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !fixture.pane.Picture(QUrl(QStringLiteral("/pics/a.png"))).isNull(); },
            30000));
    }
    EXPECT_EQ(endedWhenAsked, (std::vector<int>{0, 1}));
    // The pictures' worker was left to end on its own with the pane.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended.load() == 2; }, 30000));
}

// Pictures come through the port from the page's own address, every byte of them; a picture
// anywhere else (another scheme) is never asked for.
TEST(TextPane, PicturesComeWholeThroughThePort) {
    const std::string large = LargeJpeg();
    ASSERT_GT(large.size(), qelv::HttpClient::kMaxBody);
    const std::string page =
        "<p>a<img src=\"/pics/a.png\"> b<img src=\"http://127.0.0.1:9/b.jpg\">"
        "<img src=\"ftp://127.0.0.1/c.png\"><img src=\"/pics/a.png\"></p>";
    PaneFixture fixture(Pages{{kPage, page},
                              {"http://127.0.0.1:8/pics/a.png", Png()},
                              {"http://127.0.0.1:9/b.jpg", large}});
    fixture.pane.Load(QString::fromLatin1(kPage));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !fixture.pane.Picture(QUrl(QStringLiteral("/pics/a.png"))).isNull(); },
        30000));
    (void)QTest::qWaitFor(
        [&] {
            return fixture.pane.Picture(QUrl(QStringLiteral("http://127.0.0.1:9/b.jpg"))).size() ==
                   QSize(900, 700);
        },
        30000);
    EXPECT_EQ(fixture.pane.Picture(QUrl(QStringLiteral("http://127.0.0.1:9/b.jpg"))).size(),
              QSize(900, 700));
    EXPECT_EQ(fixture.pane.Picture(QUrl(QStringLiteral("/pics/a.png"))).size(), QSize(3, 2));
    EXPECT_EQ(fixture.http->Asked(),
              (std::vector<std::string>{kPage, "http://127.0.0.1:8/pics/a.png",
                                        "http://127.0.0.1:9/b.jpg"}));
}

// Shown, laid out and painted before its picture comes: the picture is drawn when it does.
TEST(TextPane, APictureThatComesLateIsDrawn) {
    std::vector<std::function<void()>> held;
    PaneFixture fixture(Pages{{kPage, "<p>x<img src=\"red.png\"></p>"},
                              {"http://127.0.0.1:8/templates/user/red.png",
                               Encoded(Filled(QSize(60, 40), Qt::red), "PNG")}},
                        [&held](std::function<void()> work) {
                            held.push_back(std::move(work));
                            return std::thread();
                        });
    fixture.pane.resize(200, 120);
    fixture.pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fixture.pane, 30000));
    fixture.pane.Load(QString::fromLatin1(kPage));
    ASSERT_EQ(held.size(), std::size_t{1});
    held[0]();
    (void)QTest::qWaitFor([&] { return fixture.pane.toPlainText().left(1) == QStringLiteral("x"); },
                          30000);
    EXPECT_EQ(fixture.pane.toPlainText().left(1), QStringLiteral("x"));
    ASSERT_EQ(held.size(), std::size_t{2});
    // On screen without its picture, which is held.
    EXPECT_EQ(PixelsOf(fixture.pane, Qt::red), 0);
    held[1]();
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
    (void)QTest::qWaitFor([&] { return fixture.pane.toPlainText().left(1) == QStringLiteral("x"); },
                          30000);
    EXPECT_EQ(fixture.pane.toPlainText().left(1), QStringLiteral("x"));
    // Until every name that is a web address on the page's server has been asked for (and come
    // to nothing), so that anything it could bring is in.
    std::size_t webNames = 0;
    for (const std::string& name : names) {
        const QUrl url =
            QUrl(QString::fromLatin1(kPage)).resolved(QUrl(QString::fromStdString(name)));
        if (url.scheme() == QLatin1String("http")) ++webNames;
    }
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return fixture.http->Asked().size() == 1 + webNames; }, 30000));
    QCoreApplication::processEvents();
    EXPECT_EQ(PixelsOf(fixture.pane, Qt::red), 0);
    // A path names a picture on the page's own server, as in a browser.
    for (const std::string& asked : fixture.http->Asked())
        EXPECT_TRUE(asked.starts_with("http://"));
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(fixture.pane.Picture(QUrl(QString::fromStdString(name))).isNull());
        EXPECT_EQ(fixture.pane.loadResource(QTextDocument::ImageResource,
                                            QUrl(QString::fromStdString(name))),
                  QVariant(QByteArray()));
    }
    QDir::setCurrent(previous);
}

// Pictures are decoded within their budget, from their own signature; anything else is left out.
TEST(TextPane, PicturesAreDecodedWithinTheirBudget) {
    struct Row {
        const char* name;
        std::string bytes;
        QSize decoded;  // 0 x 0: left out
    };
    const QImage big(QSize(4000, 2000), QImage::Format_RGB32);
    const std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"5700\" height=\"5700\">"
        "<rect width=\"5700\" height=\"5700\" fill=\"red\"/></svg>";
    const Row rows[] = {
        {"Png", Png(), QSize(3, 2)},
        // Qt writes no GIF: one pixel, by hand.
        {"Gif",
         std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00"
                     "!\xf9\x04\x01\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00"
                     "\x00\x02\x02\x44\x01\x00;",
                     43),
         QSize(1, 1)},
        {"LargeJpegIsScaledDown", Encoded(Filled(big.size(), Qt::green), "JPEG"),
         QSize(2896, 1448)},
        {"LargePngIsLeftOut", Encoded(Filled(big.size(), Qt::green), "PNG"), QSize(0, 0)},
        {"Svg", svg, QSize(0, 0)},
        {"Bmp", Encoded(Filled(QSize(5, 4), Qt::blue), "BMP"), QSize(0, 0)},
        {"Damaged", Png().substr(0, 30), QSize(0, 0)},
        {"PngHeaderOfAHugePicture",
         std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\x00\x00\x75\x30\x00\x00\x75\x30"
                     "\x08\x02\x00\x00\x00\x00\x00\x00\x00",
                     33),
         QSize(0, 0)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        qelv::PictureBudget budget;
        const QImage picture = qelv::DecodePicture(row.bytes, budget);
        EXPECT_EQ(picture.size(), row.decoded);
        EXPECT_EQ(budget.pixelsLeft,
                  qelv::PictureBudget::kMaxPixelsInAll -
                      static_cast<qint64>(row.decoded.width()) * row.decoded.height());
    }
}

TEST(TextPane, PicturesStopAtTheBudgetOfThePage) {
    const std::string picture = Encoded(Filled(QSize(2048, 2048), Qt::red), "PNG");
    std::string page = "<p>x";
    Pages pages;
    for (int i = 0; i < 6; ++i) {
        const std::string name = "p" + std::to_string(i) + ".png";
        page += "<img src=\"" + name + "\">";
        pages["http://127.0.0.1:8/templates/user/" + name] = picture;
    }
    pages[kPage] = page;
    PaneFixture fixture(std::move(pages));
    fixture.pane.Load(QString::fromLatin1(kPage));
    (void)QTest::qWaitFor([&] { return fixture.http->Asked().size() == std::size_t{7}; }, 30000);
    EXPECT_EQ(fixture.http->Asked().size(), std::size_t{7});
    int decoded = 0;
    for (int i = 0; i < 6; ++i) {
        const QUrl url(QStringLiteral("p%1.png").arg(i));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return i >= 4 || !fixture.pane.Picture(url).isNull(); }, 30000));
        if (!fixture.pane.Picture(url).isNull()) ++decoded;
    }
    EXPECT_EQ(decoded, 4);
}

// Pages made to freeze the layout are laid out at once, within bounds.
TEST(TextPane, HostilePagesLayOutBounded) {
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
        {"ManyLines", repeat("<br>", 200000)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PaneFixture fixture(Pages{{kPage, row.page}});
        fixture.pane.resize(503, 145);
        fixture.pane.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&fixture.pane, 30000));
        fixture.pane.Load(QString::fromLatin1(kPage));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return fixture.http->Asked().size() >= 1 &&
                       fixture.pane.document()->characterCount() > 1;
            },
            5000));
        const QSizeF size = fixture.pane.document()->size();
        EXPECT_GT(size.height(), 0.0);
        EXPECT_LE(size.height(), 4.0e6);
        EXPECT_LE(size.width(), 8192.0);
    }
}

TEST(TextPane, APageOverItsSizeShowsNothing) {
    // The fetch runs at once on this thread; its result is then one event away.
    PaneFixture fixture(
        Pages{{kPage, "<p>big</p>" + std::string(qelv::TextPane::kMaxPageBytes, ' ')}},
        [](std::function<void()> work) {
            work();
            return std::thread();
        });
    fixture.pane.Load(QString::fromLatin1(kPage));
    EXPECT_EQ(fixture.http->Asked().size(), std::size_t{1});
    QCoreApplication::processEvents();
    EXPECT_TRUE(fixture.pane.toPlainText().isEmpty());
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
        (void)QTest::qWaitFor([&] { return fixture.pane.toPlainText() == QStringLiteral("x"); },
                              30000);
        EXPECT_EQ(fixture.pane.toPlainText(), QStringLiteral("x"));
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
    (void)QTest::qWaitFor(
        [&] { return fixture.pane.toPlainText().trimmed() == QStringLiteral("text"); }, 5000);
    EXPECT_EQ(fixture.pane.toPlainText().trimmed(), QStringLiteral("text"));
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
    auto http = PageTable(Pages{{kPage, "<p>x</p>"}});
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
