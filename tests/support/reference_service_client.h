#pragma once

#include <string>
#include <string_view>

#include "core/config.h"

namespace qelv::test {

// A reference service of tools/ for one test: an instance that the service a CTest fixture keeps
// running (tests/CMakeLists.txt) starts on request, with a free port of its own on 127.0.0.1 to
// 127.0.0.4, its own records and replies, and the build's signing values, so that tests that run
// side by side never see each other's requests. Its control requests go over a plain loopback
// socket, never through the fetch under test; over TLS they go to a plain control port of the
// instance's own, which the client under test is never told. Everything here blocks; the instance
// ends with this object.
class ReferenceServiceClient {
public:
    // `hostState`: the file in which reference_service.sh left the running service's port, token
    // and certificate folder; by default the fixture's.
    explicit ReferenceServiceClient(std::string hostState = FixtureState());
    ReferenceServiceClient(const ReferenceServiceClient&) = delete;
    ReferenceServiceClient& operator=(const ReferenceServiceClient&) = delete;
    ~ReferenceServiceClient();

    // False, with the reason in Error(), when the running service is not known or not answering.
    bool Start();
    // The same speaking HTTPS with the given PEM files of the service's machine.
    bool StartTls(const std::string& certificateFile, const std::string& keyFile);
    void Stop();
    const std::string& Error() const { return m_error; }

    int Port() const { return m_port; }
    std::string HostPort() const;  // "127.0.0.1:<port>"
    std::string BaseUrl() const;   // "http://127.0.0.1:<port>", or "https://..." over TLS
    std::string CheckPassUrl() const;
    // The build's configuration with every station on this service, and its scheme.
    Config CreateConfig() const;
    // A file that test_certificates.sh made beside the running service ("good.pem",
    // "server.key", ...), as the service's machine names it.
    std::string CertificateFile(std::string_view name) const;

    // Replies for the next check-pass requests, as JSON ({"reply": ...}, {"fault": ...}; see the
    // script); true when the service took them.
    bool SetReplies(std::string_view jsonArray);
    bool PushReply(std::string_view json);
    bool PushCommands(std::string_view finishText);  // {"reply": finishText}, UTF-8
    bool SetDefault(std::string_view json);
    bool Reset();

    // The requests recorded so far as the service's JSON array, oldest first; with a kind
    // ("checkpass", "login", "report", "help", "announcement", "plain", "other") only those.
    // A check-pass record holds the password only as "***" in "params" and as "password_md5".
    std::string Requests(std::string_view kind = {}) const;
    // A browser-login URL checked with the service's own rules, as JSON: {"valid", "kind",
    // "params", "query_hex", "problems"}.
    std::string VerifyLoginUrl(std::string_view url, std::string_view password) const;

    // Where the fixture leaves the state of the service it starts.
    static std::string FixtureState();

private:
    bool Launch(const std::string& request);
    // A control request to this instance (or, with `host`, to the running service); the body, or
    // nothing when the status is not 200.
    bool Control(const std::string& method, const std::string& path, std::string_view json,
                 std::string* body = nullptr, bool host = false) const;

    std::string m_hostState;
    int m_hostPort = 0;
    std::string m_hostToken;
    std::string m_scheme = "http";
    int m_port = 0;
    int m_controlPort = 0;
    std::string m_token;
    std::string m_error;
};

// A JSON string of `text`, quotes included: UTF-8 as it stands, what JSON must escape escaped.
std::string JsonString(std::string_view text);
// A JSON string of the bytes, each as the character of its value (U+0000 to U+00FF), as the service
// reads a password and as its records show what it read as Latin-1.
std::string JsonBytes(std::string_view bytes);

// GET and POST (JSON) of an http URL on loopback, outside the code under test, without the control
// token; the body, and the status (0 when nothing came).
std::string PlainGet(const std::string& url, int* status = nullptr);
std::string PlainPost(const std::string& url, std::string_view json, int* status = nullptr);

}  // namespace qelv::test
