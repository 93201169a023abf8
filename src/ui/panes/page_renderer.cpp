/*
 * Turns an announcement page's bytes into one image with its plain text, link areas and picture
 * addresses, in an exchange over a read and a write function. RunPageRenderer reads a page
 * message, has Draw decode, sanitize and lay it out, and writes the drawing back. A second,
 * optional message brings the bytes of pictures, which AddPictures matches by index to the
 * addresses Draw reported before the page is painted again. Both end in Drawn, which works from
 * the document, page values and picture list that Draw left behind, so Draw must come first.
 */
#include "ui/panes/page_renderer.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextFragment>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "core/announcement_html.h"
#include "ui/gbk.h"

namespace qelv {

namespace {

// Nothing is read by name: pictures are drawn by PictureObjects, and the page holds no style sheet
// or background picture. An empty value, never none: for none the document would read a file of
// that name itself.
class PageDocument final : public QTextDocument {
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int, const QUrl&) override { return QVariant(QByteArray()); }
};

QColor Colour(std::uint32_t argb) { return QColor::fromRgba(argb); }

std::string Address(const QUrl& url) {
    const QByteArray bytes = url.toEncoded();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// The text cut to the bound, never inside a character.
std::string BoundedUtf8(const QString& text) {
    QByteArray bytes = text.toUtf8();
    if (static_cast<std::size_t>(bytes.size()) <= RenderBounds::kMaxTextBytes)
        return bytes.toStdString();
    // bytes[end] is the first byte to be dropped. While it is a continuation byte, the cut would
    // fall inside a character, so the cut moves back to the lead byte. With a three-byte character
    // whose lead is at kMaxTextBytes - 1, end goes back by one and the whole character is left
    // out.
    qsizetype end = static_cast<qsizetype>(RenderBounds::kMaxTextBytes);
    while (end > 0 && (static_cast<unsigned char>(bytes[end]) & 0xc0) == 0x80) --end;
    return std::string(bytes.constData(), static_cast<std::size_t>(end));
}

}  // namespace

QString PageText(const std::string& body) {
    const QByteArrayView bytes(body.data(), static_cast<qsizetype>(body.size()));
    const std::string charset = DeclaredCharset(body);
    const bool gbk = charset.empty() || charset == "gbk" || charset == "gb2312" ||
                     charset == "gb18030" || charset == "x-gbk" || charset == "cp936" ||
                     charset == "windows-936";
    if (!gbk) {
        QStringDecoder decoder(charset.c_str());
        if (decoder.isValid()) {
            QString text = decoder.decode(bytes);
            // A body that breaks the rules of its own declared charset is not shown with
            // replacement characters: it falls through and is read as GBK too.
            if (!decoder.hasError()) return text;
        }
    }
    // What the service speaks, and what a character set no decoder here knows is taken for.
    return FromGbk(body);
}

// The second initialiser uses m_document, so m_document has to be declared before
// m_pictureObjects.
PageRenderer::PageRenderer()
    : m_document(std::make_unique<PageDocument>()),
      m_pictureObjects(new PictureObjects(AnnouncementLimits::kMaxPictureSide, m_document.get())) {
    m_document->setUndoRedoEnabled(false);
    // Before anything is laid out: the layout's own handler would read pictures by their names.
    m_document->documentLayout()->registerHandler(QTextFormat::ImageObject, m_pictureObjects);
}

// Needs a QGuiApplication, whose palette it borrows. The drawing it returns is made before any
// picture bytes have come.
RenderDrawing PageRenderer::Draw(const RenderPage& page) {
    m_page = page;
    // Drawn needs the page's sizes, scale and colours later, but not the body, which is read from
    // the argument below.
    m_page.body.clear();
    m_address = QUrl::fromEncoded(QByteArray::fromStdString(page.address));
    m_pictureObjects->SetBase(m_address);
    m_pictureObjects->Clear();
    QFont font;
    if (!page.font.empty()) font.fromString(QString::fromStdString(page.font));
    m_document->setDefaultFont(font);

    const QByteArray text = PageText(page.body).toUtf8();
    const AnnouncementHtml html =
        SanitizeAnnouncementHtml(std::string_view(text.constData(), text.size()));
    // Links take the application's link colour as the page is read.
    const QPalette before = QGuiApplication::palette();
    QPalette palette = before;
    palette.setColor(QPalette::Link, Colour(page.link));
    palette.setColor(QPalette::Text, Colour(page.text));
    QGuiApplication::setPalette(palette);
    m_document->setHtml(
        QString::fromUtf8(html.html.data(), static_cast<qsizetype>(html.html.size())));
    // The palette belongs to the whole application, so it is put back once the HTML is read; Drawn
    // hands the colours to the painting by its own context.
    QGuiApplication::setPalette(before);

    m_pictures.clear();
    // Lists the addresses in document order, each once: pictures a, b, a give a, b. The place in
    // this list is the index by which AddPictures finds the address again, so the order must not
    // change after it is reported.
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat()) continue;
            const QUrl url = m_pictureObjects->Resolved(format.toImageFormat().name());
            if (!IsRenderableAddress(Address(url)) ||
                std::find(m_pictures.begin(), m_pictures.end(), url) != m_pictures.end())
                continue;
            m_pictures.push_back(url);
            if (m_pictures.size() == RenderBounds::kMaxPictures) break;
        }
        if (m_pictures.size() == RenderBounds::kMaxPictures) break;
    }
    return Drawn();
}

// A picture with an index past the list, or with bytes that do not decode, is skipped; the others
// are still drawn.
RenderDrawing PageRenderer::AddPictures(const RenderPictures& pictures) {
    PictureBudget budget;
    for (const RenderPictures::Picture& picture : pictures.pictures) {
        if (picture.index >= m_pictures.size()) continue;
        const QImage image = DecodePicture(picture.bytes, budget);
        if (!image.isNull()) m_pictureObjects->Add(m_pictures[picture.index], image);
    }
    // One layout for all of them.
    m_document->markContentsDirty(0, m_document->characterCount());
    return Drawn();
}

RenderDrawing PageRenderer::Drawn() {
    m_document->setTextWidth(m_page.width);
    // The height is known only after a layout, so the full width is tried first and the narrow one
    // is used when the text comes out taller than the page.
    if (m_document->size().height() > m_page.height) m_document->setTextWidth(m_page.narrowWidth);
    const QSizeF size = m_document->size();
    const double scale = m_page.scale / 100.0;

    RenderDrawing drawing;
    drawing.scale = m_page.scale;
    // The layout's units become pixels here, the scale being a percentage: 400 by 300 at 150 gives
    // 600 by 450. The lower bound of 1 keeps the image from being null and the division below from
    // dividing by zero.
    drawing.width = std::clamp(static_cast<int>(std::ceil(size.width() * scale)), 1,
                               RenderBounds::kMaxDrawingWidth);
    // A page over the pixel limit loses its lower end and is not shrunk. Were the limit 1,200,000,
    // a width of 600 would leave 2,000 rows.
    const auto mostRows = static_cast<int>(RenderBounds::kMaxDrawingPixels / drawing.width);
    drawing.height = std::clamp(static_cast<int>(std::ceil(size.height() * scale)), 1, mostRows);
    // The part of the document the image holds, back in layout units (600 pixels at 150 are 400);
    // painting and link areas are both cut to it.
    const QRectF shown(0, 0, drawing.width / scale, drawing.height / scale);

    QImage image(drawing.width, drawing.height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Colour(m_page.background));
    // Lets the painter take layout units while it fills every device pixel, so it must be set
    // before the painter starts.
    image.setDevicePixelRatio(scale);
    {
        QPainter painter(&image);
        painter.setClipRect(shown);
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette.setColor(QPalette::Text, Colour(m_page.text));
        context.palette.setColor(QPalette::Link, Colour(m_page.link));
        context.clip = shown;
        m_document->documentLayout()->draw(&painter, context);
    }
    // Four bytes a pixel leave no padding at the row ends, so the size is width times height times
    // 4.
    drawing.pixels.assign(reinterpret_cast<const char*>(image.constBits()),
                          static_cast<std::size_t>(image.sizeInBytes()));

    QAbstractTextDocumentLayout* layout = m_document->documentLayout();
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        const QRectF blockRect = layout->blockBoundingRect(block);
        // Skips the block but goes on: in a table, the next cell's blocks can start higher up
        // again.
        if (blockRect.top() >= shown.bottom()) continue;
        const QTextLayout* lines = block.layout();
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!format.isAnchor() || format.anchorHref().isEmpty()) continue;
            const std::string address = Address(m_address.resolved(QUrl(format.anchorHref())));
            if (!IsRenderableAddress(address)) continue;
            // Fragments count from the document's start, lines from their block's. A link at 120
            // of length 10 in a block at 100 covers 20 to 30; if a line breaks at 25, it gets two
            // areas, 20 to 25 and 25 to 30.
            const int from = fragment.position() - block.position();
            const int to = from + fragment.length();
            for (int i = 0; i < lines->lineCount(); ++i) {
                const QTextLine line = lines->lineAt(i);
                const int start = std::max(from, line.textStart());
                const int end = std::min(to, line.textStart() + line.textLength());
                if (start >= end) continue;
                const qreal x1 = line.cursorToX(start);
                const qreal x2 = line.cursorToX(end);
                // In right-to-left text the end lies left of the start, hence min and abs. The
                // area grows outwards to whole layout units, not pixels.
                const QRect area =
                    QRectF(blockRect.left() + std::min(x1, x2), blockRect.top() + line.y(),
                           std::abs(x2 - x1), line.height())
                        .toAlignedRect()
                        .intersected(shown.toRect());
                if (area.isEmpty()) continue;
                drawing.links.push_back({.x = area.x(),
                                         .y = area.y(),
                                         .width = area.width(),
                                         .height = area.height(),
                                         .address = address});
                // A break leaves one loop only, so the limit is checked again after each of the
                // outer two.
                if (drawing.links.size() == RenderBounds::kMaxLinks) break;
            }
            if (drawing.links.size() == RenderBounds::kMaxLinks) break;
        }
        if (drawing.links.size() == RenderBounds::kMaxLinks) break;
    }
    // Taken from the whole document, also from what the image had no rows for.
    drawing.text = BoundedUtf8(m_document->toPlainText());
    for (const QUrl& url : m_pictures) drawing.pictures.push_back(Address(url));
    return drawing;
}

// Returns 0 when the exchange ran to a proper end, 1 when a read or write failed or a message
// could not be parsed.
int RunPageRenderer(const std::function<bool(std::size_t count, std::string& into)>& read,
                    const std::function<bool(std::string_view bytes)>& write) {
    std::string header;
    if (!read(kRenderHeaderBytes, header)) return 1;
    const std::optional<RenderHeader> pageHeader = ReadRenderHeader(header, RenderMessage::Page);
    std::string body;
    if (!pageHeader || !read(pageHeader->bodyBytes, body)) return 1;
    const std::optional<RenderPage> page = ReadRenderPage(body);
    if (!page) return 1;
    body = {};
    PageRenderer renderer;
    RenderDrawing drawing = renderer.Draw(*page);
    // Noted before the drawing is emptied; the reply's pictures are parsed against this count.
    const std::size_t asked = drawing.pictures.size();
    if (!write(WriteRenderMessage(drawing))) return 1;
    drawing = {};

    // Emptied so that after a failed read it shows what that read got: nothing is a proper end,
    // part of a header is an error.
    header.clear();
    // The window ends the exchange where there are no pictures, or none came.
    if (!read(kRenderHeaderBytes, header)) return header.empty() ? 0 : 1;
    const std::optional<RenderHeader> picturesHeader =
        ReadRenderHeader(header, RenderMessage::Pictures);
    if (!picturesHeader || !read(picturesHeader->bodyBytes, body)) return 1;
    const std::optional<RenderPictures> pictures = ReadRenderPictures(body, asked);
    if (!pictures) return 1;
    body = {};
    return write(WriteRenderMessage(renderer.AddPictures(*pictures))) ? 0 : 1;
}

}  // namespace qelv
