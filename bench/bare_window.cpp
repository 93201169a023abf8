// The baseline of the client's start-up: a bare frameless 542 x 348 raster window of Qt Widgets and
// nothing else, built with the same Qt. It stays until it is closed or killed.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.setWindowTitle(QStringLiteral("bare"));
    window.resize(542, 348);
    window.show();
    return QApplication::exec();
}
