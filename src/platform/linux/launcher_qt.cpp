#include <QDesktopServices>
#include <QGuiApplication>
#include <QProcess>
#include <QStringList>
#include <QUrl>

#include "core/pages.h"
#include "platform/gbk.h"
#include "platform/launcher.h"

namespace qelv {
namespace {

class QtBrowserLauncher final : public BrowserLauncher {
public:
    bool OpenInDefaultBrowser(std::string_view url) override {
        if (!IsWebUrl(url)) return false;
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return false;
        const QUrl target(FromGbk(url), QUrl::TolerantMode);
        if (!target.isValid()) return false;
        const QString scheme = target.scheme();
        if (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")) return false;
        return QDesktopServices::openUrl(target);
    }

    bool StartBrowser(std::string_view executable, std::string_view url) override {
        if (!IsWebUrl(url) || executable.empty()) return false;
        return QProcess::startDetached(FromGbk(executable), QStringList{FromGbk(url)});
    }
};

}  // namespace

std::unique_ptr<BrowserLauncher> CreateBrowserLauncher() {
    return std::make_unique<QtBrowserLauncher>();
}

}  // namespace qelv
