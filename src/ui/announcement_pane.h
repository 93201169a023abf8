#pragma once

#include <QStringList>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/ports/child_process.h"
#include "core/ports/http_client.h"
#include "ui/threads.h"

class QUrl;
class QWidget;

namespace qelv {

// The window's announcement pane (WebBrowser1), made after the window's first frame: it shows the
// page it is pointed at and never takes the focus by Tab.
class AnnouncementPane {
public:
    virtual ~AnnouncementPane() = default;
    // The pane's widget, a child of the window that owns it.
    virtual QWidget* Widget() = 0;
    // The address is the text the window built; a page that cannot be had leaves the pane empty.
    virtual void Load(const QString& url) = 0;
};

// How the announcement's renderer is started: a program of ours (the client itself in its
// renderer role) in a process of its own, under the system's limits.
struct PaneRenderer {
    std::shared_ptr<ChildProcesses> processes;
    std::filesystem::path program;
    std::vector<std::string> arguments;
    ChildLimits limits;
    // For each answer, from the moment its question is sent; past it the renderer is ended.
    std::chrono::milliseconds deadline{10000};
};

// Makes the pane: the web view of the web plugin (Qt WebEngine) where that is installed and loads,
// else the rich text. The plugin is loaded at the first Create, after the window's first frame, so
// that the program starts without the web engine's libraries. Services holds one; tests that need
// no pane hold none.
class AnnouncementPaneFactory {
public:
    virtual ~AnnouncementPaneFactory() = default;
    // The pane's widget is a child of `window`. A link the reader follows is handed to `openLink`
    // where the pane does not follow it itself.
    virtual std::unique_ptr<AnnouncementPane> Create(
        QWidget& window, std::function<void(const QUrl& link)> openLink) = 0;
};

// The web plugin is the first of `webPlugin` that exists (none: the build has no plugin). Where it
// is missing or will not load, one line on `err` says why, once. The rich text fetches through
// `http`, the announcement's own client (its fetches may outlive the window by the port's
// time-outs), on threads from `threads`, and has the page drawn by `renderer`.
std::shared_ptr<AnnouncementPaneFactory> CreateAnnouncementPaneFactory(
    std::shared_ptr<HttpClient> http, ThreadStarter threads, PaneRenderer renderer,
    QStringList webPlugin, std::ostream& err);

// What the web plugin needs from before the application object is made; nothing where none of
// `webPlugin` exists, as the rich text needs nothing.
void PrepareAnnouncementPanes(const QStringList& webPlugin);

}  // namespace qelv
