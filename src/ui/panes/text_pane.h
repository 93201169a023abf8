#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QRect>
#include <QUrl>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ports/http_client.h"
#include "core/render_exchange.h"
#include "ui/announcement_pane.h"
#include "ui/threads.h"

namespace qelv {

// The announcement as rich text, wherever the web plugin is not there to show it. The page and its
// pictures come through the HTTP port on a worker thread; a renderer process reads, lays out and
// draws them (see PageRenderer), and the pane shows the drawing it answers, once checked, with its
// links and its text. Nothing of what the service sends is parsed or decoded in the window's
// process, nothing else is ever read (no local file, device or share), no script runs, and a link
// goes to `openLink` (http and https only) instead of being followed in the pane. The window never
// waits for the renderer: a renderer that dies, overruns or answers out of bounds leaves the pane
// empty, or with the drawing it had before the pictures.
class TextPane : public QAbstractScrollArea, public AnnouncementPane {
    Q_OBJECT

public:
    struct Ports {
        // The pane's own client: its fetches may outlive the pane by the port's time-outs.
        std::shared_ptr<HttpClient> http;
        ThreadStarter threads;
        std::function<void(const QUrl& link)> openLink;
        PaneRenderer renderer;
    };

    // What the pane shows: the renderer's drawing, checked.
    struct Drawing {
        QImage picture;
        struct Link {
            QRect area;
            QUrl address;
        };
        std::vector<Link> links;
        QString text;
    };

    TextPane(QWidget* parent, Ports ports);
    ~TextPane() override;

    QWidget* Widget() override { return this; }
    void Load(const QString& url) override;

    // The page's text as drawn (what a screen reader reads), empty while there is none.
    QString Text() const { return m_drawing.text; }
    const Drawing& Shown() const { return m_drawing; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Shared;

    void Show(Drawing drawing);
    void UpdateScrollBars();
    // The link at a point of the viewport, or none.
    const Drawing::Link* LinkAt(QPoint point) const;
    RenderPage Page(const QUrl& url) const;

    Ports m_ports;
    std::shared_ptr<Shared> m_shared;
    QUrl m_page;
    Drawing m_drawing;
    QUrl m_pressed;
    // The page being fetched and drawn; each Load drops the one before.
    BackgroundTask m_loading;
};

}  // namespace qelv
