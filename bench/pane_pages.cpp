// The announcement's worst pages, one page a run, so that each run's peak memory is its own.
// "pane" loads the page as the window's pane does: fetched on a worker, read, laid out and drawn
// by the renderer process (this program in its renderer role), the drawing shown. "bare" does what
// a plain rich-text view does with it on the window's thread (Qt's own parser, layout and picture
// loading). Prints the longest pass of the window's event loop while the page loads (a timer that
// ticks every 5 ms measures it), the time to the first drawing and to the last, the window
// process's peak resident memory over its start, and the renderer's peak; bench/pane_pages.py
// runs it and puts a time limit on each run.
//
// usage: qelv_pane_pages <pane|bare> <page>
#include <sys/resource.h>

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QTextBrowser>
#include <QTextDocument>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "app/client_start.h"
#include "app/create_services.h"
#include "fakes/fake_http_client.h"
#include "platform/backends.h"
#include "ui/command_line.h"
#include "ui/gbk.h"
#include "ui/panes/text_pane.h"

namespace {

const char kPage[] = "http://127.0.0.1:8/page.html";

std::string Repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

std::string Encoded(const QImage& image, const char* format, bool progressive = false) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setProgressiveScanWrite(progressive);
    writer.setQuality(100);
    writer.write(image);
    return bytes.toStdString();
}

QImage Noise(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    quint32 seed = 1;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) line[x] = seed = seed * 1664525u + 1013904223u;
    }
    return image;
}

using Pages = std::map<std::string, std::string>;

// The pages, each with what it names.
Pages MakePages(const std::string& name) {
    Pages pages;
    if (name.starts_with("nested-tables-")) {
        const int depth = std::stoi(name.substr(std::strlen("nested-tables-")));
        pages[kPage] = Repeat("<table><tr><td>x", depth) + "y";
    } else if (name == "nested-wide") {
        // Every cell of every level holds the next level's table.
        std::string level = "x";
        for (int depth = 0; depth < 5; ++depth)
            level = "<table><tr>" + Repeat("<td>" + level + "</td>", 6) + "</tr></table>";
        pages[kPage] = level;
    } else if (name.starts_with("grid-at-")) {
        const int depth = std::stoi(name.substr(std::strlen("grid-at-")));
        const std::string grid =
            "<table>" + Repeat("<tr>" + Repeat("<td>x</td>", 32), 32) + "</table>";
        pages[kPage] = Repeat("<table><tr><td>", depth - 1) + grid;
    } else if (name == "nested-grids") {
        // As many full tables as the elements allow, each at the deepest nesting.
        const std::string grid =
            "<table>" + Repeat("<tr>" + Repeat("<td>x</td>", 32), 32) + "</table>";
        pages[kPage] =
            Repeat(Repeat("<table><tr><td>", 2) + grid + Repeat("</td></tr></table>", 2), 8);
    } else if (name == "tall-pictures") {
        QImage tall(1, 30000, QImage::Format_RGB32);
        tall.fill(Qt::gray);
        for (int i = 0; i < 290; ++i) {
            const std::string file = "t" + std::to_string(i) + ".png";
            pages[kPage] += "<img src=\"" + file + "\"><br>";
            pages["http://127.0.0.1:8/" + file] = Encoded(tall, "PNG");
        }
    } else if (name == "large-svgs") {
        const std::string svg =
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"5700\" height=\"5700\">"
            "<rect width=\"5700\" height=\"5700\" fill=\"red\"/></svg>";
        for (int i = 0; i < 32; ++i) {
            const std::string file = "s" + std::to_string(i) + ".svg";
            pages[kPage] += "<img src=\"" + file + "\">";
            pages["http://127.0.0.1:8/" + file] = svg;
        }
    } else if (name == "unbreakable-run") {
        pages[kPage] =
            "<p style=\"font-size:48px\">" + Repeat("<ul><li>", 11) + std::string(65000, 'W');
    } else if (name == "late-pictures") {
        pages[kPage] = Repeat("<p>" + Repeat("公告 新的一周, 新的商品. ", 40) + "</p>", 40);
        const std::string small = Encoded(Noise(40, 30), "PNG");
        for (int i = 0; i < 32; ++i) {
            const std::string file = "p" + std::to_string(i) + ".png";
            pages[kPage] += "<img src=\"" + file + "\">";
            pages["http://127.0.0.1:8/" + file] = small;
        }
    } else if (name == "combining-marks") {
        std::string marks;
        for (int i = 0; i < 32000; ++i) marks += "\xcc\x81";  // U+0301
        pages[kPage] = "<meta charset=utf-8><p>a" + marks + "</p>";
    } else if (name == "progressive-jpegs") {
        // About 1 MB each, declaring 8000 x 8000.
        QImage flat(8000, 8000, QImage::Format_RGB32);
        flat.fill(Qt::gray);
        QPainter(&flat).drawImage(0, 0, Noise(700, 500));
        const std::string jpeg = Encoded(flat, "JPEG", true);
        for (int i = 0; i < 4; ++i) {
            const std::string file = "j" + std::to_string(i) + ".jpg";
            pages[kPage] += "<img src=\"" + file + "\" width=100 height=100>";
            pages["http://127.0.0.1:8/" + file] = jpeg;
        }
    } else if (name == "lzw-gif") {
        // 16 x 16, with 4 MB of LZW data.
        std::string gif(
            "GIF89a\x10\x00\x10\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00"
            ",\x00\x00\x00\x00\x10\x00\x10\x00\x00\x02",
            30);
        for (int i = 0; i < 16384; ++i) gif += '\xff' + std::string(255, '\x55');
        gif += std::string("\x00;", 2);
        pages[kPage] = "<p>x<img src=\"a.gif\"></p>";
        pages["http://127.0.0.1:8/a.gif"] = gif;
    } else if (name == "plain") {
        pages[kPage] = "<meta charset=utf-8>" +
                       Repeat("<p><b>公告</b> 新的一周, <font color=red>新的</font> 商品.</p>", 40);
    }
    return pages;
}

// A rich-text view that answers every resource from the pages it was given, as the pane did.
class BareView : public QTextBrowser {
public:
    explicit BareView(const Pages& pages) : m_pages(pages) {}
    QVariant loadResource(int, const QUrl& name) override {
        const auto page =
            m_pages.find(QUrl(QString::fromLatin1(kPage)).resolved(name).toString().toStdString());
        if (page == m_pages.end()) return QVariant(QByteArray());
        QImage picture;
        picture.loadFromData(QByteArray::fromStdString(page->second));
        return picture;
    }

private:
    const Pages& m_pages;
};

long PeakKib(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_maxrss;
}

// The window process's peak resident memory since the last ResetPeak, in KiB.
long WindowPeakKib() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// Forgets the peak so far: making the pages may take more than showing them.
void ResetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], qelv::kRendererOption) == 0)
        return qelv::RunAnnouncementRenderer({argv[0]});
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <pane|bare> <page>\n", argv[0]);
        return 2;
    }
    const std::string mode = argv[1];
    const Pages pages = MakePages(argv[2]);
    if (pages.empty()) {
        std::fprintf(stderr, "no page %s\n", argv[2]);
        return 2;
    }
    QApplication app(argc, argv);
    qelv::UseTextCodec(qelv::CreateTextCodec());
    QElapsedTimer timer;
    // The longest time between two ticks: how long the window could not answer.
    qint64 longest = 0;
    QElapsedTimer sinceTick;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, &app, [&] {
        longest = std::max(longest, sinceTick.nsecsElapsed());
        sinceTick.restart();
    });
    double firstSeconds = 0;
    long before = 0;
    // Shows the pane or view, then starts the clocks and forgets the peak so far.
    const auto begin = [&](QWidget& shown) {
        shown.resize(503, 145);
        shown.show();
        QCoreApplication::processEvents();
        ResetPeak();
        before = WindowPeakKib();
        timer.start();
        sinceTick.start();
        ticks.start(5);
    };
    if (mode == "bare") {
        BareView view(pages);
        begin(view);
        QTimer::singleShot(0, &view,
                           [&] { view.setHtml(QString::fromStdString(pages.at(kPage))); });
        while (timer.elapsed() < 2000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        firstSeconds = timer.nsecsElapsed() / 1e9;
        std::printf("bare %s: longest pass %.0f ms, all %.3f s, window grew %ld MiB\n", argv[2],
                    longest / 1e6, firstSeconds, (WindowPeakKib() - before) / 1024);
        return 0;
    }
    auto http = std::make_shared<qelv::test::FakeHttpClient>();
    http->pages = pages;
    http->applyRules = true;
    qelv::TextPane pane(nullptr, {.http = http,
                                  .threads = qelv::StartThread,
                                  .openLink = {},
                                  .renderer = qelv::ProgramPaneRenderer()});
    begin(pane);
    pane.Load(QString::fromLatin1(kPage));
    // Until nothing has changed for 3 s after the first drawing (every picture asked for has come
    // and been drawn), or the renderer's deadlines have passed without one.
    bool first = false;
    qint64 lastChange = 0;
    qint64 lastKey = 0;
    std::size_t lastAsked = 0;
    while (timer.elapsed() < 25000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!first && !pane.Shown().picture.isNull()) {
            first = true;
            firstSeconds = timer.nsecsElapsed() / 1e9;
        }
        const qint64 key = pane.Shown().picture.cacheKey();
        if (key != lastKey) {
            lastKey = key;
            lastChange = timer.elapsed();
        }
        if (http->Asked().size() != lastAsked) {
            lastAsked = http->Asked().size();
            lastChange = std::max(lastChange, timer.elapsed());
        }
        if (first && timer.elapsed() - lastChange > 3000) break;
        if (!first && timer.elapsed() > 12000) break;
    }
    const double allSeconds = lastChange / 1e3;
    // The pane as the user sees it, to compare with another build's.
    if (const QByteArray shot = qgetenv("QELV_PANE_SHOT"); !shot.isEmpty())
        pane.grab().save(QString::fromLocal8Bit(shot));
    std::printf(
        "pane %s: longest pass %.0f ms, first drawing %.3f s, last %.3f s, window grew "
        "%ld MiB, renderer peak %ld MiB\n",
        argv[2], longest / 1e6, firstSeconds, allSeconds, (PeakKib(RUSAGE_SELF) - before) / 1024,
        PeakKib(RUSAGE_CHILDREN) / 1024);
    return 0;
}
