#include "ui/panes/web/native_surface.h"

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLWidget>

namespace qelv {

void UseComposedSurface(QWidget& window) {
    // Without OpenGL Qt keeps the raster surface for the web view too. The offscreen platform
    // has OpenGL but cannot compose a window's frames.
    if (!QOpenGLContext::globalShareContext() ||
        QGuiApplication::platformName() == QLatin1String("offscreen"))
        return;
    // Qt picks a top-level's surface from the widgets it holds when it makes the native window; an
    // empty, hidden OpenGL widget is enough to pick the one the web view needs.
    auto* marker = new QOpenGLWidget(&window);
    marker->setObjectName(QStringLiteral("composedSurface"));
    marker->setAttribute(Qt::WA_TransparentForMouseEvents);
    marker->setGeometry(0, 0, 0, 0);
    marker->hide();
}

}  // namespace qelv
