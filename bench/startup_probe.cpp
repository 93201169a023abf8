// Prints the time from a start stamp given by the driver (CLOCK_MONOTONIC, ns) to the first map
// (first expose) of a window, then ends at once. Modes:
//   client <stamp>    the client's own start-up and window
//   bare <stamp>      a bare frameless raster window of the same size
//   bareweb <stamp>   the same bare window with an empty web view in it
#include <QApplication>
#include <QExposeEvent>
#include <QWebEngineView>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ui/client_start.h"

namespace {

long long g_stamp = 0;

long long NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Reports the first expose of a top-level window.
class FirstMap : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Expose && object->isWindowType() &&
            static_cast<QWindow*>(object)->isExposed()) {
            std::printf("%lld\n", NowNs() - g_stamp);
            std::fflush(stdout);
            std::_Exit(0);
        }
        return false;
    }
};

int Bare(char* program, bool withWebView) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    int argc = 1;
    char* argv[] = {program, nullptr};
    QApplication app(argc, argv);
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.resize(542, 348);
    if (withWebView) {
        auto* view = new QWebEngineView(&window);
        view->setGeometry(18, 108, 503, 145);
    }
    FirstMap watch;
    app.installEventFilter(&watch);
    window.show();
    return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s client|bare|bareweb <start-ns>\n", argv[0]);
        return 2;
    }
    g_stamp = std::atoll(argv[2]);
    if (std::strcmp(argv[1], "bare") == 0) return Bare(argv[0], false);
    if (std::strcmp(argv[1], "bareweb") == 0) return Bare(argv[0], true);
    FirstMap watch;
    return qelv::RunClient({argv[0]}, [&watch](QWidget&) { qApp->installEventFilter(&watch); });
}
