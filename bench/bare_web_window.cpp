// The bare window of qelv_bare_window in a program linked with Qt WebEngine, as a row of
// bench/startup.py: what loading the engine's libraries costs, and what a web view showing the
// announcement costs on top.
//   usage: qelv_bare_web_window linked|view
//   linked  the window alone: the engine's libraries are loaded, no view is made
//   view    the window with a web view loading the announcement page
#include <QApplication>
#include <QUrl>
#include <QWebEngineView>
#include <QWidget>
#include <cstdio>
#include <cstring>

#include "core/config.h"
#include "core/pages.h"

int main(int argc, char** argv) {
    const bool view = argc == 2 && std::strcmp(argv[1], "view") == 0;
    if (argc != 2 || (!view && std::strcmp(argv[1], "linked") != 0)) {
        std::fprintf(stderr, "usage: %s linked|view\n", argv[0]);
        return 2;
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.resize(542, 348);
    if (view) {
        auto* pane = new QWebEngineView(&window);
        pane->setGeometry(18, 108, 503, 145);
        pane->load(QUrl(QString::fromStdString(qelv::AnnouncementUrl(qelv::BuiltInConfig()))));
    } else {
        // A use of the engine, so that the linker keeps the library the program is measured with.
        QWebEngineView::staticMetaObject.className();
    }
    window.show();
    return QApplication::exec();
}
