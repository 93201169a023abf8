// Where the announcement pane is made: the web view where the web plugin loads, else the rich text,
// so that the page shows with whatever is installed.
#include <QCoreApplication>

#include "ui/announcement_pane.h"
#include "ui/panes/shared_gl_context.h"
#include "ui/panes/text_pane.h"
#include "ui/panes/web_plugin.h"
#include "ui/panes/web_plugin_loader.h"

namespace qelv {

namespace {

class PaneFactory final : public AnnouncementPaneFactory {
public:
    PaneFactory(std::shared_ptr<HttpClient> http, ThreadStarter threads, PaneRenderer renderer,
                QStringList webPlugin, std::ostream& err)
        : m_http(std::move(http)),
          m_threads(std::move(threads)),
          m_renderer(std::move(renderer)),
          m_webPlugin(std::move(webPlugin)),
          m_err(err) {}

    std::unique_ptr<AnnouncementPane> Create(
        QWidget& window, std::function<void(const QUrl& link)> openLink) override {
        if (!m_tried) {
            m_tried = true;
            m_plugin = LoadPlugin();
        }
        if (m_plugin)
            if (auto pane = m_plugin->Create(window)) return pane;
        return std::make_unique<TextPane>(&window, TextPane::Ports{.http = m_http,
                                                                   .threads = m_threads,
                                                                   .openLink = std::move(openLink),
                                                                   .renderer = m_renderer});
    }

private:
    WebPlugin* LoadPlugin() {
        // A build without the plugin has only the rich text: nothing fell back.
        if (m_webPlugin.isEmpty()) return nullptr;
        QString whyNot;
        WebPlugin* plugin = LoadWebPlugin(m_webPlugin, whyNot);
        if (!plugin) {
            whyNot.replace(QLatin1Char('\n'), QLatin1Char(' '));
            m_err << "qelv-login: the announcement shows as rich text: " << whyNot.toStdString()
                  << '\n';
            m_err.flush();
        }
        return plugin;
    }

    const std::shared_ptr<HttpClient> m_http;
    const ThreadStarter m_threads;
    const PaneRenderer m_renderer;
    const QStringList m_webPlugin;
    std::ostream& m_err;
    bool m_tried = false;
    WebPlugin* m_plugin = nullptr;
};

}  // namespace

std::shared_ptr<AnnouncementPaneFactory> CreateAnnouncementPaneFactory(
    std::shared_ptr<HttpClient> http, ThreadStarter threads, PaneRenderer renderer,
    QStringList webPlugin, std::ostream& err) {
    return std::make_shared<PaneFactory>(std::move(http), std::move(threads), std::move(renderer),
                                         std::move(webPlugin), err);
}

void PrepareAnnouncementPanes(const QStringList& webPlugin) {
    // The rich text draws on the window's own raster surface and needs nothing up front.
    if (FindWebPlugin(webPlugin).isEmpty()) return;
    // The web engine draws through OpenGL contexts shared with one the application holds.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The web view is a native child window; the window's other controls stay without one.
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    AnnounceSharedGlContext();
}

}  // namespace qelv
