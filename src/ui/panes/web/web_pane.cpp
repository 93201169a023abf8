// The announcement pane as a web view (Qt WebEngine): the page loads, runs and is followed in the
// pane as in a browser.
#include <QUrl>
#include <QWebEngineView>

#include "ui/announcement_pane.h"
#include "ui/panes/web/native_surface.h"

namespace qelv {

namespace {

// The view belongs to the window; this only points at it.
class WebPane final : public AnnouncementPane {
public:
    explicit WebPane(QWidget& window) : m_view(new QWebEngineView(&window)) {}
    QWidget* Widget() override { return m_view; }
    void Load(const QString& url) override { m_view->load(QUrl(url)); }

private:
    QWebEngineView* m_view;
};

class WebPanes final : public AnnouncementPanes {
public:
    void PrepareWindow(QWidget& window) override { UseComposedSurface(window); }

    std::unique_ptr<AnnouncementPane> Create(QWidget& window,
                                             std::function<void(const QUrl&)>) override {
        return std::make_unique<WebPane>(window);
    }
};

}  // namespace

std::shared_ptr<AnnouncementPanes> CreateAnnouncementPanes(PaneServices) {
    return std::make_shared<WebPanes>();
}

}  // namespace qelv
