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
#include "platform/http.h"
#include "platform/windows/handles.h"
#include "platform/windows/text_codec.h"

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

std::wstring Query(HINTERNET request, DWORD what) {
    std::wstring value(256, L'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        DWORD size = static_cast<DWORD>(value.size() * sizeof(wchar_t));
        DWORD index = 0;
        if (::HttpQueryInfoW(request, what, value.data(), &size, &index)) {
            value.resize(size / sizeof(wchar_t));
            return value;
        }
        if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER) return {};
        value.resize(size / sizeof(wchar_t) + 1);
    }
    return {};
}

DWORD StatusCode(HINTERNET request) {
    DWORD status = 0;
    DWORD size = sizeof status;
    DWORD index = 0;
    if (!::HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size,
                          &index))
        return 0;
    return status;
}

bool IsRedirect(DWORD status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The absolute form of a Location value, or empty when it cannot be made.
std::wstring Resolve(const std::wstring& base, const std::wstring& location) {
    DWORD size = 0;
    ::InternetCombineUrlW(base.c_str(), location.c_str(), nullptr, &size, ICU_NO_ENCODE);
    if (size == 0) return {};
    std::wstring out(size, L'\0');
    if (!::InternetCombineUrlW(base.c_str(), location.c_str(), out.data(), &size, ICU_NO_ENCODE))
        return {};
    out.resize(size);
    return out;
}

bool StartsWithNoCase(std::wstring_view text, std::wstring_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](wchar_t a, wchar_t b) { return ::towlower(a) == ::towlower(b); });
}

void SetTimeout(HINTERNET handle, DWORD option, std::chrono::milliseconds value) {
    DWORD ms = static_cast<DWORD>(std::clamp<long long>(value.count(), 1, 0x7FFFFFFF));
    ::InternetSetOptionW(handle, option, &ms, sizeof ms);
}

class WinInetHttpClient final : public HttpClient {
public:
    explicit WinInetHttpClient(HttpTimeouts timeouts) : m_timeouts(timeouts) {}

    PageResult Get(std::string_view url) override {
        PageResult result;
        if (!IsWebUrl(url)) {
            result.status = PageResult::Status::OpenFailed;
            return result;
        }
        // The system's proxy settings. No agent: the request carries only Host, as on Linux (an
        // empty agent text would still send an empty User-Agent header).
        win::InternetHandle session(
            ::InternetOpenW(nullptr, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
        if (!session) {
            result.status = PageResult::Status::SessionFailed;
            result.error = static_cast<int>(::GetLastError());
            return result;
        }
        auto transfer = std::make_shared<Transfer>();
        std::thread worker([transfer, timeouts = m_timeouts, session = std::move(session),
                            target = win::WideFromGbk(url)]() mutable {
            PageResult outcome = Run(session.get(), target, timeouts, *transfer);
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
    static PageResult Run(HINTERNET session, std::wstring current, const HttpTimeouts& timeouts,
                          Transfer& transfer) {
        for (int hop = 0; hop <= kMaxRedirects; ++hop) {
            Hop fetched = Fetch(session, current, timeouts, transfer);
            if (!fetched.next) return Finish(fetched.result);
            current = std::move(*fetched.next);
        }
        return OpenFailed(ERROR_HTTP_REDIRECT_FAILED).result;
    }

    static PageResult Finish(PageResult& result) {
        if (const std::size_t nul = result.body.find('\0'); nul != std::string::npos)
            result.body.resize(nul);
        return std::move(result);
    }

    // What one request gives: the redirect's target to fetch next, or else the transfer's end.
    struct Hop {
        std::optional<std::wstring> next;
        PageResult result;
    };

    static Hop OpenFailed(DWORD error) {
        Hop hop;
        hop.result.status = PageResult::Status::OpenFailed;
        hop.result.error = static_cast<int>(error);
        return hop;
    }

    static Hop Fetch(HINTERNET session, const std::wstring& url, const HttpTimeouts& timeouts,
                     Transfer& transfer) {
        URL_COMPONENTSW parts{};
        parts.dwStructSize = sizeof parts;
        parts.dwSchemeLength = 1;
        parts.dwHostNameLength = 1;
        parts.dwUrlPathLength = 1;
        parts.dwExtraInfoLength = 1;
        if (!::InternetCrackUrlW(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts) ||
            (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) ||
            parts.dwHostNameLength == 0) {
            return OpenFailed(ERROR_INTERNET_UNRECOGNIZED_SCHEME);
        }
        const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
        std::wstring object(parts.lpszUrlPath ? parts.lpszUrlPath : L"", parts.dwUrlPathLength);
        // The fragment never travels.
        std::wstring extra(parts.lpszExtraInfo ? parts.lpszExtraInfo : L"",
                           parts.dwExtraInfoLength);
        extra = extra.substr(0, extra.find(L'#'));
        object += extra;
        if (object.empty() || object[0] != L'/') object.insert(0, L"/");

        const win::InternetHandle connection(::InternetConnectW(
            session, host.c_str(), parts.nPort, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0));
        if (!connection) return OpenFailed(::GetLastError());
        DWORD flags = INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_RELOAD |
                      INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_NO_UI | INTERNET_FLAG_NO_AUTH |
                      INTERNET_FLAG_NO_AUTO_REDIRECT;
        if (parts.nScheme == INTERNET_SCHEME_HTTPS) flags |= INTERNET_FLAG_SECURE;
        win::InternetHandle request(::HttpOpenRequestW(connection.get(), L"GET", object.c_str(),
                                                       nullptr, nullptr, nullptr, flags, 0));
        if (!request) return OpenFailed(::GetLastError());
        // Time-outs hold only on the request handle.
        SetTimeout(request.get(), INTERNET_OPTION_CONNECT_TIMEOUT, timeouts.connect);
        SetTimeout(request.get(), INTERNET_OPTION_SEND_TIMEOUT, timeouts.stall);
        SetTimeout(request.get(), INTERNET_OPTION_RECEIVE_TIMEOUT, timeouts.stall);

        transfer.Watch(request.get());
        const bool sent = ::HttpSendRequestW(request.get(), nullptr, 0, nullptr, 0);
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
            const std::wstring location = Query(request.get(), HTTP_QUERY_LOCATION);
            if (!location.empty()) {
                if (transfer.Unwatch(request.get())) request.release();
                std::wstring next = Resolve(url, location);
                // Redirects stay on the web: http and https only.
                if (!StartsWithNoCase(next, L"http://") && !StartsWithNoCase(next, L"https://"))
                    return OpenFailed(ERROR_INTERNET_UNRECOGNIZED_SCHEME);
                return {std::move(next), {}};
            }
        }

        transfer.MarkReplied();
        Hop hop;
        hop.result.status = PageResult::Status::Ok;
        hop.result.body = ReadBody(request, transfer);
        return hop;
    }

    // The reply's body, at most kMaxBody bytes; empty when it could not be read to its end.
    static std::string ReadBody(win::InternetHandle& request, Transfer& transfer) {
        std::string body;
        body.reserve(4096);
        bool complete = false;
        for (;;) {
            DWORD available = 0;
            if (!::InternetQueryDataAvailable(request.get(), &available, 0, 0)) break;
            if (available == 0) {
                complete = true;
                break;
            }
            const std::size_t room = kMaxBody - body.size();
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
            if (got == 0 || body.size() == kMaxBody) {
                // The first kMaxBody bytes are the reply.
                complete = true;
                break;
            }
        }
        if (transfer.Unwatch(request.get())) {
            request.release();
            complete = false;
        }
        // The page was opened but its body could not be read: the read delivers nothing.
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
