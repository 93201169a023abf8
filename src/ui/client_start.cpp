#include "ui/client_start.h"

#include <QApplication>
#include <QGuiApplication>
#include <iostream>

#include "core/config.h"
#include "ui/gbk.h"
#include "ui/main.h"
#include "ui/message_filter.h"
#include "ui/services.h"
#include "ui/titles.h"

namespace qelv {

bool CheckTextCodec(bool gbkAvailable, std::ostream& err) {
    if (gbkAvailable) return true;
    err << "qelv-login: this Qt cannot convert GBK text (it was built without ICU), so the window "
           "could show none of its texts. Install a Qt built with ICU.\n";
    return false;
}

int RunClient(char* program, const std::function<void(QWidget&)>& watch) {
    // Before Qt prints anything: no URL query (password, signed login) may reach the journal.
    InstallMessageFilter();
    if (!CheckTextCodec(GbkAvailable(), std::cerr)) return 1;
    // The web engine needs a shared OpenGL context from before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    int argc = 1;
    char* argv[] = {program, nullptr};
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qelv-login"));
    QGuiApplication::setDesktopFileName(QStringLiteral("qelv-login"));

    TwinMain winMain(BuiltInConfig(), CreateServices());
    if (watch) watch(winMain);
    winMain.show();
    return QApplication::exec();
}

}  // namespace qelv
