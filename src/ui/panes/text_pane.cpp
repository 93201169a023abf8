#include "ui/panes/text_pane.h"

#include <QCoreApplication>
#include <QImage>
#include <QPointer>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <algorithm>
#include <mutex>
#include <string>
#include <system_error>

#include "ui/gbk.h"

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

// What a worker thread shares with the pane: the client, used by one fetch at a time, and the
// receiver of the results, cleared when the pane goes so that no late result reaches it.
struct TextPane::Shared {
    std::mutex clientMutex;
    std::shared_ptr<HttpClient> http;
    std::mutex receiverMutex;
    QObject* receiver = nullptr;
};

TextPane::TextPane(QWidget* parent, Ports ports)
    : QTextBrowser(parent), m_ports(std::move(ports)), m_shared(std::make_shared<Shared>()) {
    m_shared->http = m_ports.http;
    m_shared->receiver = this;
    setObjectName(QStringLiteral("WebBrowser1"));
    setFocusPolicy(Qt::ClickFocus);
    setFrameShape(QFrame::NoFrame);
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setUndoRedoEnabled(false);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
        const QUrl target = m_page.resolved(link);
        if (IsWebUrl(target) && m_ports.openLink) m_ports.openLink(target);
    });
}

TextPane::~TextPane() {
    const std::lock_guard lock(m_shared->receiverMutex);
    m_shared->receiver = nullptr;
}

void TextPane::Load(const QString& url) {
    ++m_generation;
    m_page = QUrl(url);
    m_pictures.clear();
    clear();
    if (!IsWebUrl(m_page)) return;
    const int generation = m_generation;
    Fetch({m_page}, [this, generation](std::vector<PageResult> results) {
        if (generation == m_generation) ShowPage(m_page, results.front());
    });
}

void TextPane::Fetch(std::vector<QUrl> urls, std::function<void(std::vector<PageResult>)> done) {
    std::vector<std::string> addresses;
    for (const QUrl& url : urls) addresses.push_back(UrlBytes(url));
    auto work = [shared = m_shared, addresses = std::move(addresses), done = std::move(done)] {
        std::vector<PageResult> results;
        {
            const std::lock_guard lock(shared->clientMutex);
            for (const std::string& address : addresses)
                results.push_back(shared->http->Get(address));
        }
        const std::lock_guard lock(shared->receiverMutex);
        if (!shared->receiver) return;
        QMetaObject::invokeMethod(
            shared->receiver, [done, results = std::move(results)] { done(results); },
            Qt::QueuedConnection);
    };
    try {
        std::thread thread = m_ports.threads(std::move(work));
        // Never joined: a closing window must not wait for the port's time-outs.
        if (thread.joinable()) thread.detach();
    } catch (const std::system_error&) {
        // No thread: the pane stays empty, as for a page that cannot be had.
    }
}

void TextPane::ShowPage(const QUrl& url, const PageResult& page) {
    if (page.status != PageResult::Status::Ok) {
        clear();
        return;
    }
    setHtml(PageText(page.body));
    std::vector<QUrl> pictures = PictureUrls();
    if (pictures.empty()) return;
    const int generation = m_generation;
    Fetch(pictures, [this, generation, pictures, url](std::vector<PageResult> results) {
        if (generation == m_generation && url == m_page) ShowPictures(pictures, results);
    });
}

void TextPane::ShowPictures(const std::vector<QUrl>& urls, const std::vector<PageResult>& results) {
    for (std::size_t i = 0; i < urls.size() && i < results.size(); ++i) {
        if (results[i].status != PageResult::Status::Ok) continue;
        const QByteArray bytes(results[i].body.data(),
                               static_cast<qsizetype>(results[i].body.size()));
        QImage picture;
        if (!picture.loadFromData(bytes)) continue;
        m_pictures.insert(urls[i], picture);
    }
    // Lay the text out again with the pictures' sizes.
    document()->markContentsDirty(0, document()->characterCount());
}

std::vector<QUrl> TextPane::PictureUrls() const {
    std::vector<QUrl> urls;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat()) continue;
            const QUrl url = m_page.resolved(QUrl(format.toImageFormat().name()));
            if (!IsWebUrl(url) || std::find(urls.begin(), urls.end(), url) != urls.end()) continue;
            urls.push_back(url);
            if (static_cast<int>(urls.size()) == kMaxPictures) return urls;
        }
    }
    return urls;
}

QVariant TextPane::loadResource(int type, const QUrl& name) {
    // Only what came through the port. An empty answer would make the document read a local file
    // of that name itself, so the answer for anything else is an empty value, never none.
    if (type == QTextDocument::ImageResource) {
        const auto picture = m_pictures.constFind(m_page.resolved(name));
        if (picture != m_pictures.constEnd()) return *picture;
    }
    return QVariant(QByteArray());
}

}  // namespace qelv
