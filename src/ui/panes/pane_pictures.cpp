/*
 * Turns a page's picture bytes into images within a pixel budget, and gives the text layout each
 * picture's size and drawing. DecodePicture weighs the declared size and charges the budget before
 * the decoder runs, then holds the result against that charge. PictureObjects finds an image by
 * its resolved address, once to measure and once to draw, so the base has to be set before names
 * are looked up.
 */
#include "ui/panes/pane_pictures.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QTextFormat>
#include <cmath>

#include "core/picture_checks.h"

namespace qelv {

namespace {

// The largest size of the same shape within `pixels`.
QSize ScaledWithin(QSize size, qint64 pixels) {
    // Both sides shrink by the root of the area ratio: 4000 x 3000 within 4194304 pixels gives a
    // scale of about 0.5912, so 2364 x 1773. Rounding down keeps the product within the count; a
    // very thin picture whose side is held at 1 can pass it, which DecodePicture's last check
    // catches.
    const double scale = std::sqrt(static_cast<double>(pixels) /
                                   (static_cast<double>(size.width()) * size.height()));
    return QSize(std::max(1, static_cast<int>(size.width() * scale)),
                 std::max(1, static_cast<int>(size.height() * scale)));
}

const char* FormatName(PictureCheck::Format format) {
    switch (format) {
        case PictureCheck::Format::Png:
            return "png";
        case PictureCheck::Format::Jpeg:
            return "jpeg";
        case PictureCheck::Format::Gif:
            return "gif";
        case PictureCheck::Format::None:
            break;
    }
    return nullptr;
}

}  // namespace

QImage DecodePicture(std::string_view bytes, PictureBudget& budget) {
    const PictureCheck check = CheckPicture(bytes);
    const char* format = FormatName(check.format);
    if (format == nullptr || !check.workBounded) return {};
    const qint64 pixels = check.Pixels();
    if (pixels <= 0 || pixels > PictureBudget::kMaxDeclaredPixels) return {};
    // What is left for the page can be less than the limit for one picture, so a late picture may
    // be scaled or refused where an early one was not. Taking the smaller also keeps pixelsLeft
    // from going below zero.
    const qint64 allowed = std::min(PictureBudget::kMaxPixels, budget.pixelsLeft);
    if (allowed <= 0) return {};
    // A progressive JPEG is held whole in coefficients however small it is drawn.
    const bool scaled = pixels > allowed;
    if (scaled && (check.format != PictureCheck::Format::Jpeg || check.progressive)) return {};
    // Charged before the decoder reads a byte: a picture that fails costs its work all the same.
    const qint64 charged = scaled ? allowed : pixels;
    budget.pixelsLeft -= charged;
    // Only points at the caller's bytes, which must stay in place until the read below is done.
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly)) return {};
    QImageReader reader(&buffer, format);
    reader.setDecideFormatFromContent(false);
    // The decoder's own reading of the size may differ (a GIF's first frame may pass its screen).
    const QSize declared = reader.size();
    if (!declared.isValid() || declared.isEmpty()) return {};
    if (scaled) {
        reader.setScaledSize(ScaledWithin(declared, allowed));
    } else if (static_cast<qint64>(declared.width()) * declared.height() > charged) {
        return {};
    }
    QImage picture;
    if (!reader.read(&picture)) return {};
    const qint64 decoded = static_cast<qint64>(picture.width()) * picture.height();
    if (decoded > charged) return {};
    return picture;
}

QSizeF PictureObjects::intrinsicSize(QTextDocument*, int, const QTextFormat& format) {
    const QTextImageFormat image = format.toImageFormat();
    const QImage picture = m_pictures.value(Resolved(image.name()));
    const bool hasWidth = image.hasProperty(QTextFormat::ImageWidth);
    const bool hasHeight = image.hasProperty(QTextFormat::ImageHeight);
    QSizeF size(hasWidth ? image.width() : 0, hasHeight ? image.height() : 0);
    // One given side sets the other by the picture's own shape: 600 x 400 with a width of 300 is
    // laid out as 300 x 200. With both given, the page's shape stands.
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
    // The room that intrinsicSize gave it stays blank.
    if (picture.isNull()) return;
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(rect, picture);
    painter->restore();
}

}  // namespace qelv
