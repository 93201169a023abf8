// The libcurl fetch beyond the rules every backend keeps (http_contract.cpp): its stall rule, and
// the proxy from the environment.
#include <gtest/gtest.h>

#include <QByteArrayList>
#include <chrono>
#include <ostream>
#include <string>

#include "core/login.h"
#include "platform/backends.h"
#include "platform/http_contract.h"
#include "support/loopback_proxy.h"
#include "support/loopback_socket.h"
#include "support/scoped_environment.h"

namespace qelv::test {
namespace {

using namespace std::chrono_literals;

const FaultRow kLinuxFaultRows[] = {
    // curl judges a stall by the speed of its last 5 s, so this one ends on its own first, cut off
    // by the service: nothing of it is delivered.
    {.name = "StallInBody", .reply = R"({"fault": "stall_body", "seconds": 3})", .size = 0},
    // A row of the shared rule that only this system's tests can hold: Wine's WinINet reads a
    // chunk size that is no number as the last chunk, and ends the body there without an error.
    {.name = "BrokenChunkAfterTheWholeEnvelope", .reply = R"({"fault": "bad_chunk"})", .size = 0},
};

INSTANTIATE_TEST_SUITE_P(Linux, Faults, testing::ValuesIn(kLinuxFaultRows),
                         [](const testing::TestParamInfo<FaultRow>& row) {
                             return std::string(row.param.name);
                         });

// curl counts only body bytes for the stall rule, so header bytes do not keep a transfer alive.
const TrickleRow kLinuxTrickleRows[] = {
    {.name = "InHeadersWithinTheLimitIsRead",
     .inHead = true,
     .seconds = 3,
     .cut = "finish:info=trickled"},
    {.name = "InBodyWithinTheLimitIsRead", .seconds = 3, .cut = "finish:info=trickled"},
};

INSTANTIATE_TEST_SUITE_P(Linux, Trickle, testing::ValuesIn(kLinuxTrickleRows),
                         [](const testing::TestParamInfo<TrickleRow>& row) {
                             return std::string(row.param.name);
                         });

class ThroughProxy : public HttpAgainstService {
protected:
    void SetUp() override {
        HttpAgainstService::SetUp();
        ASSERT_TRUE(proxy.Start()) << proxy.Error().toStdString();
    }

    LoopbackProxy proxy;
};

TEST_F(ThroughProxy, PlainProxyCarriesTheRequest) {
    const ScopedEnvironment env({{"http_proxy", proxy.Url()}, {"no_proxy", ""}, {"NO_PROXY", ""}});
    auto client = CreateHttpClient({2000ms, 1s});
    const std::string url = CheckPassUrlFor("user", "secret");
    const PageResult result = client->Get(url);
    ASSERT_EQ(result.status, PageResult::Status::Ok);
    EXPECT_EQ(CutReply(result.body).rfind("finish:", 0), 0u) << result.body;
    EXPECT_EQ(proxy.Requests(),
              QByteArrayList{QByteArray::fromStdString("GET " + url + " HTTP/1.1")});
    EXPECT_EQ(Count(service.Requests("checkpass"), Kind("checkpass")), 1u);
}

TEST_F(ThroughProxy, PlainProxyCannotReachTheService) {
    const ScopedEnvironment env({{"http_proxy", proxy.Url()}, {"no_proxy", ""}, {"NO_PROXY", ""}});
    auto client = CreateHttpClient({2000ms, 1s});
    const PageResult result =
        client->Get("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/x");
    // The proxy's own error page is the reply, as a service's error page would be.
    EXPECT_EQ(result.status, PageResult::Status::Ok);
    EXPECT_EQ(CutReply(result.body), "");
    EXPECT_EQ(proxy.Requests().size(), 1);
}

struct TunnelRow {
    const char* name;
    bool closedPort;  // else the target answers, but not in TLS
};

void PrintTo(const TunnelRow& row, std::ostream* os) { *os << row.name; }

class ThroughTunnel : public ThroughProxy, public testing::WithParamInterface<TunnelRow> {};

// The proxy's "200 Connection established" (or its 502) is not the service's reply: a service
// that cannot be had behind it falls back as it does without a proxy.
TEST_P(ThroughTunnel, UnreachableServiceFailsToOpen) {
    const ScopedEnvironment env({{"https_proxy", proxy.Url()}, {"no_proxy", ""}, {"NO_PROXY", ""}});
    const std::string hostPort =
        GetParam().closedPort ? "127.0.0.1:" + std::to_string(ClosedPort()) : service.HostPort();
    auto client = CreateHttpClient({2000ms, 1s});
    const PageResult result = client->Get("https://" + hostPort + "/login/rcheckpass.php?a=b");
    EXPECT_EQ(result.status, PageResult::Status::OpenFailed);
    EXPECT_TRUE(result.body.empty());
    EXPECT_EQ(proxy.Requests(),
              QByteArrayList{QByteArray::fromStdString("CONNECT " + hostPort + " HTTP/1.1")});
}

const TunnelRow kTunnelRows[] = {
    {"ProxyCannotConnect", true},
    {"ServiceSpeaksNoTls", false},
};

INSTANTIATE_TEST_SUITE_P(Http, ThroughTunnel, testing::ValuesIn(kTunnelRows),
                         [](const testing::TestParamInfo<TunnelRow>& row) {
                             return std::string(row.param.name);
                         });

}  // namespace
}  // namespace qelv::test
