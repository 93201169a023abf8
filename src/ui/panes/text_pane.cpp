#include "ui/panes/text_pane.h"

#include <QAbstractTextDocumentLayout>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <system_error>

#include "core/announcement_html.h"
#include "ui/gbk.h"
#include "ui/panes/pane_pictures.h"

namespace qelv {

namespace {

bool IsWebUrl(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

std::string UrlBytes(const QUrl& url) {
    const QByteArray bytes = url.toEncoded();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// The service's pages name their character set; one that Qt does not know is taken for GBK,
// which is what the service speaks.
QString PageText(const std::string& body) {
    const QByteArrayView bytes(body.data(), static_cast<qsizetype>(body.size()));
    if (const auto encoding = QStringConverter::encodingForHtml(bytes)) {
        QStringDecoder decoder(*encoding);
        return decoder.decode(bytes);
    }
    return FromGbk(body);
}

}  // namespace

// What a worker thread shares with the pane: the client, used by one fetch at a time, the
// generation the pane is at (a worker of an older one stops), and the receiver of the results,
// cleared when the pane goes so that no late result reaches it.
struct TextPane::Shared {
    std::mutex clientMutex;
    std::shared_ptr<HttpClient> http;
    std::atomic<int> generation{0};
    std::mutex receiverMutex;
    QObject* receiver = nullptr;

    PageResult Fetch(const std::string& url, std::size_t maxBytes) {
        const std::lock_guard lock(clientMutex);
        return http->Fetch(url, BodyRule{.maxBytes = maxBytes, .cutAtNul = false});
    }

    // Runs `done` on the pane's thread if the pane is still there and still at `at` then.
    void Deliver(int at, std::function<void()> done) {
        const std::lock_guard lock(receiverMutex);
        if (!receiver || generation != at) return;
        QMetaObject::invokeMethod(
            receiver,
            [this, at, done = std::move(done)] {
                if (generation == at) done();
            },
            Qt::QueuedConnection);
    }
};

TextPane::TextPane(QWidget* parent, Ports ports)
    : QTextBrowser(parent),
      m_ports(std::move(ports)),
      m_shared(std::make_shared<Shared>()),
      m_pictureObjects(new PictureObjects(AnnouncementLimits::kMaxPictureSide, this)) {
    m_shared->http = m_ports.http;
    m_shared->receiver = this;
    setObjectName(QStringLiteral("WebBrowser1"));
    setFocusPolicy(Qt::ClickFocus);
    setFrameShape(QFrame::NoFrame);
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setUndoRedoEnabled(false);
    // Before anything is laid out: the layout's own handler would read pictures by their names.
    document()->documentLayout()->registerHandler(QTextFormat::ImageObject, m_pictureObjects);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
        const QUrl target = m_page.resolved(link);
        if (IsWebUrl(target) && m_ports.openLink) m_ports.openLink(target);
    });
}

TextPane::~TextPane() {
    {
        const std::lock_guard lock(m_shared->receiverMutex);
        m_shared->receiver = nullptr;
    }
    // A closing window must not wait for the port's time-outs.
    if (m_worker.joinable()) m_worker.detach();
}

void TextPane::Load(const QString& url) {
    const int generation = ++m_generation;
    m_shared->generation = generation;
    m_page = QUrl(url);
    m_pictureObjects->SetBase(m_page);
    m_pictureObjects->Clear();
    clear();
    if (!IsWebUrl(m_page)) return;
    Run(
        [this, shared = m_shared, address = UrlBytes(m_page), generation] {
            PageResult page = shared->Fetch(address, kMaxPageBytes);
            shared->Deliver(generation, [this, page = std::move(page)] { ShowPage(page); });
        },
        Before::AtWork);
}

void TextPane::Run(std::function<void()> work, Before before) {
    if (m_worker.joinable()) {
        // A worker that has handed over its last result is only leaving, and is joined: under
        // Wine under load, a thread made while another ended on its own was seen never to run.
        // One at work is never waited for: a new page must not wait for the port's time-outs.
        if (before == Before::Leaving) {
            m_worker.join();
        } else {
            m_worker.detach();
        }
    }
    try {
        m_worker = m_ports.threads(std::move(work));
    } catch (const std::system_error&) {
        // No thread: the pane stays as it is, as for a page that cannot be had.
    }
}

void TextPane::ShowPage(const PageResult& page) {
    if (page.status != PageResult::Status::Ok || page.cut) {
        clear();
        return;
    }
    const QByteArray text = PageText(page.body).toUtf8();
    const AnnouncementHtml html =
        SanitizeAnnouncementHtml(std::string_view(text.constData(), text.size()));
    setHtml(QString::fromUtf8(html.html.data(), static_cast<qsizetype>(html.html.size())));
    FetchPictures(page.body.size());
}

void TextPane::FetchPictures(std::size_t pageBytes) {
    std::vector<QUrl> urls = PictureUrls();
    if (urls.empty()) return;
    std::vector<std::string> addresses;
    for (const QUrl& url : urls) addresses.push_back(UrlBytes(url));
    const int generation = m_generation;
    Run(
        [this, shared = m_shared, urls = std::move(urls), addresses = std::move(addresses),
         generation, bytesLeft = kMaxBytesInAll - std::min(pageBytes, kMaxBytesInAll)]() mutable {
            PictureBudget budget;
            for (std::size_t i = 0; i < addresses.size() && bytesLeft > 0; ++i) {
                if (shared->generation != generation) return;
                const PageResult result =
                    shared->Fetch(addresses[i], std::min(kMaxPictureBytes, bytesLeft));
                if (result.status != PageResult::Status::Ok || result.cut) continue;
                bytesLeft -= result.body.size();
                const QImage picture = DecodePicture(result.body, budget);
                if (picture.isNull()) continue;
                shared->Deliver(generation,
                                [this, url = urls[i], picture] { ShowPicture(url, picture); });
            }
        },
        // Only a delivered page gets here: its worker has nothing left to do.
        Before::Leaving);
}

void TextPane::ShowPicture(const QUrl& url, const QImage& picture) {
    m_pictureObjects->Add(url, picture);
    // Lay the text out again with the picture's size; the view repaints what moved.
    document()->markContentsDirty(0, document()->characterCount());
}

QImage TextPane::Picture(const QUrl& url) const {
    return m_pictureObjects->Picture(m_page.resolved(url));
}

std::vector<QUrl> TextPane::PictureUrls() const {
    std::vector<QUrl> urls;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat()) continue;
            const QUrl url = m_pictureObjects->Resolved(format.toImageFormat().name());
            if (!IsWebUrl(url) || std::find(urls.begin(), urls.end(), url) != urls.end()) continue;
            urls.push_back(url);
            if (static_cast<int>(urls.size()) == kMaxPictures) return urls;
        }
    }
    return urls;
}

QVariant TextPane::loadResource(int, const QUrl&) {
    // Nothing is read by name: pictures are drawn by PictureObjects, and the page holds no style
    // sheet or background picture. An empty value, never none: for none the document would read
    // a file of that name itself.
    return QVariant(QByteArray());
}

}  // namespace qelv
