#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string_view>

#include "core/page_result.h"
#include "core/ports/http_client.h"
#include "ui/threads.h"

namespace qelv {

// What the waiting window still takes: a request to close it (by the system, by Alt+F4 or by a
// click on its close control) runs `close` instead of being dropped, so that a service that does
// not answer cannot hold the user in the window. Nothing set: every close is dropped.
struct BusyWindow {
    std::function<void()> close;
    QPointer<QWidget> closeControl;
};

// Runs the GET on a worker thread while the calling (main) thread keeps handling events, so the
// window repaints, but drops user input and close requests (save those `window` takes) to the
// windows that were shown when it began and shows a busy cursor until the reply is in. A window
// that opens meanwhile, such as a page's modal alert box, takes input as usual. Without an
// application object it simply blocks. When no worker thread can be had, nothing is fetched: the
// result is a failed session with the system's error number, and the window is left as it was. An
// application that leaves its event loops before the reply is in (it is ending) does not wait for
// it: the fetch throws SilentAbort at once, and its thread, which holds the client and everything
// else it uses, ends on its own.
PageResult FetchWhileBusy(std::shared_ptr<HttpClient> client, std::string_view url,
                          const BodyRule& rule, const ThreadStarter& start = StartThread,
                          const BusyWindow& window = {});

}  // namespace qelv
