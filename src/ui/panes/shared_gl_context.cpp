#include "ui/panes/shared_gl_context.h"

#include <QCoreApplication>
#include <QGuiApplication>

// A Qt without OpenGL (the static one made for Windows) has no web engine either: nothing to share.
#if QT_CONFIG(opengl)
#include <QOpenGLContext>

// Exported by Qt GUI but declared only in its private headers, which Debian ships apart; the one
// way to hand Qt the application's shared context.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace qelv {

void AnnounceSharedGlContext() {
    if (QCoreApplication::instance() || QOpenGLContext::globalShareContext()) return;
    qt_gl_set_global_share_context(new QOpenGLContext);
}

void MakeSharedGlContext() {
    QOpenGLContext* context = QOpenGLContext::globalShareContext();
    if (!context || context->isValid()) return;
    // Goes with the application, before the platform it was made on.
    context->setParent(QCoreApplication::instance());
    context->setScreen(QGuiApplication::primaryScreen());
    // Without OpenGL the engine draws in software, as it would had Qt failed to make it.
    context->create();
}

}  // namespace qelv
#else
namespace qelv {

void AnnounceSharedGlContext() {}
void MakeSharedGlContext() {}

}  // namespace qelv
#endif
