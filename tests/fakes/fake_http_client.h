#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/ports/http_client.h"

namespace qelv::test {

// The pages of a made-up network. A fetch is recorded, `onFetch` runs (on the fetch's thread),
// a held client waits until the test lets that fetch go (a test that never does still ends), and
// the answer is the next of `replies` while any are left, else the page of the address in `pages`,
// else `otherwise`; with `real`, the real fetch's. With `applyRules` a body is cut by the fetch's
// rule as the backends cut it. Fetches may come from any thread.
class FakeHttpClient : public HttpClient {
public:
    PageResult Fetch(std::string_view url, const BodyRule& rule) override {
        {
            const std::lock_guard lock(m_mutex);
            m_asked.emplace_back(url);
        }
        if (onFetch) onFetch(url);
        PageResult result = Answer(url, rule);
        if (applyRules && result.status == PageResult::Status::Ok) Cut(result, rule);
        return result;
    }

    // Lets one held fetch go, the one waiting or else the next.
    void Release() {
        {
            const std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_changed.notify_all();
    }

    // Every address asked for so far, in turn.
    std::vector<std::string> Asked() {
        const std::lock_guard lock(m_mutex);
        return m_asked;
    }

    std::vector<PageResult> replies;
    std::map<std::string, std::string> pages;
    PageResult otherwise;  // fails to open
    bool held = false;
    bool applyRules = false;
    std::function<void(std::string_view url)> onFetch;
    std::shared_ptr<HttpClient> real;

private:
    PageResult Answer(std::string_view url, const BodyRule& rule) {
        std::unique_lock lock(m_mutex);
        if (held) {
            m_changed.wait_for(lock, std::chrono::seconds(20), [this] { return m_released; });
            m_released = false;
        }
        if (real) {
            lock.unlock();
            return real->Fetch(url, rule);
        }
        if (!replies.empty()) {
            PageResult next = std::move(replies.front());
            replies.erase(replies.begin());
            return next;
        }
        const auto page = pages.find(std::string(url));
        if (page != pages.end()) return {.status = PageResult::Status::Ok, .body = page->second};
        return otherwise;
    }

    static void Cut(PageResult& result, const BodyRule& rule) {
        if (result.body.size() >= rule.maxBytes) {
            result.body.resize(rule.maxBytes);
            result.cut = true;
        }
        if (const std::size_t nul = result.body.find('\0');
            rule.cutAtNul && nul != std::string::npos)
            result.body.resize(nul);
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_released = false;
    std::vector<std::string> m_asked;
};

// A fetch that answers every GET with `body`, each only once the test lets it go.
inline std::shared_ptr<FakeHttpClient> HeldFetch(std::string body = "finish:info=held") {
    auto http = std::make_shared<FakeHttpClient>();
    http->held = true;
    http->otherwise = {.status = PageResult::Status::Ok, .body = std::move(body)};
    return http;
}

}  // namespace qelv::test
