// The yardstick of the start-up benchmark (bench/startup.py): a bare frameless raster window of
// the client's size, in a program that links nothing but Qt Widgets.
//   usage: qelv_bare_window [text]
//   text  the window shows one line of text, as a row beside it: what the first text costs any
//         window (the font configuration, a font, shaping), before anything of the client's own
#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <cstring>

int main(int argc, char** argv) {
    const bool text = argc > 1 && std::strcmp(argv[1], "text") == 0;
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.resize(542, 348);
    if (text) (new QLabel(QStringLiteral("用户名 User name"), &window))->move(40, 40);
    window.show();
    return QApplication::exec();
}
