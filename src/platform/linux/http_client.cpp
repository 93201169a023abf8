#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <string>
#include <utility>

#include "core/pages.h"
#include "platform/backends.h"
#include "platform/linux/curl_library.h"
#include "platform/linux/trusting_http_client.h"

namespace qelv {
namespace {

struct Transfer {
    const CurlLibrary* lib = nullptr;
    CURL* curl = nullptr;
    std::string previousUrl;  // of the request before this one, when a redirect was followed
    std::size_t maxBytes = 0;
    bool cut = false;
    std::string body;
    long status = 0;
    bool replied = false;  // the final reply's headers arrived: the URL was opened
};

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    const std::size_t room = t->maxBytes - t->body.size();
    if (n >= room) {
        t->body.append(data, room);
        t->cut = true;
        return 0;  // stops the transfer; the first maxBytes bytes are the reply
    }
    t->body.append(data, n);
    return n;
}

std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        const std::size_t blank = line.find(' ');
        t->status = blank == std::string_view::npos ? 0 : std::atol(line.data() + blank + 1);
        t->replied = false;
    } else if (line == "\r\n" || line == "\n") {
        // A redirect is followed; only a reply that ends the chain counts as opened.
        t->replied = t->status < 300 || t->status >= 400;
    }
    return size * count;
}

// Before each request goes out, the first and every redirect's: the protocols allowed for redirects
// follow the first address only, and a chain that reaches https later may not step back to http.
int OnRequest(void* user, char* /*remoteIp*/, char* /*localIp*/, int /*remotePort*/,
              int /*localPort*/) {
    auto* t = static_cast<Transfer*>(user);
    char* url = nullptr;
    if (t->lib->easy_getinfo(t->curl, CURLINFO_EFFECTIVE_URL, &url) != CURLE_OK || url == nullptr)
        return CURL_PREREQFUNC_ABORT;
    if (!t->previousUrl.empty() && !RedirectAllowed(t->previousUrl, url))
        return CURL_PREREQFUNC_ABORT;
    t->previousUrl = url;
    return CURL_PREREQFUNC_OK;
}

CURLcode GlobalInit(const CurlLibrary& curl) {
    static std::once_flag once;
    static CURLcode code = CURLE_OK;
    std::call_once(once, [&curl] { code = curl.global_init(CURL_GLOBAL_DEFAULT); });
    return code;
}

class CurlHttpClient final : public HttpClient {
public:
    CurlHttpClient(HttpTimeouts timeouts, std::string authorityPem)
        : m_timeouts(timeouts), m_authorityPem(std::move(authorityPem)) {}

    PageResult Fetch(std::string_view url, const BodyRule& rule) override {
        PageResult result;
        if (!IsWebUrl(url)) {
            result.status = PageResult::Status::OpenFailed;
            return result;
        }
        const CurlLibrary* lib = Curl();
        if (lib == nullptr) {
            result.status = PageResult::Status::SessionFailed;
            result.error = static_cast<int>(CURLE_FAILED_INIT);
            return result;
        }
        if (const CURLcode code = GlobalInit(*lib); code != CURLE_OK) {
            result.status = PageResult::Status::SessionFailed;
            result.error = static_cast<int>(code);
            return result;
        }
        CURL* curl = lib->easy_init();
        if (curl == nullptr) {
            result.status = PageResult::Status::SessionFailed;
            result.error = static_cast<int>(CURLE_FAILED_INIT);
            return result;
        }
        Transfer t;
        t.lib = lib;
        t.curl = curl;
        t.maxBytes = rule.maxBytes;
        t.body.reserve(std::min<std::size_t>(rule.maxBytes, 4096));
        // curl adds "Accept: */*" unless told not to; the request carries only Host.
        curl_slist* headers = lib->slist_append(nullptr, "Accept:");
        // curl refuses a URL with a blank or a control byte as malformed, which would count as an
        // unreachable service; the service's own addresses may hold them.
        const std::string target = RequestUrl(url);
        lib->easy_setopt(curl, CURLOPT_URL, target.c_str());
        lib->easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        lib->easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        lib->easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        // From https, a redirect to http is refused before anything connects; the request callback
        // holds the same rule for later steps of a chain.
        lib->easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR,
                         IsHttpsUrl(target) ? "https" : "http,https");
        lib->easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        lib->easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
        lib->easy_setopt(curl, CURLOPT_PREREQFUNCTION, &OnRequest);
        lib->easy_setopt(curl, CURLOPT_PREREQDATA, &t);
        // curl would send the user information of a redirect's address to the same host as Basic
        // credentials; the request carries only Host.
        lib->easy_setopt(curl, CURLOPT_HTTPAUTH, CURLAUTH_NONE);
        // A proxy's answer to CONNECT is not the service's reply: only the service's headers may
        // count as the URL having been opened.
        lib->easy_setopt(curl, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
        lib->easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        // libcurl's defaults, stated so that they stay: the certificate and the host name are
        // checked against the system's store. A certificate that does not hold fails the transfer
        // as a refused connection does; nothing is retried over http.
        lib->easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        lib->easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_blob authority{m_authorityPem.data(), m_authorityPem.size(), CURL_BLOB_NOCOPY};
        if (!m_authorityPem.empty()) lib->easy_setopt(curl, CURLOPT_CAINFO_BLOB, &authority);
        lib->easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                         static_cast<long>(m_timeouts.connect.count()));
        lib->easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(m_timeouts.total.count()));
        lib->easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        lib->easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(m_timeouts.stall.count()));
        lib->easy_setopt(curl, CURLOPT_WRITEFUNCTION, &OnBody);
        lib->easy_setopt(curl, CURLOPT_WRITEDATA, &t);
        lib->easy_setopt(curl, CURLOPT_HEADERFUNCTION, &OnHeader);
        lib->easy_setopt(curl, CURLOPT_HEADERDATA, &t);
        const CURLcode code = lib->easy_perform(curl);
        lib->slist_free_all(headers);
        lib->easy_cleanup(curl);

        if (code == CURLE_OK || t.cut) {
            result.status = PageResult::Status::Ok;
            result.body = std::move(t.body);
            result.cut = t.cut;
        } else if (t.replied) {
            // Opened, but the body did not arrive whole (cut off, reset, broken, stalled, out of
            // time): a read that failed delivers nothing, since a part could be a command list
            // cut short.
            result.status = PageResult::Status::Ok;
        } else {
            result.status = PageResult::Status::OpenFailed;
            result.error = static_cast<int>(code);
        }
        if (const std::size_t nul = result.body.find('\0');
            rule.cutAtNul && nul != std::string::npos) {
            result.body.resize(nul);
        }
        return result;
    }

private:
    HttpTimeouts m_timeouts;
    std::string m_authorityPem;
};

}  // namespace

std::unique_ptr<HttpClient> CreateHttpClient(HttpTimeouts timeouts) {
    return std::make_unique<CurlHttpClient>(timeouts, std::string());
}

std::unique_ptr<HttpClient> CreateHttpClientTrusting(std::string authorityPem,
                                                     HttpTimeouts timeouts) {
    return std::make_unique<CurlHttpClient>(timeouts, std::move(authorityPem));
}

}  // namespace qelv
