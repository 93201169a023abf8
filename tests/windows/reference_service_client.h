#pragma once

#include <string>

#include "core/config.h"

namespace qelv::test {

// The reference service that a test fixture started on the build machine: its port and control
// token come from the file named by QELV_REFERENCE_SERVICE, or the one given to ConnectTo. Control
// requests go over a plain socket, outside the code under test; a service that speaks TLS takes
// them on a control port of its own.
class ReferenceServiceClient {
public:
    // False, with the reason in Error(), when the service is not known or not answering.
    bool Connect();
    // The same for the service whose state file is `stateFile`.
    bool ConnectTo(const std::string& stateFile);
    const std::string& Error() const { return m_error; }

    int Port() const { return m_port; }
    std::string BaseUrl() const;  // "http://127.0.0.1:<port>", or "https://..." over TLS
    std::string CheckPassUrl() const;
    Config CreateConfig() const;

    // POST of a JSON body to a control path ("/control/push", ...); true on status 200.
    bool Post(const std::string& path, const std::string& json);
    bool PushReply(const std::string& json) { return Post("/control/push", json); }
    bool Reset() { return Post("/control/reset", "{}"); }
    // GET of a control path; the body, or empty when the status is not 200.
    std::string Get(const std::string& path);

private:
    std::string Scheme() const { return m_controlPort != 0 ? "https" : "http"; }
    int ControlPort() const { return m_controlPort != 0 ? m_controlPort : m_port; }
    std::string Exchange(const std::string& request, int* status);

    int m_port = 0;
    int m_controlPort = 0;
    std::string m_token;
    std::string m_error;
};

// A loopback port on which nothing listens.
int ClosedPort();

}  // namespace qelv::test
