#pragma once

#include <QTextBrowser>
#include <QUrl>
#include <functional>
#include <memory>
#include <thread>

#include "core/page_result.h"
#include "core/ports/http_client.h"
#include "ui/announcement_pane.h"
#include "ui/threads.h"

namespace qelv {

class PictureObjects;

// The announcement as rich text, wherever the web plugin is not there to show it. The page and its
// pictures come through the HTTP port on a worker thread, where the pictures are also decoded;
// nothing else is ever read (no local file, device or share, no style sheet, no background
// picture), no script runs, and a link goes to `openLink` (http and https only) instead of being
// followed in the pane. What is laid out is bounded (see AnnouncementLimits), so that no page
// freezes the window.
class TextPane : public QTextBrowser, public AnnouncementPane {
    Q_OBJECT

public:
    struct Ports {
        // The pane's own client: its fetches may outlive the pane by the port's time-outs.
        std::shared_ptr<HttpClient> http;
        ThreadStarter threads;
        std::function<void(const QUrl& link)> openLink;
    };

    // A page over this many bytes shows nothing.
    static constexpr std::size_t kMaxPageBytes = 1024 * 1024;
    static constexpr std::size_t kMaxPictureBytes = 4 * 1024 * 1024;
    // The page and its pictures together: pictures past this are left out.
    static constexpr std::size_t kMaxBytesInAll = 16 * 1024 * 1024;
    // A page names at most this many different pictures; more are left out.
    static constexpr int kMaxPictures = 32;

    TextPane(QWidget* parent, Ports ports);
    ~TextPane() override;

    QWidget* Widget() override { return this; }
    void Load(const QString& url) override;
    QVariant loadResource(int type, const QUrl& name) override;

    // The picture decoded for `url` (resolved against the page), or a null one.
    QImage Picture(const QUrl& url) const;

private:
    struct Shared;

    // What the worker before is doing when the next is made.
    enum class Before { AtWork, Leaving };
    void Run(std::function<void()> work, Before before);
    void ShowPage(const PageResult& page);
    void FetchPictures(std::size_t pageBytes);
    void ShowPicture(const QUrl& url, const QImage& picture);
    std::vector<QUrl> PictureUrls() const;

    Ports m_ports;
    std::shared_ptr<Shared> m_shared;
    PictureObjects* m_pictureObjects = nullptr;
    QUrl m_page;
    // Each Load starts a new generation; replies of an older one are dropped.
    int m_generation = 0;
    // The worker made last; never waited for while it works.
    std::thread m_worker;
};

}  // namespace qelv
