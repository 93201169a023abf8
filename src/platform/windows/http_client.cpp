#include <windows.h>
// After windows.h:
#include <wininet.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "core/pages.h"
#include "platform/backends.h"
#include "platform/windows/handles.h"

namespace qelv {
namespace {

constexpr int kMaxRedirects = 10;
constexpr DWORD kReadChunk = 16384;

// What the caller and the thread that runs one transfer share. The caller waits for the total time
// at most: a server that trickles a byte now and then never trips the request handle's time-outs,
// and closing a handle does not end a blocked call everywhere (it does not under Wine). A transfer
// that outlives its time is left to end on its own; its request handle is closed, so that it ends
// at once where the system allows it.
struct Transfer {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool abandoned = false;
    bool replied = false;  // the final reply's headers arrived
    HINTERNET watched = nullptr;
    HINTERNET closed = nullptr;  // the request the caller closed when it gave up
    PageResult result;

    // The request the caller may close from now on; the worker keeps owning it.
    void Watch(HINTERNET request) {
        const std::lock_guard lock(mutex);
        watched = request;
    }

    // Stops watching. True when the caller has closed this request: the worker must not close it.
    bool Unwatch(HINTERNET request) {
        const std::lock_guard lock(mutex);
        watched = nullptr;
        return closed == request;
    }

    bool Abandoned() {
        const std::lock_guard lock(mutex);
        return abandoned;
    }

    void MarkReplied() {
        const std::lock_guard lock(mutex);
        replied = true;
    }
};

// Every call that takes a URL or a part of one is the ANSI one: it sends the bytes as they stand,
// where the wide one would send the path as UTF-8 and the query in the system's code page.

std::string Query(HINTERNET request, DWORD what) {
    std::string value(256, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        DWORD size = static_cast<DWORD>(value.size());
        DWORD index = 0;
        if (::HttpQueryInfoA(request, what, value.data(), &size, &index)) {
            value.resize(size);
            return value;
        }
        if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER) return {};
        value.resize(size + 1);
    }
    return {};
}

DWORD StatusCode(HINTERNET request) {
    DWORD status = 0;
    DWORD size = sizeof status;
    DWORD index = 0;
    if (!::HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size,
                          &index))
        return 0;
    return status;
}

// The length the headers promise, when they name one.
std::optional<unsigned long long> ContentLength(HINTERNET request) {
    const std::string value = Query(request, HTTP_QUERY_CONTENT_LENGTH);
    if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos ||
        value.size() > 18)
        return std::nullopt;
    return std::stoull(value);
}

bool IsRedirect(DWORD status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The absolute form of a Location value, or empty when it cannot be made.
std::string Resolve(const std::string& base, const std::string& location) {
    DWORD size = 0;
    ::InternetCombineUrlA(base.c_str(), location.c_str(), nullptr, &size, ICU_NO_ENCODE);
    if (size == 0) return {};
    std::string out(size, '\0');
    if (!::InternetCombineUrlA(base.c_str(), location.c_str(), out.data(), &size, ICU_NO_ENCODE))
        return {};
    out.resize(size);
    return out;
}

void SetTimeout(HINTERNET handle, DWORD option, std::chrono::milliseconds value) {
    DWORD ms = static_cast<DWORD>(std::clamp<long long>(value.count(), 1, 0x7FFFFFFF));
    ::InternetSetOptionW(handle, option, &ms, sizeof ms);
}

class WinInetHttpClient final : public HttpClient {
public:
    explicit WinInetHttpClient(HttpTimeouts timeouts) : m_timeouts(timeouts) {}

    PageResult Fetch(std::string_view url, const BodyRule& rule) override {
        PageResult result;
        if (!IsWebUrl(url)) {
            result.status = PageResult::Status::OpenFailed;
            return result;
        }
        // The system's proxy settings. No agent: the request carries only Host, as on Linux (an
        // empty agent text would still send an empty User-Agent header).
        win::InternetHandle session(
            ::InternetOpenA(nullptr, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
        if (!session) {
            result.status = PageResult::Status::SessionFailed;
            result.error = static_cast<int>(::GetLastError());
            return result;
        }
        auto transfer = std::make_shared<Transfer>();
        // The bytes the Linux fetch sends.
        std::thread worker([transfer, timeouts = m_timeouts, rule, session = std::move(session),
                            target = RequestUrl(url)]() mutable {
            PageResult outcome = Run(session.get(), target, timeouts, rule, *transfer);
            const std::lock_guard lock(transfer->mutex);
            transfer->result = std::move(outcome);
            transfer->done = true;
            transfer->finished.notify_all();
        });

        std::unique_lock lock(transfer->mutex);
        if (transfer->finished.wait_for(lock, m_timeouts.total,
                                        [&transfer] { return transfer->done; })) {
            lock.unlock();
            worker.join();
            return std::move(transfer->result);
        }
        transfer->abandoned = true;
        if (transfer->watched != nullptr) ::InternetCloseHandle(transfer->watched);
        transfer->closed = transfer->watched;
        transfer->watched = nullptr;
        // Opened but not read in time: the read delivers nothing.
        if (transfer->replied) {
            result.status = PageResult::Status::Ok;
        } else {
            result = OpenFailed(ERROR_INTERNET_TIMEOUT).result;
        }
        lock.unlock();
        worker.detach();
        return result;
    }

private:
    static PageResult Run(HINTERNET session, std::string current, const HttpTimeouts& timeouts,
                          const BodyRule& rule, Transfer& transfer) {
        for (int hop = 0; hop <= kMaxRedirects; ++hop) {
            Hop fetched = Open(session, current, timeouts, rule, transfer);
            if (!fetched.next) return Finish(fetched.result, rule);
            current = std::move(*fetched.next);
        }
        return OpenFailed(ERROR_HTTP_REDIRECT_FAILED).result;
    }

    static PageResult Finish(PageResult& result, const BodyRule& rule) {
        if (const std::size_t nul = result.body.find('\0');
            rule.cutAtNul && nul != std::string::npos)
            result.body.resize(nul);
        return std::move(result);
    }

    // What one request gives: the redirect's target to fetch next, or else the transfer's end.
    struct Hop {
        std::optional<std::string> next;
        PageResult result;
    };

    static Hop OpenFailed(DWORD error) {
        Hop hop;
        hop.result.status = PageResult::Status::OpenFailed;
        hop.result.error = static_cast<int>(error);
        return hop;
    }

    static Hop Open(HINTERNET session, const std::string& url, const HttpTimeouts& timeouts,
                    const BodyRule& rule, Transfer& transfer) {
        // Only the scheme and the authority are cracked: the path and the query are sent byte for
        // byte as the URL holds them, with no code page in between. The fragment never travels.
        const std::size_t separator = url.find("://");
        const std::size_t authorityEnd =
            separator == std::string::npos ? separator : url.find_first_of("/?#", separator + 3);
        const std::string head = url.substr(0, authorityEnd);
        URL_COMPONENTSA parts{};
        parts.dwStructSize = sizeof parts;
        parts.dwSchemeLength = 1;
        parts.dwHostNameLength = 1;
        if (!::InternetCrackUrlA(head.c_str(), static_cast<DWORD>(head.size()), 0, &parts) ||
            (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) ||
            parts.dwHostNameLength == 0) {
            return OpenFailed(ERROR_INTERNET_UNRECOGNIZED_SCHEME);
        }
        const std::string host(parts.lpszHostName, parts.dwHostNameLength);
        std::string object =
            authorityEnd == std::string::npos ? std::string() : url.substr(authorityEnd);
        object.resize(std::min(object.size(), object.find('#')));
        if (object.empty() || object[0] != '/') object.insert(0, "/");

        const win::InternetHandle connection(::InternetConnectA(
            session, host.c_str(), parts.nPort, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0));
        if (!connection) return OpenFailed(::GetLastError());
        DWORD flags = INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_RELOAD |
                      INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_NO_UI | INTERNET_FLAG_NO_AUTH |
                      INTERNET_FLAG_NO_AUTO_REDIRECT;
        if (parts.nScheme == INTERNET_SCHEME_HTTPS) flags |= INTERNET_FLAG_SECURE;
        win::InternetHandle request(::HttpOpenRequestA(connection.get(), "GET", object.c_str(),
                                                       nullptr, nullptr, nullptr, flags, 0));
        if (!request) return OpenFailed(::GetLastError());
        // Time-outs hold only on the request handle.
        SetTimeout(request.get(), INTERNET_OPTION_CONNECT_TIMEOUT, timeouts.connect);
        SetTimeout(request.get(), INTERNET_OPTION_SEND_TIMEOUT, timeouts.stall);
        SetTimeout(request.get(), INTERNET_OPTION_RECEIVE_TIMEOUT, timeouts.stall);

        transfer.Watch(request.get());
        const bool sent = ::HttpSendRequestA(request.get(), nullptr, 0, nullptr, 0);
        const DWORD sendError = ::GetLastError();
        if (!sent || transfer.Abandoned()) {
            if (transfer.Unwatch(request.get())) request.release();
            return OpenFailed(sent ? ERROR_INTERNET_TIMEOUT : sendError);
        }

        const DWORD status = StatusCode(request.get());
        if (status == 0) {
            // No status line: the connection ended before any reply.
            if (transfer.Unwatch(request.get())) request.release();
            return OpenFailed(ERROR_HTTP_INVALID_SERVER_RESPONSE);
        }
        if (IsRedirect(status)) {
            const std::string location = Query(request.get(), HTTP_QUERY_LOCATION);
            if (!location.empty()) {
                if (transfer.Unwatch(request.get())) request.release();
                std::string next = RequestUrl(Resolve(url, location));
                // Redirects stay on the web, and a request never leaves https for clear text.
                if (!RedirectAllowed(url, next)) {
                    return OpenFailed(IsWebUrl(next) ? ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR
                                                     : ERROR_INTERNET_UNRECOGNIZED_SCHEME);
                }
                return {std::move(next), {}};
            }
        }

        transfer.MarkReplied();
        Hop hop;
        hop.result.status = PageResult::Status::Ok;
        hop.result.body = ReadBody(request, rule.maxBytes, hop.result.cut, transfer);
        return hop;
    }

    // The reply's body, at most maxBytes bytes (`cut` when it reached them); empty when it could
    // not be read to its end.
    static std::string ReadBody(win::InternetHandle& request, std::size_t maxBytes, bool& cut,
                                Transfer& transfer) {
        std::string body;
        body.reserve(std::min<std::size_t>(maxBytes, 4096));
        bool complete = false;
        for (;;) {
            if (body.size() == maxBytes) {
                // The first maxBytes bytes are the reply; whatever follows is not waited for.
                cut = true;
                complete = true;
                break;
            }
            DWORD available = 0;
            if (!::InternetQueryDataAvailable(request.get(), &available, 0, 0)) break;
            if (available == 0) {
                complete = true;
                break;
            }
            const std::size_t room = maxBytes - body.size();
            const DWORD want = static_cast<DWORD>(
                std::min<std::size_t>({available, room, static_cast<std::size_t>(kReadChunk)}));
            const std::size_t at = body.size();
            body.resize(at + want);
            DWORD got = 0;
            if (!::InternetReadFile(request.get(), body.data() + at, want, &got)) {
                body.resize(at);
                break;
            }
            body.resize(at + got);
            if (got == 0) {
                complete = true;
                break;
            }
        }
        // WinINet takes a connection closed before the promised length for the body's end.
        if (complete && !cut) {
            const std::optional<unsigned long long> promised = ContentLength(request.get());
            if (promised && body.size() < *promised) complete = false;
        }
        if (transfer.Unwatch(request.get())) {
            request.release();
            complete = false;
        }
        // The page was opened but its body could not be read to its end: the read delivers
        // nothing, since a part could be a command list cut short.
        if (!complete) body.clear();
        return body;
    }

    HttpTimeouts m_timeouts;
};

}  // namespace

std::unique_ptr<HttpClient> CreateHttpClient(HttpTimeouts timeouts) {
    return std::make_unique<WinInetHttpClient>(timeouts);
}

}  // namespace qelv
