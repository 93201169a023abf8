// The WinINet fetch beyond the rules every backend keeps (tests/platform/http_contract.cpp).
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "platform/backends.h"
#include "platform/http_contract.h"

namespace qelv::test {

// A fixture put the tests' authority into the user's root store for the run (WinINet trusts no
// other), so the fetch as the program builds it trusts it.
std::unique_ptr<HttpClient> Https::TrustingClient(HttpTimeouts timeouts) const {
    return CreateHttpClient(timeouts);
}

namespace {

using namespace std::chrono_literals;

const FaultRow kWindowsFaultRows[] = {
    {.name = "StallAfterTheHeadersEndsAtTheTimeOut",
     .reply = R"({"fault": "stall_body", "seconds": 6})",
     .size = 0},
};

INSTANTIATE_TEST_SUITE_P(Windows, Faults, testing::ValuesIn(kWindowsFaultRows),
                         [](const testing::TestParamInfo<FaultRow>& row) {
                             return std::string(row.param.name);
                         });

}  // namespace
}  // namespace qelv::test
