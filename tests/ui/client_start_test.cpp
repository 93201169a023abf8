/*
 * Checks the start's gate on GBK: told that it is missing, CheckTextCodec returns false and writes
 * a newline-ended message naming it; told that it is there, it returns true and writes nothing.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "app/client_start.h"
#include "ui/gbk.h"

namespace {

TEST(CheckTextCodec, WithoutGbkTheStartEndsWithAClearMessage) {
    std::ostringstream err;
    EXPECT_FALSE(qelv::CheckTextCodec(false, err));
    EXPECT_NE(err.str().find("GBK"), std::string::npos) << err.str();
    EXPECT_EQ(err.str().back(), '\n');
}

TEST(CheckTextCodec, WithGbkTheStartGoesOnSilently) {
    ASSERT_TRUE(qelv::GbkAvailable());
    std::ostringstream err;
    EXPECT_TRUE(qelv::CheckTextCodec(qelv::GbkAvailable(), err));
    EXPECT_EQ(err.str(), "");
}

}  // namespace
