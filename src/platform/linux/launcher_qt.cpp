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
        const QString text = FromGbk(url);
        if (!QUrl(text, QUrl::TolerantMode).isValid()) return false;
        // The desktop's opener gets the URL as its caller built it: going through QUrl would
        // escape it again ("%zz" becoming "%25zz", "|" becoming "%7C"), and the service's
        // signed addresses must arrive as they were made.
        return QProcess::startDetached(QStringLiteral("xdg-open"), QStringList{text});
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
