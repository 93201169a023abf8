#pragma once

#include <string_view>

#include "core/ports/http_client.h"
#include "platform/busy_fetch.h"

namespace qelv {

// The window's GET: the wrapped client's, run while the window stays painted but takes no input.
class BusyHttpClient final : public HttpClient {
public:
    explicit BusyHttpClient(HttpClient& inner) : m_inner(inner) {}

    PageResult Get(std::string_view url) override { return FetchWhileBusy(m_inner, url); }

private:
    HttpClient& m_inner;
};

}  // namespace qelv
