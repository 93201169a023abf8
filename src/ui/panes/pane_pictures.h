#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QTextObjectInterface>
#include <QUrl>
#include <string_view>

namespace qelv {

// What the announcement's renderer decodes of the pictures of one page, at most: each picture on
// its own, and all of them together, failures included. A baseline JPEG over the per-picture count
// is decoded at a smaller scale (libjpeg does that without decoding it whole); any other picture
// over it, a progressive JPEG included, is left out.
struct PictureBudget {
    static constexpr qint64 kMaxPixels = 4 * 1024 * 1024;
    static constexpr qint64 kMaxPixelsInAll = 16 * 1024 * 1024;
    // Larger than this a picture is not decoded at all, not even scaled.
    static constexpr qint64 kMaxDeclaredPixels = 64 * 1024 * 1024;

    qint64 pixelsLeft = kMaxPixelsInAll;
};

// Decodes a PNG, JPEG or GIF (its first frame) within the budget, which it charges whether or not
// the decoding succeeds; a null picture for anything else: another format (a vector picture asks
// for any size from a few bytes, and every further decoder is one more parser of what anyone on
// the path sends), a damaged one, one over the budget, one whose structure asks for work out of
// proportion to its size. Safe on any thread.
QImage DecodePicture(std::string_view bytes, PictureBudget& budget);

// Lays out and draws the pictures of the pane's document from what the pane has fetched and
// decoded, and nothing else: the layout's own handler would read a picture that it lacks from a
// local file, a device or a network share of that name. A picture that has not come (yet) takes
// the size the page gives it, else none; no side is laid out larger than `maxSide`.
class PictureObjects : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    PictureObjects(int maxSide, QObject* parent) : QObject(parent), m_maxSide(maxSide) {}

    // The page's address, against which the pictures' names resolve.
    void SetBase(const QUrl& base) { m_base = base; }
    void Clear() { m_pictures.clear(); }
    void Add(const QUrl& url, const QImage& picture) { m_pictures.insert(url, picture); }
    QImage Picture(const QUrl& url) const { return m_pictures.value(url); }
    QUrl Resolved(const QString& name) const { return m_base.resolved(QUrl(name)); }

    QSizeF intrinsicSize(QTextDocument* document, int position, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int position,
                    const QTextFormat& format) override;

private:
    const int m_maxSide;
    QUrl m_base;
    QHash<QUrl, QImage> m_pictures;
};

}  // namespace qelv
