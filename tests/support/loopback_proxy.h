#pragma once

#include <QByteArrayList>
#include <QProcess>
#include <QString>
#include <memory>
#include <string>

namespace qelv::test {

// The proxy of support/loopback_proxy.py in its own process on 127.0.0.1: CONNECT tunnels and
// plain forwarding, to loopback targets only. Blocks; no event loop is needed.
class LoopbackProxy {
public:
    LoopbackProxy() = default;
    LoopbackProxy(const LoopbackProxy&) = delete;
    LoopbackProxy& operator=(const LoopbackProxy&) = delete;
    ~LoopbackProxy();

    bool Start();  // false, with the reason in Error(), when it cannot be started
    const QString& Error() const { return m_error; }
    std::string Url() const;  // "http://127.0.0.1:<port>"

    // The request lines it received so far, oldest first.
    QByteArrayList Requests();

private:
    std::unique_ptr<QProcess> m_process;
    int m_port = 0;
    QByteArrayList m_requests;
    QString m_error;
};

}  // namespace qelv::test
