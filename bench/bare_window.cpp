// The yardstick of the start-up benchmark: a bare frameless raster window of the client's size,
// in a program that links nothing but Qt Widgets.
//   usage: qelv_bare_window <start-ns>
#include <QApplication>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

#include "first_map.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <start-ns>\n", argv[0]);
        return 2;
    }
    FirstMap watch(std::atoll(argv[1]));
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.resize(542, 348);
    app.installEventFilter(&watch);
    window.show();
    return QApplication::exec();
}
