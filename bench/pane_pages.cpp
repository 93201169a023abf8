// The rich-text pane against the worst pages known, one page a run, so that each run's peak
// memory is its own. "pane" loads the page as the window's pane does; "bare" does what a plain
// rich-text view does with it (Qt's own parser, layout and picture loading, as the pane did
// before it bounded them). Prints the time from the load to the laid-out page, to the end of its
// pictures (the pane's: with 200 ms of settling for the last), and the peak resident memory;
// bench/pane_pages.py runs it and puts a time limit on each run.
//
// usage: qelv_pane_pages <pane|bare> <page>
#include <sys/resource.h>

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTextBrowser>
#include <QTextDocument>
#include <QThread>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "platform/text_codec.h"
#include "ui/gbk.h"
#include "ui/panes/text_pane.h"

namespace {

const char kPage[] = "http://127.0.0.1:8/page.html";

std::string Repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

std::string Encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes.toStdString();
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
    } else if (name == "plain") {
        pages[kPage] = Repeat("<p><b>公告</b> 新的一周, <font color=red>新的</font> 商品.</p>", 40);
    }
    return pages;
}

class PageTable : public qelv::HttpClient {
public:
    explicit PageTable(Pages pages) : m_pages(std::move(pages)) {}
    qelv::PageResult Fetch(std::string_view url, const qelv::BodyRule& rule) override {
        const std::lock_guard lock(m_mutex);
        ++m_asked;
        const auto page = m_pages.find(std::string(url));
        if (page == m_pages.end()) return {};
        qelv::PageResult result{.status = qelv::PageResult::Status::Ok, .body = page->second};
        if (result.body.size() >= rule.maxBytes) {
            result.body.resize(rule.maxBytes);
            result.cut = true;
        }
        return result;
    }
    std::size_t Asked() {
        const std::lock_guard lock(m_mutex);
        return m_asked;
    }

private:
    std::mutex m_mutex;
    Pages m_pages;
    std::size_t m_asked = 0;
};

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

long PeakKib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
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
    const long before = PeakKib();
    double height = 0;
    double pageSeconds = 0;
    if (mode == "bare") {
        BareView view(pages);
        view.resize(503, 145);
        view.show();
        QCoreApplication::processEvents();
        timer.start();
        view.setHtml(QString::fromStdString(pages.at(kPage)));
        height = view.document()->size().height();
        pageSeconds = timer.nsecsElapsed() / 1e9;
    } else {
        auto http = std::make_shared<PageTable>(pages);
        qelv::TextPane pane(nullptr, {.http = http, .threads = qelv::StartThread, .openLink = {}});
        pane.resize(503, 145);
        pane.show();
        QCoreApplication::processEvents();
        timer.start();
        pane.Load(QString::fromLatin1(kPage));
        while (pane.document()->characterCount() <= 1) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::usleep(200);
        }
        height = pane.document()->size().height();
        pageSeconds = timer.nsecsElapsed() / 1e9;
        // Then until every picture has been asked for, and a while for the last to be decoded and
        // laid out.
        const std::size_t named =
            std::min<std::size_t>(pages.size(), 1 + qelv::TextPane::kMaxPictures);
        if (named > 1) {
            while (http->Asked() < named) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
                QThread::usleep(200);
            }
            QThread::msleep(200);
            QCoreApplication::processEvents();
            height = pane.document()->size().height();
        }
    }
    std::printf(
        "%s %s: page laid out %.3f s, all %.3f s, peak %ld MiB (start %ld MiB), height %.0f px\n",
        argv[1], argv[2], pageSeconds, timer.nsecsElapsed() / 1e9, PeakKib() / 1024, before / 1024,
        height);
    return 0;
}
