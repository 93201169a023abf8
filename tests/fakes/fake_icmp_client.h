/*
 * Simulates pings for code that probes several hosts from several threads. The factory records the
 * host and the calling thread, then makes a client, which counts itself until it is destroyed. An
 * echo waits while echoes are held, then takes the host's next scripted status or asks the
 * fallback. Factory and clients share one FakeEchoes, so a test can still read the counts after
 * the clients are gone.
 */
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/ports/icmp_client.h"

namespace qelv::test {

// The echoes the probes get: for each host the statuses in turn (nothing: the echo fails), then
// what `otherwise` gives for it (a time-out unless a test says). Echoes can be held until released;
// hosts, probe threads, echoes, live and overlapping clients are counted.
struct FakeEchoes {
    // Guards the flag, the scripted answers and the two records; the atomic counters are read
    // without it.
    std::mutex lock;
    std::condition_variable released;
    bool holding = false;
    std::map<std::string, std::deque<std::optional<EchoStatus>>> answers;
    std::vector<std::string> hostsAsked;
    std::set<std::thread::id> probeThreads;
    std::atomic<int> echoes{0};
    std::atomic<int> active{0};
    std::atomic<int> mostActive{0};
    std::atomic<int> clientsAlive{0};
    // Ping calls this with the lock held, so it must not call Release or HostsAsked: the mutex is
    // not recursive and the thread would block itself.
    std::function<std::optional<EchoStatus>(const std::string& host)> otherwise =
        [](const std::string&) { return EchoStatus{}; };
    IcmpSocketKind socketKind = IcmpSocketKind::Raw;

    void Release() {
        // Clearing the flag under the lock keeps a waiting echo from missing the wake-up. One call
        // frees every waiter, and later echoes pass until the flag is set again.
        std::lock_guard guard(lock);
        holding = false;
        released.notify_all();
    }
    std::size_t HostsAsked() {
        std::lock_guard guard(lock);
        return hostsAsked.size();
    }
};

class FakeEchoClient : public IcmpClient {
public:
    FakeEchoClient(std::shared_ptr<FakeEchoes> net, std::string host)
        : m_net(std::move(net)), m_host(std::move(host)) {
        int now = ++m_net->active;
        int most = m_net->mostActive;
        // A failed exchange reloads `most`, so a client that counted 3 gives up once another has
        // stored 4, and the peak never drops.
        while (now > most && !m_net->mostActive.compare_exchange_weak(most, now)) {
        }
        ++m_net->clientsAlive;
    }
    ~FakeEchoClient() override {
        --m_net->active;
        --m_net->clientsAlive;
    }

    std::optional<EchoStatus> Ping() override {
        // Counted before the wait, so a test can see that a held echo has started.
        ++m_net->echoes;
        std::unique_lock guard(m_net->lock);
        m_net->released.wait(guard, [&] { return !m_net->holding; });
        auto& queue = m_net->answers[m_host];
        if (queue.empty()) return m_net->otherwise(m_host);
        // An empty optional in the queue is a failed echo and uses up a turn like any status.
        std::optional<EchoStatus> status = queue.front();
        queue.pop_front();
        return status;
    }
    IcmpSocketKind SocketKind() const override { return m_net->socketKind; }

private:
    std::shared_ptr<FakeEchoes> m_net;
    std::string m_host;
};

// Echo clients made by a function of the test's own.
class EchoClientsFrom final : public IcmpClientFactory {
public:
    using Make = std::function<std::unique_ptr<IcmpClient>(const std::string& host)>;
    explicit EchoClientsFrom(Make make) : m_make(std::move(make)) {}
    std::unique_ptr<IcmpClient> Create(const std::string& host) override { return m_make(host); }

private:
    Make m_make;
};

inline std::shared_ptr<IcmpClientFactory> EchoClients(EchoClientsFrom::Make make) {
    return std::make_shared<EchoClientsFrom>(std::move(make));
}

inline std::shared_ptr<IcmpClientFactory> FakeEchoFactory(std::shared_ptr<FakeEchoes> net) {
    return EchoClients([net](const std::string& host) -> std::unique_ptr<IcmpClient> {
        {
            std::lock_guard guard(net->lock);
            net->hostsAsked.push_back(host);
            net->probeThreads.insert(std::this_thread::get_id());
        }
        return std::make_unique<FakeEchoClient>(net, host);
    });
}

}  // namespace qelv::test
