#include "platform/backends.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace qelv {
namespace {

// Every system's backend keeps these rules; the limits are held only where the system itself
// holds them (QELV_SYSTEM_CHILD_LIMITS: 1 where it does, 0 under Wine, which ignores a job's
// memory and processor-time limits).
using namespace std::chrono_literals;

ChildProcess::Deadline In(std::chrono::milliseconds time) {
    return std::chrono::steady_clock::now() + time;
}

std::unique_ptr<ChildProcess> Probe(std::vector<std::string> arguments, ChildLimits limits = {}) {
    return CreateChildProcesses()->Start(QELV_CHILD_PROBE, arguments, limits);
}

std::string Letters(std::size_t size) {
    std::string letters(size, 'a');
    for (std::size_t i = 0; i < size; ++i) letters[i] = static_cast<char>('a' + i % 26);
    return letters;
}

TEST(ChildProcess, SpeaksOverItsStandardInputAndOutput) {
    // More than a pipe holds at once.
    const std::string sent = Letters(3 << 20);
    const auto child = Probe({"echo", std::to_string(sent.size())});
    ASSERT_TRUE(child);
    ASSERT_TRUE(child->Write(sent, In(120s)));
    std::string got = "kept";
    ASSERT_TRUE(child->Read(sent.size(), got, In(120s)));
    EXPECT_EQ(got, "kept" + sent);
    const ChildEnd end = child->Finish(In(60s));
    EXPECT_EQ(end.kind, ChildEnd::Kind::Exited);
    EXPECT_EQ(end.code, 0);
}

TEST(ChildProcess, TellsItsExitCode) {
    const auto child = Probe({"exit", "3"});
    ASSERT_TRUE(child);
    std::string got;
    EXPECT_FALSE(child->Read(1, got, In(60s)));
    const ChildEnd end = child->Finish(In(60s));
    EXPECT_EQ(end.kind, ChildEnd::Kind::Exited);
    EXPECT_EQ(end.code, 3);
}

TEST(ChildProcess, OnlyAWholePathOfAProgramStarts) {
    const auto processes = CreateChildProcesses();
    EXPECT_FALSE(processes->Start("qelv_child_probe", {"exit", "0"}, {}));
    const std::filesystem::path missing =
        std::filesystem::path(QELV_CHILD_PROBE).parent_path() / "no-such-program";
    EXPECT_FALSE(processes->Start(missing, {"exit", "0"}, {}));
}

// A child that never answers, or reads nothing, is ended at the deadline; every later call fails
// at once, and nothing of ours blocks or dies of the broken pipe.
TEST(ChildProcess, IsEndedAtTheDeadline) {
    const auto silent = Probe({"sleep"});
    ASSERT_TRUE(silent);
    std::string got;
    EXPECT_FALSE(silent->Read(1, got, In(300ms)));
    EXPECT_FALSE(silent->Write("a", In(60s)));
    EXPECT_EQ(silent->Finish(In(60s)).kind, ChildEnd::Kind::Ended);

    const auto deaf = Probe({"sleep"});
    ASSERT_TRUE(deaf);
    EXPECT_FALSE(deaf->Write(Letters(32 << 20), In(300ms)));
    EXPECT_EQ(deaf->Finish(In(60s)).kind, ChildEnd::Kind::Ended);

    const auto gone = Probe({"exit", "0"});
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->Finish(In(60s)).kind, ChildEnd::Kind::Exited);
    EXPECT_FALSE(gone->Write(Letters(1 << 20), In(60s)));
}

TEST(ChildProcess, StopEndsACallBlockedOnIt) {
    const auto child = Probe({"sleep"});
    ASSERT_TRUE(child);
    // Whether the read has begun by then or not, it returns false and the child is ended.
    std::thread stopper([&child] {
        std::this_thread::sleep_for(200ms);
        child->Stop();
    });
    std::string got;
    EXPECT_FALSE(child->Read(1, got, In(600s)));
    stopper.join();
    EXPECT_EQ(child->Finish(In(60s)).kind, ChildEnd::Kind::Ended);
}

TEST(ChildProcess, ProcessorTimeIsBounded) {
    if (!QELV_SYSTEM_CHILD_LIMITS) GTEST_SKIP() << "this system does not hold a child's limits";
    const auto child = Probe({"spin"}, {.cpuSeconds = 1});
    ASSERT_TRUE(child);
    EXPECT_EQ(child->Finish(In(120s)).kind, ChildEnd::Kind::Killed);
}

TEST(ChildProcess, MemoryIsBounded) {
    if (!QELV_SYSTEM_CHILD_LIMITS) GTEST_SKIP() << "this system does not hold a child's limits";
    const auto within = Probe({"allocate", "16"}, {.memoryBytes = 256 << 20});
    ASSERT_TRUE(within);
    std::string done;
    EXPECT_TRUE(within->Read(4, done, In(120s)));
    EXPECT_EQ(done, "done");

    const auto beyond = Probe({"allocate", "512"}, {.memoryBytes = 256 << 20});
    ASSERT_TRUE(beyond);
    std::string never;
    EXPECT_FALSE(beyond->Read(4, never, In(120s)));
    const ChildEnd end = beyond->Finish(In(60s));
    EXPECT_FALSE(end.kind == ChildEnd::Kind::Exited && end.code == 0);
}

}  // namespace
}  // namespace qelv
