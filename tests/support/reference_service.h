#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "core/config.h"

namespace qelv::test {

// The reference service of tools/ in its own process, on a free port of 127.0.0.1, with the
// build's signing values. Control requests carry the token the service printed at start.
// Everything here blocks; no event loop is needed.
class ReferenceService {
public:
    ReferenceService() = default;
    ReferenceService(const ReferenceService&) = delete;
    ReferenceService& operator=(const ReferenceService&) = delete;
    ~ReferenceService();

    // False (with the reason in Error()) when python3 or the script cannot be started.
    bool Start();
    // The same speaking HTTPS with the given PEM files (see TestCertificates); control requests
    // then go to a plain port of their own, which the client under test is never told.
    bool StartTls(const std::string& certificateFile, const std::string& keyFile);
    void Stop();
    const QString& Error() const { return m_error; }

    int Port() const { return m_port; }
    std::string HostPort() const;  // "127.0.0.1:<port>"
    std::string BaseUrl() const;   // "http://127.0.0.1:<port>", or "https://..." over TLS
    std::string CheckPassUrl() const;

    // The build's configuration with the main host on this service (mirrors too, by default), and
    // the scheme that the service speaks.
    Config CreateConfig() const;

    // Replies for the next check-pass requests ({"reply": ...}, {"fault": ...}, see the script).
    bool SetReplies(const QJsonArray& replies);
    bool PushReply(const QJsonObject& reply);
    bool PushCommands(const std::string& finishText);  // {"reply": finishText}
    bool SetDefault(const QJsonObject& reply);
    bool Reset();

    // Every request recorded so far, oldest first; with a kind ("checkpass", "login", "report",
    // "help", "announcement", "other") only those. A check-pass record holds the password only as
    // "***" in "params" and as "password_md5".
    QJsonArray Requests() const;
    QJsonArray Requests(const QString& kind) const;

    // Checks a browser-login URL with the script's own rules: {"valid", "kind", "params",
    // "query_hex", "problems"}.
    QJsonObject VerifyLoginUrl(const std::string& url, const std::string& password) const;

    static QString ScriptPath();
    static QStringList SigningArguments();

private:
    bool Launch(const QStringList& extraArguments);
    std::string ControlUrl() const;
    bool Post(const std::string& path, const QByteArray& body);

    std::unique_ptr<QProcess> m_process;
    std::string m_scheme = "http";
    int m_port = 0;
    int m_controlPort = 0;
    std::string m_token;
    QString m_error;
};

// A loopback port on which nothing listens.
int ClosedPort();

// A browser executable (a small shell script in a temporary folder) that records each start's
// arguments, byte for byte.
class FakeBrowser {
public:
    FakeBrowser();
    bool Valid() const { return m_valid; }
    std::string Path() const;  // bytes of the path, ASCII
    std::vector<QByteArrayList> Launches() const;
    // Waits until at least `count` starts were recorded, or the time is up.
    std::vector<QByteArrayList> WaitForLaunches(std::size_t count, int timeoutMs = 10000) const;

private:
    QTemporaryDir m_dir;
    bool m_valid = false;
};

// GET and POST (JSON) of a URL with libcurl, for tests that need a client outside the product.
// No control token is sent.
QByteArray PlainGet(const std::string& url, long* status = nullptr);
QByteArray PlainPost(const std::string& url, const QByteArray& body, long* status = nullptr);

}  // namespace qelv::test
