#include "ui/image_resources.h"

#include <QDir>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <stdexcept>

// The pictures live in a static library: nothing else would pull their resource unit in.
static void InitImages() { Q_INIT_RESOURCE(images); }

namespace qelv {

namespace {

const QHash<QString, QString>& ResourcePaths() {
    static const QHash<QString, QString> paths = [] {
        InitImages();
        QHash<QString, QString> found;
        const QDir dir(QStringLiteral(":/images"));
        for (const QString& entry : dir.entryList(QDir::Files))
            found.insert(entry.toLower(), dir.filePath(entry));
        return found;
    }();
    return paths;
}

// The suffix of the pictures drawn at twice the size, as Qt names them.
const QString kDoubleSuffix = QStringLiteral("@2x");

// Read as JPEG and nothing else: left to guess, Qt loads every picture plugin it has (and the SVG
// library with them) before the first picture, on the window's first frame.
bool LoadJpeg(QPixmap& picture, const QString& path) {
    QImageReader reader(path, "jpg");
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    if (image.isNull()) return false;
    picture = QPixmap::fromImage(image);
    return true;
}

}  // namespace

QPixmap LoadImageResource(const QString& name) {
    return LoadImageResource(name, qGuiApp ? qGuiApp->devicePixelRatio() : 1.0);
}

QPixmap LoadImageResource(const QString& name, qreal ratio) {
    const QString key = name.toLower();
    const auto& paths = ResourcePaths();
    const auto normal = paths.constFind(key);
    if (key.endsWith(kDoubleSuffix) || normal == paths.constEnd())
        throw std::runtime_error("Resource " + name.toStdString() + " not found");

    QPixmap picture;
    const auto twice = paths.constFind(key + kDoubleSuffix);
    if (ratio > 1 && twice != paths.constEnd() && LoadJpeg(picture, twice.value())) {
        picture.setDevicePixelRatio(2);
        if (ratio == 2) return picture;
        // Scaled once, smoothly, to the screen's own pixels (150 %, 125 %...): a painter would
        // scale it on every paint, and coarsely.
        const QSize device = (picture.deviceIndependentSize() * ratio).toSize();
        picture = picture.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        picture.setDevicePixelRatio(ratio);
        return picture;
    }
    if (!LoadJpeg(picture, normal.value()))
        throw std::runtime_error("Resource " + name.toStdString() + " not found");
    return picture;
}

}  // namespace qelv
