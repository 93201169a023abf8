#pragma once

// The rules that every backend's fetch keeps, held against the reference service on loopback:
// http_contract.cpp and https_contract.cpp are built into the tests of each system. A system's own
// file adds rows of its own to these tests, and the tests of what only it has.

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <ostream>
#include <string>

#include "core/ports/http_client.h"
#include "support/reference_service_client.h"

namespace qelv::test {

// How often `part` stands in `text`: the service's records are read as the text it sends.
inline std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// "kind": "<kind>" as a record holds it.
inline std::string Kind(const std::string& kind) { return "\"kind\": \"" + kind + "\""; }

// A service of its own for each test.
class HttpAgainstService : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(service.Start()) << service.Error(); }

    // A signed check-pass request of the service's own configuration.
    std::string CheckPassUrlFor(const std::string& user, const std::string& password) const;

    ReferenceServiceClient service;
};

// A fault the service answers the check-pass request with, and what the login then gets.
struct FaultRow {
    const char* name;
    const char* reply;  // JSON for the service
    PageResult::Status status = PageResult::Status::Ok;
    std::size_t size = std::string::npos;  // of the body; npos: not checked
    const char* cut = "";                  // CutReply of the body
};

inline void PrintTo(const FaultRow& row, std::ostream* os) { *os << row.name; }

class Faults : public HttpAgainstService, public testing::WithParamInterface<FaultRow> {};

// A byte every 0.1 s for `seconds`, before the headers end or in the body, then the rest of a
// reply; the stall time-out (5 s) never fires, so only the overall limit can end it early.
struct TrickleRow {
    const char* name;
    bool inHead = false;
    int seconds = 6;
    std::chrono::milliseconds total = HttpTimeouts{}.total;
    PageResult::Status status = PageResult::Status::Ok;
    const char* cut = "";                  // CutReply of the body
    std::size_t size = std::string::npos;  // of the body; npos: not checked
};

inline void PrintTo(const TrickleRow& row, std::ostream* os) { *os << row.name; }

class Trickle : public HttpAgainstService, public testing::WithParamInterface<TrickleRow> {};

// The service's TLS instances, with the certificates that the fixture made beside it.
class Https : public testing::Test {
protected:
    void StartService(const char* certificate) {
        ASSERT_TRUE(service.StartTls(service.CertificateFile(certificate),
                                     service.CertificateFile("server.key")))
            << service.Error();
    }

    // This system's fetch trusting the tests' throw-away authority beside the system's own.
    std::unique_ptr<HttpClient> TrustingClient(HttpTimeouts timeouts) const;

    // Nothing ever reached the service in clear text, on its port or elsewhere.
    void ExpectNothingPlain() const {
        const std::string plain = service.Requests("plain");
        EXPECT_EQ(plain, "[]");
    }

    ReferenceServiceClient service;
};

// A certificate that the fetch must refuse.
struct RefusedRow {
    const char* name;
    const char* certificate;
    bool trustTheAuthority = true;  // else the fetch as the program builds it
};

inline void PrintTo(const RefusedRow& row, std::ostream* os) { *os << row.name; }

class RefusedCertificates : public Https, public testing::WithParamInterface<RefusedRow> {};

}  // namespace qelv::test
