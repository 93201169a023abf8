#pragma once

#include <memory>
#include <string_view>
#include <utility>

#include "core/ports/http_client.h"
#include "ui/busy_fetch.h"
#include "ui/threads.h"

namespace qelv {

// The window's GET: the wrapped client's, run while the window stays painted but takes no input.
class BusyHttpClient final : public HttpClient {
public:
    BusyHttpClient(std::shared_ptr<HttpClient> inner, ThreadStarter threads, BusyWindow window = {})
        : m_inner(std::move(inner)), m_threads(std::move(threads)), m_window(std::move(window)) {}

    PageResult Fetch(std::string_view url, const BodyRule& rule) override {
        return FetchWhileBusy(m_inner, url, rule, m_threads, m_window);
    }

private:
    std::shared_ptr<HttpClient> m_inner;
    ThreadStarter m_threads;
    BusyWindow m_window;
};

}  // namespace qelv
