#pragma once

#include <chrono>
#include <cstddef>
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

// What a GET keeps of a body.
struct BodyRule {
    // Bytes past this are not read; the result says that the body was cut.
    std::size_t maxBytes = 90000;
    // The login protocol reads a page as text up to its first NUL byte; a picture needs them all.
    bool cutAtNul = true;
};

// A plain GET: only the Host header (never credentials, not even an address's user information),
// the system's proxy, http and https only (redirects too, and never from https to http: such a
// redirect fails to open), the body read to its end but at most the rule's maximum. Blocks the
// calling thread; one instance may serve one thread at a time.
class HttpClient {
public:
    // The login protocol's rule: at most 90000 bytes, cut at the first NUL byte.
    static constexpr BodyRule kLoginBody{};
    static constexpr std::size_t kMaxBody = kLoginBody.maxBytes;

    virtual ~HttpClient() = default;

    // The login protocol's GET.
    PageResult Get(std::string_view url) { return Fetch(url, kLoginBody); }

    virtual PageResult Fetch(std::string_view url, const BodyRule& rule) = 0;
};

}  // namespace qelv
