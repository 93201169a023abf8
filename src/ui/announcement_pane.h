#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "core/ports/http_client.h"
#include "ui/threads.h"

class QUrl;
class QWidget;

namespace qelv {

// The window's announcement pane (WebBrowser1): a web view where Qt WebEngine is built, a rich-text
// view elsewhere. Either is made after the window's first frame, shows the page it is pointed at
// and never takes the focus by Tab. The web view comes from a module of its own, loaded only then,
// so that the program starts without the web engine's libraries.
class AnnouncementPane {
public:
    virtual ~AnnouncementPane() = default;
    // The pane's widget, a child of the window that owns it.
    virtual QWidget* Widget() = 0;
    // The address is the text the window built; a page that cannot be had leaves the pane empty.
    virtual void Load(const QString& url) = 0;
};

// Makes the pane of this build's form. Services holds one; tests that need no pane hold none.
class AnnouncementPanes {
public:
    virtual ~AnnouncementPanes() = default;
    // The pane's widget is a child of `window`. A link the reader follows is handed to `openLink`
    // where the pane does not follow it itself. Null when the pane cannot be had (its module is
    // missing or broken); the reason has then gone to stderr.
    virtual std::unique_ptr<AnnouncementPane> Create(
        QWidget& window, std::function<void(const QUrl& link)> openLink) = 0;
};

// What a pane may need from the machine: the announcement's own HTTP client (its fetches may
// outlive the window by the port's time-outs) and the thread starter.
struct PaneServices {
    std::shared_ptr<HttpClient> http;
    ThreadStarter threads;
};

// Defined once for each form; CMake picks the form.
std::shared_ptr<AnnouncementPanes> CreateAnnouncementPanes(PaneServices services);

// What the form needs from before the application object is made. Defined once for each form.
void PrepareAnnouncementPanes();

}  // namespace qelv
