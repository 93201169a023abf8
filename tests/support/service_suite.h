#pragma once

#include <gtest/gtest.h>

#include "support/reference_service.h"

namespace qelv::test {

// One instance of the reference service for a whole suite, its replies and records cleared before
// each test.
// Kept out of reference_service.h so the benchmarks that share the service need no GoogleTest.
class ServiceSuite : public testing::Test {
protected:
    static void SetUpTestSuite() {
        service = new ReferenceService;
        ASSERT_TRUE(service->Start()) << service->Error();
    }
    static void TearDownTestSuite() {
        delete service;
        service = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(service, nullptr);
        ASSERT_TRUE(service->Reset());
    }

    inline static ReferenceService* service = nullptr;
};

}  // namespace qelv::test
