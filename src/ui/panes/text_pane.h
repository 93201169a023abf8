#pragma once

#include <QHash>
#include <QTextBrowser>
#include <QUrl>
#include <functional>
#include <memory>

#include "core/page_result.h"
#include "core/ports/http_client.h"
#include "ui/announcement_pane.h"
#include "ui/threads.h"

namespace qelv {

// The announcement as rich text, for builds without a web engine. The page and its pictures come
// through the HTTP port on a worker thread; nothing else is ever read (no local files, no style
// sheets), no script runs, and a link goes to `openLink` (http and https only) instead of being
// followed in the pane.
class TextPane : public QTextBrowser, public AnnouncementPane {
    Q_OBJECT

public:
    struct Ports {
        // The pane's own client: its fetches may outlive the pane by the port's time-outs.
        std::shared_ptr<HttpClient> http;
        ThreadStarter threads;
        std::function<void(const QUrl& link)> openLink;
    };

    // A page names at most this many pictures; more are left out.
    static constexpr int kMaxPictures = 32;

    TextPane(QWidget* parent, Ports ports);
    ~TextPane() override;

    QWidget* Widget() override { return this; }
    void Load(const QString& url) override;
    QVariant loadResource(int type, const QUrl& name) override;

private:
    struct Shared;

    void Fetch(std::vector<QUrl> urls, std::function<void(std::vector<PageResult>)> done);
    void ShowPage(const QUrl& url, const PageResult& page);
    void ShowPictures(const std::vector<QUrl>& urls, const std::vector<PageResult>& results);
    std::vector<QUrl> PictureUrls() const;

    Ports m_ports;
    std::shared_ptr<Shared> m_shared;
    QUrl m_page;
    // Each Load starts a new generation; replies of an older one are dropped.
    int m_generation = 0;
    QHash<QUrl, QVariant> m_pictures;
};

}  // namespace qelv
