#include "ui/panes/pane_pictures.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QTextFormat>
#include <cmath>

namespace qelv {

namespace {

// By the file's own signature, never by its name or by what the server says it is.
const char* FormatOf(std::string_view bytes) {
    if (bytes.starts_with("\x89PNG\r\n\x1a\n")) return "png";
    if (bytes.starts_with("\xff\xd8\xff")) return "jpeg";
    if (bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a")) return "gif";
    return nullptr;
}

// The largest size of the same shape within `pixels`.
QSize ScaledWithin(QSize size, qint64 pixels) {
    const double scale = std::sqrt(static_cast<double>(pixels) /
                                   (static_cast<double>(size.width()) * size.height()));
    return QSize(std::max(1, static_cast<int>(size.width() * scale)),
                 std::max(1, static_cast<int>(size.height() * scale)));
}

}  // namespace

QImage DecodePicture(std::string_view bytes, PictureBudget& budget) {
    const char* format = FormatOf(bytes);
    if (format == nullptr) return {};
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly)) return {};
    QImageReader reader(&buffer, format);
    reader.setDecideFormatFromContent(false);
    const QSize declared = reader.size();
    if (!declared.isValid() || declared.isEmpty()) return {};
    const qint64 pixels = static_cast<qint64>(declared.width()) * declared.height();
    if (pixels > PictureBudget::kMaxDeclaredPixels) return {};
    const qint64 allowed = std::min(PictureBudget::kMaxPixels, budget.pixelsLeft);
    if (pixels > allowed) {
        if (qstrcmp(format, "jpeg") != 0 || allowed <= 0) return {};
        reader.setScaledSize(ScaledWithin(declared, allowed));
    }
    QImage picture;
    if (!reader.read(&picture)) return {};
    const qint64 decoded = static_cast<qint64>(picture.width()) * picture.height();
    if (decoded > allowed) return {};
    budget.pixelsLeft -= decoded;
    return picture;
}

QSizeF PictureObjects::intrinsicSize(QTextDocument*, int, const QTextFormat& format) {
    const QTextImageFormat image = format.toImageFormat();
    const QImage picture = m_pictures.value(Resolved(image.name()));
    const bool hasWidth = image.hasProperty(QTextFormat::ImageWidth);
    const bool hasHeight = image.hasProperty(QTextFormat::ImageHeight);
    QSizeF size(hasWidth ? image.width() : 0, hasHeight ? image.height() : 0);
    if (!picture.isNull()) {
        const QSizeF natural = picture.size();
        if (!hasWidth && !hasHeight) {
            size = natural;
        } else if (!hasWidth) {
            size.setWidth(natural.width() * size.height() / natural.height());
        } else if (!hasHeight) {
            size.setHeight(natural.height() * size.width() / natural.width());
        }
    }
    if (size.width() > m_maxSide || size.height() > m_maxSide)
        size.scale(m_maxSide, m_maxSide, Qt::KeepAspectRatio);
    return size;
}

void PictureObjects::drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int,
                                const QTextFormat& format) {
    const QImage picture = m_pictures.value(Resolved(format.toImageFormat().name()));
    if (picture.isNull()) return;
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(rect, picture);
    painter->restore();
}

}  // namespace qelv
