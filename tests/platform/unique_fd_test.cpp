#include "platform/linux/unique_fd.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>

namespace qelv {
namespace {

// More than a pipe holds at once, so the writes come back short and must go on.
TEST(WriteAll, WholeTextThroughAPipe) {
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    UniqueFd reader(ends[0]);
    UniqueFd writer(ends[1]);
    const std::string text(1 << 20, 'x');
    std::string got;
    std::thread drain([&] {
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(reader.get(), buffer, sizeof buffer)) > 0) got.append(buffer, n);
    });
    EXPECT_TRUE(WriteAll(writer.get(), text));
    writer.Reset();
    drain.join();
    EXPECT_EQ(got, text);
}

TEST(WriteAll, ErrorReported) {
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    UniqueFd reader(ends[0]);
    UniqueFd writer(ends[1]);
    EXPECT_FALSE(WriteAll(reader.get(), "x"));
    EXPECT_EQ(errno, EBADF);
}

TEST(UniqueFd, MovedHandleClosesOnce) {
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    UniqueFd reader(ends[0]);
    {
        UniqueFd first(ends[1]);
        UniqueFd second(std::move(first));
        EXPECT_FALSE(first.ok());
        EXPECT_EQ(second.get(), ends[1]);
    }
    // The write end is closed: the reader sees the end at once.
    char c;
    EXPECT_EQ(::read(reader.get(), &c, 1), 0);
}

}  // namespace
}  // namespace qelv
