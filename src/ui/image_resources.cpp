#include "ui/image_resources.h"

#include <QDir>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <vector>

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
QImage LoadJpeg(const QString& path) {
    QImageReader reader(path, "jpg");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

// Pictures, not pixmaps: a pixmap is made on the window's thread only.
QImage DecodeImageResource(const QString& name, qreal ratio) {
    const QString key = name.toLower();
    const auto& paths = ResourcePaths();
    const auto normal = paths.constFind(key);
    if (key.endsWith(kDoubleSuffix) || normal == paths.constEnd())
        throw std::runtime_error("Resource " + name.toStdString() + " not found");

    const auto twice = paths.constFind(key + kDoubleSuffix);
    if (ratio > 1 && twice != paths.constEnd()) {
        QImage picture = LoadJpeg(twice.value());
        if (!picture.isNull()) {
            picture.setDevicePixelRatio(2);
            if (ratio == 2) return picture;
            // Scaled once, smoothly, to the screen's own pixels (150 %, 125 %...): a painter
            // would scale it on every paint, and coarsely.
            const QSize device = (picture.deviceIndependentSize() * ratio).toSize();
            picture = picture.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            picture.setDevicePixelRatio(ratio);
            return picture;
        }
    }
    QImage picture = LoadJpeg(normal.value());
    if (picture.isNull()) throw std::runtime_error("Resource " + name.toStdString() + " not found");
    return picture;
}

// The pictures being decoded ahead, by name in lower case; each owned by the PicturesAhead that
// asked for it.
struct Ahead {
    qreal ratio;
    std::shared_future<QImage> picture;
    const PicturesAhead* owner;
};

std::mutex& AheadMutex() {
    static std::mutex mutex;
    return mutex;
}

std::map<QString, Ahead>& AheadPictures() {
    static std::map<QString, Ahead> pictures;
    return pictures;
}

// The picture decoded ahead for `ratio`, once ready, or a null picture where there is none.
QImage TakeAhead(const QString& key, qreal ratio) {
    std::shared_future<QImage> picture;
    {
        std::lock_guard lock(AheadMutex());
        auto& pictures = AheadPictures();
        const auto found = pictures.find(key);
        if (found == pictures.end() || found->second.ratio != ratio) return {};
        picture = found->second.picture;
        pictures.erase(found);
    }
    return picture.get();
}

}  // namespace

QPixmap LoadImageResource(const QString& name) {
    return LoadImageResource(name, qGuiApp ? qGuiApp->devicePixelRatio() : 1.0);
}

QPixmap LoadImageResource(const QString& name, qreal ratio) {
    QImage picture = TakeAhead(name.toLower(), ratio);
    // A picture that failed ahead fails here again, with its message.
    if (picture.isNull()) picture = DecodeImageResource(name, ratio);
    return QPixmap::fromImage(std::move(picture));
}

PicturesAhead::PicturesAhead(const QStringList& names, qreal ratio, const ThreadStarter& threads) {
    // Shared: a thread's work is a std::function, which is copied.
    auto promises =
        std::make_shared<std::vector<std::promise<QImage>>>(static_cast<std::size_t>(names.size()));
    {
        std::lock_guard lock(AheadMutex());
        auto& pictures = AheadPictures();
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QString key = names[i].toLower();
            if (pictures.count(key)) continue;  // another window's, taken first
            pictures[key] = {ratio, (*promises)[static_cast<std::size_t>(i)].get_future().share(),
                             this};
        }
    }
    try {
        m_thread = threads([names, ratio, promises] {
            for (qsizetype i = 0; i < names.size(); ++i) {
                QImage picture;
                try {
                    picture = DecodeImageResource(names[i], ratio);
                } catch (...) {
                    // Left null: the window decodes it again and hears why.
                }
                (*promises)[static_cast<std::size_t>(i)].set_value(std::move(picture));
            }
        });
    } catch (const std::system_error&) {
        // No thread: each picture is decoded when it is drawn, as without this.
        Drop();
    }
}

PicturesAhead::~PicturesAhead() {
    if (m_thread.joinable()) m_thread.join();
    Drop();
}

void PicturesAhead::Drop() {
    std::lock_guard lock(AheadMutex());
    std::erase_if(AheadPictures(),
                  [this](const auto& entry) { return entry.second.owner == this; });
}

}  // namespace qelv
