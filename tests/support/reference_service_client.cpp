/*
 * Drives a reference service instance over plain HTTP/1.0 with hand-built requests. Launch() reads
 * the running service's port and token from the state file, asks that service for an instance and
 * keeps the port, token and control port it answers with; the other control calls then go to the
 * instance through Control(). Stop() closes the instance and forgets its values. JSON is written
 * and picked apart as text here, so no JSON library is needed.
 */
#include "support/reference_service_client.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/loopback_socket.h"
#include "support/service_address.h"

namespace qelv::test {
namespace {

// What JSON must escape, as Python's json module writes it; every other byte is passed to `other`.
template <typename Other>
std::string Quoted(std::string_view text, Other other) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
                    out += escape;
                } else {
                    other(out, static_cast<unsigned char>(c));
                }
        }
    }
    return out + "\"";
}

// Status 0 means that no answer came or that it had no readable status.
struct Reply {
    int status = 0;
    std::string body;
};

// One HTTP/1.0 exchange: the service answers and closes.
Reply Exchange(const std::string& address, int port, const std::string& method,
               const std::string& target, std::string_view json, const std::string& token) {
    std::ostringstream request;
    request << method << ' ' << target << " HTTP/1.0\r\nHost: " << address << ':' << port << "\r\n";
    if (!token.empty()) request << "X-Control-Token: " << token << "\r\n";
    if (method == "POST") {
        // The length counts bytes, not characters, which is what the service must read after the
        // blank line.
        request << "Content-Type: application/json\r\nContent-Length: " << json.size() << "\r\n";
    }
    request << "Connection: close\r\n\r\n" << json;
    const std::optional<std::string> reply = ExchangeOverTcp(address, port, request.str());
    if (!reply) return {};
    // "HTTP/1.0 200 OK\r\n..."
    Reply out;
    const std::size_t blank = reply->find(' ');
    // In "HTTP/1.0 200 OK" the first blank is at index 8; atoi() starts at 9 and stops at the next
    // blank, giving 200.
    if (blank != std::string::npos) out.status = std::atoi(reply->c_str() + blank + 1);
    const std::size_t body = reply->find("\r\n\r\n");
    if (body != std::string::npos) out.body = reply->substr(body + 4);
    return out;
}

// The number or the text after "name": in the service's flat JSON answer.
std::string Field(const std::string& json, const std::string& name) {
    // The blank after the colon is part of the key, as Python's json module writes it by default.
    // From {"port": 8123, "token": "ab"}, "port" gives 8123 and "token" gives ab without its
    // quotes. A missing name gives an empty string.
    const std::string key = "\"" + name + "\": ";
    std::size_t at = json.find(key);
    if (at == std::string::npos) return {};
    at += key.size();
    if (json[at] == '"') {
        const std::size_t end = json.find('"', at + 1);
        return end == std::string::npos ? std::string() : json.substr(at + 1, end - at - 1);
    }
    return json.substr(at, json.find_first_of(",}", at) - at);
}

// "http://host[:port]/target" as its parts; false for any other form.
bool SplitHttpUrl(const std::string& url, std::string* host, int* port, std::string* target) {
    const std::string scheme = "http://";
    if (url.rfind(scheme, 0) != 0) return false;
    const std::size_t slash = url.find('/', scheme.size());
    const std::string authority = url.substr(scheme.size(), slash - scheme.size());
    *target = slash == std::string::npos ? "/" : url.substr(slash);
    const std::size_t colon = authority.find(':');
    *host = authority.substr(0, colon);
    *port = colon == std::string::npos ? 80 : std::atoi(authority.c_str() + colon + 1);
    return true;
}

// What reference_service.sh wrote of the running service.
struct HostState {
    int port = 0;
    std::string token;
    std::string certificates;
};

// A file that cannot be opened leaves the port at 0 and the token empty, which Launch() reports as
// a service that is not running.
HostState ReadHostState(const std::string& file) {
    HostState state;
    std::ifstream in(file);
    for (std::string word; in >> word;) {
        if (word == "PORT") in >> state.port;
        if (word == "TOKEN") in >> state.token;
        // The folder is read to the end of its line, since a path may hold blanks; std::ws drops
        // the blank before it.
        if (word == "CERTIFICATES") std::getline(in >> std::ws, state.certificates);
    }
    return state;
}

Reply Plain(const std::string& url, const std::string& method, std::string_view json) {
    std::string host, target;
    int port = 0;
    // A URL of another form sends nothing and gives status 0, like a connection that failed.
    if (!SplitHttpUrl(url, &host, &port, &target)) return {};
    return Exchange(host, port, method, target, json, {});
}

}  // namespace

std::string JsonString(std::string_view text) {
    return Quoted(text, [](std::string& out, unsigned char c) { out += static_cast<char>(c); });
}

std::string JsonBytes(std::string_view bytes) {
    return Quoted(bytes, [](std::string& out, unsigned char c) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // A byte from 0x80 up becomes the two UTF-8 bytes of the character with its value:
            // 0xD5 gives 0xC3 0x95, which is U+00D5.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    });
}

std::string PlainGet(const std::string& url, int* status) {
    Reply reply = Plain(url, "GET", {});
    if (status != nullptr) *status = reply.status;
    return std::move(reply.body);
}

std::string PlainPost(const std::string& url, std::string_view json, int* status) {
    Reply reply = Plain(url, "POST", json);
    if (status != nullptr) *status = reply.status;
    return std::move(reply.body);
}

std::string ReferenceServiceClient::FixtureState() { return QELV_SERVICE_STATE; }

ReferenceServiceClient::ReferenceServiceClient(std::string hostState)
    : m_hostState(std::move(hostState)) {}

ReferenceServiceClient::~ReferenceServiceClient() { Stop(); }

bool ReferenceServiceClient::Start() { return Launch("{}"); }

bool ReferenceServiceClient::StartTls(const std::string& certificateFile,
                                      const std::string& keyFile) {
    return Launch("{\"tls_cert\": " + JsonString(certificateFile) +
                  ", \"tls_key\": " + JsonString(keyFile) + "}");
}

bool ReferenceServiceClient::Launch(const std::string& request) {
    // An earlier instance is closed first, while its port and token are still known; once they are
    // overwritten it could no longer be reached.
    Stop();
    const HostState host = ReadHostState(m_hostState);
    m_hostPort = host.port;
    m_hostToken = host.token;
    if (m_hostPort == 0 || m_hostToken.empty()) {
        m_error = "no port and token in " + m_hostState +
                  ": the reference service's fixture (reference_service_start) did not run";
        return false;
    }
    std::string answer;
    // The request goes to the running service with its own token, as the instance does not exist
    // yet.
    if (!Control("POST", "/control/instance", request, &answer, true)) {
        m_error = "the reference service on port " + std::to_string(m_hostPort) +
                  " started no instance: " + answer;
        return false;
    }
    m_port = std::atoi(Field(answer, "port").c_str());
    m_token = Field(answer, "token");
    // A plain instance's answer names no control port, so Field() gives an empty string and atoi()
    // 0. A control port other than 0 therefore marks an instance that speaks TLS.
    m_controlPort = std::atoi(Field(answer, "control").c_str());
    m_scheme = m_controlPort != 0 ? "https" : "http";
    if (m_port == 0 || m_token.empty()) {
        m_error = "the reference service's answer names no port and token: " + answer;
        return false;
    }
    return true;
}

void ReferenceServiceClient::Stop() {
    // Port 0 means that nothing was started, so repeated calls and the destructor do no harm. The
    // close request needs the port and token, which is why they are cleared after it.
    if (m_port != 0) Control("POST", "/control/close", "{}");
    m_port = 0;
    m_controlPort = 0;
    m_token.clear();
}

bool ReferenceServiceClient::Control(const std::string& method, const std::string& path,
                                     std::string_view json, std::string* body, bool host) const {
    // An instance on port 8443 with control port 9001 is controlled through 9001, as Exchange()
    // speaks no TLS; without a control port its own port serves. The token has to match the
    // service chosen here.
    const int port = host ? m_hostPort : m_controlPort != 0 ? m_controlPort : m_port;
    Reply reply = Exchange("127.0.0.1", port, method, path, json, host ? m_hostToken : m_token);
    if (body != nullptr) *body = std::move(reply.body);
    return reply.status == 200;
}

std::string ReferenceServiceClient::HostPort() const {
    return ServiceAddress{m_port, m_scheme}.HostPort();
}

std::string ReferenceServiceClient::BaseUrl() const {
    return ServiceAddress{m_port, m_scheme}.BaseUrl();
}

std::string ReferenceServiceClient::CheckPassUrl() const {
    return ServiceAddress{m_port, m_scheme}.CheckPassUrl();
}

Config ReferenceServiceClient::CreateConfig() const {
    return ServiceAddress{m_port, m_scheme}.CreateConfig();
}

std::string ReferenceServiceClient::CertificateFile(std::string_view name) const {
    // The state file is read anew, so this works before StartTls(), which needs these paths.
    return ReadHostState(m_hostState).certificates + "/" + std::string(name);
}

bool ReferenceServiceClient::SetReplies(std::string_view jsonArray) {
    return Control("POST", "/control/replies", jsonArray);
}

bool ReferenceServiceClient::PushReply(std::string_view json) {
    return Control("POST", "/control/push", json);
}

bool ReferenceServiceClient::PushCommands(std::string_view finishText) {
    // The service sends the reply in GBK; JSON carries it as Unicode.
    return PushReply("{\"reply\": " + JsonString(finishText) + "}");
}

bool ReferenceServiceClient::SetDefault(std::string_view json) {
    return Control("POST", "/control/default", json);
}

bool ReferenceServiceClient::Reset() { return Control("POST", "/control/reset", "null"); }

std::string ReferenceServiceClient::Requests(std::string_view kind) const {
    std::string body;
    const std::string query = kind.empty() ? "" : "?kind=" + std::string(kind);
    // On failure the caller gets an empty string, not the body of the error answer.
    return Control("GET", "/control/requests" + query, {}, &body) ? body : std::string();
}

std::string ReferenceServiceClient::VerifyLoginUrl(std::string_view url,
                                                   std::string_view password) const {
    std::string body;
    // Both values may hold bytes that are not UTF-8, such as GBK, so they travel as one character
    // per byte.
    const std::string json =
        "{\"url\": " + JsonBytes(url) + ", \"password\": " + JsonBytes(password) + "}";
    return Control("POST", "/control/verify", json, &body) ? body : std::string();
}

}  // namespace qelv::test
