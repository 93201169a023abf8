// The announcement pane as a web view (Qt WebEngine): the page loads, runs and is followed in the
// pane as in a browser. Built as a plugin that the program loads after the window's first frame.
#include <QGuiApplication>
#include <QObject>
#include <QOpenGLWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QWidget>
#include <QWindow>

#include "ui/announcement_pane.h"
#include "ui/panes/web_plugin.h"

namespace qelv {

namespace {

// The view lives in a native window of its own that a container holds in the client's window.
// The web engine draws through OpenGL; put straight into the window, the view would make Qt
// replace the window's native window with an OpenGL one while it is on screen. So the window stays
// a raster one (its first frame needs no OpenGL driver either), and the view's own window is an
// OpenGL one from the start: Qt would otherwise make it anew when the page starts, outside the
// container.
class WebPane final : public AnnouncementPane {
public:
    explicit WebPane(QWidget& window) {
        Make(window);
        // The service speaks GBK: a page that names no character set is read as such, as the
        // system's browser control does on the users' Chinese Windows.
        m_view->settings()->setDefaultTextEncoding(QStringLiteral("GBK"));
    }
    // The container would delete the holder's native window behind the holder's back.
    ~WebPane() override { delete m_holder; }

    QWidget* Widget() override { return m_widget; }
    void Load(const QString& url) override { m_view->load(QUrl(url)); }

private:
    void Make(QWidget& window) {
        // The offscreen platform can put no native window inside another, and its windows are
        // never made anew: there the view goes straight into the window.
        if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
            m_view = new QWebEngineView(&window);
            m_widget = m_view;
            return;
        }
        m_holder = new QWidget(nullptr, Qt::FramelessWindowHint);
        auto* layout = new QVBoxLayout(m_holder);
        layout->setContentsMargins(0, 0, 0, 0);
        m_view = new QWebEngineView(m_holder);
        layout->addWidget(m_view);
        // Qt picks a window's surface from the widgets it holds when it makes the native window;
        // an empty, hidden OpenGL widget picks the one the view needs before the view has it.
        auto* marker = new QOpenGLWidget(m_holder);
        marker->setGeometry(0, 0, 0, 0);
        marker->hide();
        // The container sizes it. Left without a size of its own, Qt would fit it to its
        // contents when the container shows it, and leave its native window hidden.
        m_holder->resize(window.size());
        m_holder->winId();
        // Shown, placed and hidden with the container.
        m_widget = QWidget::createWindowContainer(m_holder->windowHandle(), &window);
    }

    // The view's own window, where it has one.
    QWidget* m_holder = nullptr;
    QWebEngineView* m_view = nullptr;
    // What the client's window holds: the holder's container, or the view itself.
    QWidget* m_widget = nullptr;
};

class WebViewPlugin final : public QObject, public WebPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QELV_WEB_PLUGIN_IID)
    Q_INTERFACES(qelv::WebPlugin)

public:
    std::unique_ptr<AnnouncementPane> Create(QWidget& window) override {
        return std::make_unique<WebPane>(window);
    }
};

}  // namespace

}  // namespace qelv

#include "web_plugin.moc"
