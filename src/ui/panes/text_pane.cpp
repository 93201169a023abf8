/*
 * Loads a page on a worker thread, has a renderer process draw it, and shows the resulting image
 * with scrolling and clickable links. Load gathers the widget's measures and colours on the
 * window's thread; the worker fetches, talks to the renderer and hands each checked drawing back
 * to Show, first without pictures and then with them. Worker and pane meet in Shared, which the
 * work keeps alive after the pane is gone. To abandon a load, the work is dropped first and its
 * renderer stopped second.
 */
#include "ui/panes/text_pane.h"

#include <QFontInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>
#include <system_error>

namespace qelv {

namespace {

using Clock = std::chrono::steady_clock;

std::string UrlBytes(const QUrl& url) {
    const QByteArray bytes = url.toEncoded();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::uint32_t Argb(const QColor& colour) { return colour.rgba(); }

// The renderer's answer to what was just sent, checked.
std::optional<RenderDrawing> Answer(ChildProcess& child, ChildProcess::Deadline deadline) {
    // The header is checked before its body length is used, and one deadline covers both reads.
    std::string header;
    if (!child.Read(kRenderHeaderBytes, header, deadline)) return std::nullopt;
    const std::optional<RenderHeader> head = ReadRenderHeader(header, RenderMessage::Drawing);
    std::string body;
    if (!head || !child.Read(head->bodyBytes, body, deadline)) return std::nullopt;
    return ReadRenderDrawing(std::move(body));
}

// The drawing as the window shows it; its pixels are not copied.
TextPane::Drawing ToShown(RenderDrawing drawing) {
    TextPane::Drawing shown;
    // The image only points at these pixels, so they move to the heap and are deleted by the
    // image's cleanup function when its last user lets go. Rows are packed at four bytes a pixel:
    // a width of 800 makes a stride of 3200.
    auto* pixels = new std::string(std::move(drawing.pixels));
    shown.picture = QImage(
        reinterpret_cast<const uchar*>(pixels->data()), drawing.width, drawing.height,
        static_cast<qsizetype>(drawing.width) * 4, QImage::Format_ARGB32_Premultiplied,
        [](void* held) { delete static_cast<std::string*>(held); }, pixels);
    // The scale is in percent: at 150 a drawing 1200 pixels wide takes 800 units on screen. Link
    // areas are compared with mouse positions, so they count in those units.
    shown.picture.setDevicePixelRatio(drawing.scale / 100.0);
    for (const RenderLink& link : drawing.links) {
        shown.links.push_back(
            {.area = QRect(link.x, link.y, link.width, link.height),
             .address = QUrl::fromEncoded(QByteArray::fromStdString(link.address))});
    }
    shown.text =
        QString::fromUtf8(drawing.text.data(), static_cast<qsizetype>(drawing.text.size()));
    return shown;
}

}  // namespace

// What the loading work shares with the pane: the client, used by one fetch at a time, and the
// renderer at work, which the pane ends when it moves on or goes.
struct TextPane::Shared {
    // Held for a whole fetch: a newer load waits here while an older one is still in the client.
    std::mutex clientMutex;
    std::shared_ptr<HttpClient> http;
    std::mutex childMutex;
    ChildProcess* renderer = nullptr;

    PageResult Fetch(const std::string& url, std::size_t maxBytes) {
        const std::lock_guard lock(clientMutex);
        return http->Fetch(url, BodyRule{.maxBytes = maxBytes, .cutAtNul = false});
    }

    // The renderer of `work`, ended at once if the pane has moved on already.
    void Adopt(const BackgroundTask::Work& work, ChildProcess* started) {
        const std::lock_guard lock(childMutex);
        renderer = started;
        // Checked under the lock that StopChild takes after the drop. Either StopChild comes later
        // and finds the pointer, or it came earlier and the drop is already seen here; a renderer
        // cannot slip between the two.
        if (work.Dropped()) renderer->Stop();
    }

    void Release() {
        const std::lock_guard lock(childMutex);
        renderer = nullptr;
    }

    void StopChild() {
        const std::lock_guard lock(childMutex);
        if (renderer) renderer->Stop();
    }

    // Fetches the page, has it drawn, shows the drawing; then its pictures, the same way.
    void LoadPage(const BackgroundTask::Work& work, TextPane* pane, const std::string& address,
                  RenderPage page, const PaneRenderer& how) {
        PageResult result = Fetch(address, RenderBounds::kMaxPageBytes);
        if (result.status != PageResult::Status::Ok || result.cut || work.Dropped()) return;
        page.body = std::move(result.body);
        // Noted now because the page is emptied once sent, and its size still counts against the
        // bytes for its pictures.
        const std::size_t pageBytes = page.body.size();
        if (!how.processes) return;
        const std::unique_ptr<ChildProcess> child =
            how.processes->Start(how.program, how.arguments, how.limits);
        if (!child) return;
        Adopt(work, child.get());
        std::optional<RenderDrawing> drawing = [&]() -> std::optional<RenderDrawing> {
            // The clock starts after the fetch, so a slow server does not use up the renderer's
            // time.
            const auto deadline = Clock::now() + how.deadline;
            if (!child->Write(WriteRenderMessage(page), deadline)) return std::nullopt;
            page = {};
            return Answer(*child, deadline);
        }();
        if (drawing) {
            // Taken out before the drawing itself is moved away on the next line.
            const std::vector<std::string> addresses = std::move(drawing->pictures);
            Deliver(work, pane, ToShown(std::move(*drawing)));
            if (!addresses.empty()) DrawPictures(work, pane, *child, addresses, pageBytes, how);
        }
        // The renderer stays adopted during this wait, so the pane can still stop it; it is
        // released before the process object goes out of scope.
        child->Finish(Clock::now() + std::chrono::seconds(1));
        Release();
    }

    // The pane lives while its work is kept, and a hand-back runs only then.
    static void Deliver(const BackgroundTask::Work& work, TextPane* pane, Drawing drawing) {
        work.HandBack(
            [pane, drawing = std::move(drawing)]() mutable { pane->Show(std::move(drawing)); });
    }

    void DrawPictures(const BackgroundTask::Work& work, TextPane* pane, ChildProcess& drawer,
                      const std::vector<std::string>& addresses, std::size_t pageBytes,
                      const PaneRenderer& how) {
        // The inner minimum keeps the unsigned subtraction from wrapping: a page at or over the
        // total leaves 0, and no picture is fetched.
        std::size_t bytesLeft =
            RenderBounds::kMaxBytesInAll - std::min(pageBytes, RenderBounds::kMaxBytesInAll);
        std::vector<std::uint32_t> indexes;
        std::vector<std::string> pictures;
        for (std::size_t i = 0; i < addresses.size() && bytesLeft > 0; ++i) {
            if (work.Dropped()) return;
            PageResult result =
                Fetch(addresses[i], std::min(RenderBounds::kMaxPictureBytes, bytesLeft));
            // A picture that failed or was cut is passed over without being charged, and the rest
            // go on.
            if (result.status != PageResult::Status::Ok || result.cut) continue;
            bytesLeft -= result.body.size();
            // The position in the renderer's own list goes with each picture, since failures leave
            // gaps: if the second of three fails, 0 and 2 are sent.
            indexes.push_back(static_cast<std::uint32_t>(i));
            pictures.push_back(std::move(result.body));
        }
        if (pictures.empty() || work.Dropped()) return;
        std::vector<std::size_t> sizes;
        for (const std::string& picture : pictures) sizes.push_back(picture.size());
        // A fresh deadline, as the fetches above may have outlasted the first one.
        const auto deadline = Clock::now() + how.deadline;
        if (!drawer.Write(WriteRenderPicturesStart(sizes), deadline)) return;
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            if (!drawer.Write(WriteRenderPictureHead(indexes[i], pictures[i].size()), deadline) ||
                !drawer.Write(pictures[i], deadline))
                return;
            // Frees each picture as soon as it is sent, so they are not all held while the
            // renderer works.
            pictures[i] = {};
        }
        // Without a valid answer the drawing already shown stays.
        if (std::optional<RenderDrawing> drawing = Answer(drawer, deadline))
            Deliver(work, pane, ToShown(std::move(*drawing)));
    }
};

TextPane::TextPane(QWidget* parent, Ports ports)
    : QAbstractScrollArea(parent), m_ports(std::move(ports)), m_shared(std::make_shared<Shared>()) {
    m_shared->http = m_ports.http;
    setObjectName(QStringLiteral("WebBrowser1"));
    setFocusPolicy(Qt::ClickFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Moves must arrive with no button held, or the cursor could not change over a link.
    viewport()->setMouseTracking(true);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
}

TextPane::~TextPane() {
    // A closing window does not wait for the port's time-outs, nor for the renderer.
    m_loading.Drop();
    m_shared->StopChild();
}

RenderPage TextPane::Page(const QUrl& url) const {
    RenderPage page;
    // Load calls this on the window's thread, since it reads widget state; the worker gets only
    // the finished copy.
    page.width = std::clamp(viewport()->width(), 1, RenderBounds::kMaxDrawingWidth);
    // The width that remains beside a vertical scroll bar: 600 with a bar of 16 gives 584.
    page.narrowWidth =
        std::clamp(page.width - verticalScrollBar()->sizeHint().width(), 1, page.width);
    page.height = std::max(1, viewport()->height());
    // A ratio of 1.25 is sent as 125, and ToShown divides by 100 again.
    page.scale = std::clamp(static_cast<int>(std::lround(devicePixelRatioF() * 100)),
                            RenderBounds::kMinScale, RenderBounds::kMaxScale);
    // In pixels: the renderer's screen may count points otherwise.
    QFont shownFont = font();
    // A font set in points reports a pixel size of -1, so the size really in use is asked for.
    if (shownFont.pixelSize() <= 0) shownFont.setPixelSize(QFontInfo(shownFont).pixelSize());
    page.font = shownFont.toString().toStdString();
    page.text = Argb(palette().color(QPalette::Text));
    page.background = Argb(palette().color(QPalette::Base));
    page.link = Argb(palette().color(QPalette::Link));
    page.address = UrlBytes(url);
    return page;
}

void TextPane::Load(const QString& url) {
    // Dropped first: the older page's work then ends a renderer that it starts from now on.
    m_loading.Drop();
    m_shared->StopChild();
    m_page = QUrl(url);
    // Clears the old page at once and sets the scroll ranges to zero, so that bars shown as needed
    // are gone before Page measures the viewport.
    Show({});
    const std::string address = UrlBytes(m_page);
    if (!IsRenderableAddress(address)) return;
    try {
        // The work holds Shared by shared pointer and everything else by copy; the bare pane
        // pointer is used only in a hand-back.
        m_loading.Start(this, m_ports.threads,
                        [shared = m_shared, pane = this, address, page = Page(m_page),
                         renderer = m_ports.renderer](const BackgroundTask::Work& work) mutable {
                            shared->LoadPage(work, pane, address, std::move(page), renderer);
                        });
    } catch (const std::system_error&) {
        // No thread: the pane stays empty, as for a page that cannot be had.
    }
}

void TextPane::Show(Drawing drawing) {
    m_drawing = std::move(drawing);
    // A press belongs to the drawing it was made on: if the pictures arrive between press and
    // release, no link opens.
    m_pressed = QUrl();
    setAccessibleDescription(m_drawing.text);
    UpdateScrollBars();
    viewport()->update();
}

void TextPane::UpdateScrollBars() {
    // Measured in screen units, not image pixels. A drawing 1000 high in a viewport of 400 scrolls
    // from 0 to 600; an empty one gives a range of 0.
    const QSize size = m_drawing.picture.deviceIndependentSize().toSize();
    horizontalScrollBar()->setRange(0, std::max(0, size.width() - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    verticalScrollBar()->setRange(0, std::max(0, size.height() - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(16);
    horizontalScrollBar()->setSingleStep(16);
}

void TextPane::scrollContentsBy(int, int) { viewport()->update(); }

// The page is not drawn anew for the new size; only the ranges follow, and the drawing keeps its
// width until the next Load.
void TextPane::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void TextPane::paintEvent(QPaintEvent*) {
    if (m_drawing.picture.isNull()) return;
    QPainter painter(viewport());
    // Scrolled down by 120, the drawing starts at y = -120.
    painter.drawImage(QPoint(-horizontalScrollBar()->value(), -verticalScrollBar()->value()),
                      m_drawing.picture);
}

// Where areas overlap the first in the list wins. The pointer leads into m_drawing and holds only
// until the next Show.
const TextPane::Drawing::Link* TextPane::LinkAt(QPoint point) const {
    const QPoint at = point + QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
    for (const Drawing::Link& link : m_drawing.links)
        if (link.area.contains(at)) return &link;
    return nullptr;
}

void TextPane::mouseMoveEvent(QMouseEvent* event) {
    if (LinkAt(event->position().toPoint()))
        viewport()->setCursor(Qt::PointingHandCursor);
    else
        viewport()->unsetCursor();
}

void TextPane::mousePressEvent(QMouseEvent* event) {
    const Drawing::Link* link = LinkAt(event->position().toPoint());
    // Keeps a copy of the address, not the pointer, as the links may be replaced before the
    // release. A press of another button, or beside a link, clears it.
    m_pressed = event->button() == Qt::LeftButton && link ? link->address : QUrl();
}

void TextPane::mouseReleaseEvent(QMouseEvent* event) {
    const Drawing::Link* link = LinkAt(event->position().toPoint());
    // Emptied whatever follows, so one press gives at most one click.
    const QUrl pressed = std::exchange(m_pressed, QUrl());
    // A click: pressed and released on the same link.
    if (event->button() != Qt::LeftButton || !link || link->address != pressed) return;
    if (IsRenderableAddress(UrlBytes(pressed)) && m_ports.openLink) m_ports.openLink(pressed);
}

}  // namespace qelv
