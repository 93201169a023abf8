// Prints the time from a start stamp given by the driver (CLOCK_MONOTONIC, ns) to the first
// painted frame of a window, then ends at once. Modes:
//   client <stamp>  the client's own start-up and window
//   bare <stamp>    a bare frameless window of the same size with an empty web view
#include <QApplication>
#include <QTimer>
#include <QWebEngineView>
#include <QWidget>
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

// Reports once the first paint has been handled and flushed.
class FirstPaint : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            QTimer::singleShot(0, [] {
                std::printf("%lld\n", NowNs() - g_stamp);
                std::fflush(stdout);
                std::_Exit(0);
            });
        }
        return false;
    }

private:
    bool seen_ = false;
};

int Bare(char* program) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    int argc = 1;
    char* argv[] = {program, nullptr};
    QApplication app(argc, argv);
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.resize(542, 348);
    auto* view = new QWebEngineView(&window);
    view->setGeometry(18, 108, 503, 145);
    FirstPaint watch;
    window.installEventFilter(&watch);
    window.show();
    return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s client|bare <start-ns>\n", argv[0]);
        return 2;
    }
    g_stamp = std::atoll(argv[2]);
    if (std::strcmp(argv[1], "bare") == 0) return Bare(argv[0]);
    FirstPaint watch;
    return qelv::RunClient({argv[0]},
                           [&watch](QWidget& window) { window.installEventFilter(&watch); });
}
