#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/ports/browser_launcher.h"
#include "core/ports/http_client.h"

// Answers a GET only once the test lets it go; a test that never does still ends. `onFetch` runs
// on the fetch's thread as the GET begins.
class HeldHttpClient : public qelv::HttpClient {
public:
    explicit HeldHttpClient(std::string body = "finish:info=held") : m_body(std::move(body)) {}

    qelv::PageResult Fetch(std::string_view, const qelv::BodyRule&) override {
        if (onFetch) onFetch();
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::seconds(20), [this] { return m_released; });
        m_released = false;
        qelv::PageResult result;
        result.status = qelv::PageResult::Status::Ok;
        result.body = m_body;
        return result;
    }
    void Release() {
        {
            std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_changed.notify_all();
    }

    std::function<void()> onFetch;

private:
    const std::string m_body;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_released = false;
};

// Records every page it is asked to open, and opens none.
class PageRecorder : public qelv::BrowserLauncher {
public:
    bool OpenInDefaultBrowser(std::string_view url) override {
        opened.emplace_back(url);
        return true;
    }
    bool StartBrowser(std::string_view, std::string_view url) override {
        opened.emplace_back(url);
        return true;
    }

    std::vector<std::string> opened;
};
