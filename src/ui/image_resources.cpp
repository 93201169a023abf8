#include "ui/image_resources.h"

#include <QDir>
#include <QHash>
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

}  // namespace

QPixmap LoadImageResource(const QString& name) {
    const auto it = ResourcePaths().constFind(name.toLower());
    QPixmap picture;
    if (it == ResourcePaths().constEnd() || !picture.load(it.value(), "JPG"))
        throw std::runtime_error("Resource " + name.toStdString() + " not found");
    return picture;
}

}  // namespace qelv
