#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "core/page_result.h"

namespace qelv {

struct HttpTimeouts {
    std::chrono::milliseconds connect{60000};
    // A transfer slower than 1 byte/s for this long fails.
    std::chrono::seconds stall{30};
    // One transfer, redirects included, ends after this long however it goes: a server that
    // trickles a byte now and then cannot keep the stall rule from ever firing.
    std::chrono::milliseconds total{120000};
};

// The plain GET of the login protocol: only the Host header, the system's proxy, http and https
// only (redirects too), the body read to its end but at most kMaxBody bytes, cut at its first NUL
// byte. Blocks the calling thread; one instance may serve one thread at a time.
class HttpClient {
public:
    static constexpr std::size_t kMaxBody = 90000;

    virtual ~HttpClient() = default;
    virtual PageResult Get(std::string_view url) = 0;
};

}  // namespace qelv
