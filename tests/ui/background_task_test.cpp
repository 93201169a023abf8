// The one way the window hands work to a thread: what comes back, to whom, and what is never
// waited for.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QStringList>
#include <QTest>
#include <QThread>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "platform/program_end.h"
#include "ui/threads.h"

namespace {

using qelv::BackgroundTask;
using namespace std::chrono_literals;

// An owner as the window's parts are: the task is its member.
struct Owner : QObject {
    BackgroundTask task;
    QStringList seen;
    bool finished = false;
    std::exception_ptr error;

    void Start(const qelv::ThreadStarter& threads,
               std::function<void(const BackgroundTask::Work&)> work) {
        task.Start(this, threads, std::move(work), [this](std::exception_ptr failure) {
            EXPECT_EQ(QThread::currentThread(), thread());
            error = failure;
            finished = true;
        });
    }

    // What the work hands back: a name, recorded on the owner's thread.
    void Record(const BackgroundTask::Work& work, const QString& name) {
        work.HandBack([this, name] {
            EXPECT_EQ(QThread::currentThread(), thread());
            seen << name;
        });
    }
};

TEST(BackgroundTask, HandsBackInOrderOnTheOwnersThreadThenFinishes) {
    Owner owner;
    owner.Start(qelv::StartThread, [&owner](const BackgroundTask::Work& work) {
        for (const char* name : {"one", "two", "three"})
            owner.Record(work, QString::fromLatin1(name));
    });
    EXPECT_TRUE(owner.task.Running());
    ASSERT_TRUE(QTest::qWaitFor([&] { return owner.finished; }, 30000));
    EXPECT_EQ(owner.seen,
              (QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}));
    EXPECT_FALSE(owner.error);
    EXPECT_FALSE(owner.task.Running());
}

// The work's exception ends it and reaches `finished`; what it handed back before still runs.
TEST(BackgroundTask, AnExceptionInTheWorkReachesFinished) {
    Owner owner;
    owner.Start(qelv::StartThread, [&owner](const BackgroundTask::Work& work) {
        owner.Record(work, QStringLiteral("before"));
        throw std::runtime_error("no memory for the page");
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return owner.finished; }, 30000));
    EXPECT_EQ(owner.seen, QStringList{QStringLiteral("before")});
    ASSERT_TRUE(owner.error);
    try {
        std::rethrow_exception(owner.error);
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "no memory for the page");
    }
}

TEST(BackgroundTask, WithoutAThreadNothingRuns) {
    Owner owner;
    bool ran = false;
    EXPECT_THROW(owner.Start(
                     [](std::function<void()>) -> std::thread {
                         throw std::system_error(
                             std::make_error_code(std::errc::resource_unavailable_try_again));
                     },
                     [&ran](const BackgroundTask::Work&) { ran = true; }),
                 std::system_error);
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
    EXPECT_FALSE(owner.finished);
    EXPECT_FALSE(owner.task.Running());
}

struct DropRow {
    const char* name;
    // What lets the work go while it runs.
    std::function<void(std::unique_ptr<Owner>& owner)> drop;
};

void PrintTo(const DropRow& row, std::ostream* os) { *os << row.name; }

class DroppedWork : public testing::TestWithParam<DropRow> {};

// Work that is let go while it runs is not waited for, hands nothing back to its owner (which may
// be gone) and learns that it was dropped.
TEST_P(DroppedWork, HandsNothingBackAndIsNotWaitedFor) {
    auto owner = std::make_unique<Owner>();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> sawDropped{false};
    std::atomic<bool> ended{false};
    owner->Start(qelv::StartThread, [&, raw = owner.get()](const BackgroundTask::Work& work) {
        released.wait();
        sawDropped = work.Dropped();
        // Runs only if the owner is still there to take it.
        work.HandBack([raw] { raw->seen << QStringLiteral("late"); });
        ended = true;
    });
    GetParam().drop(owner);
    release.set_value();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended.load(); }, 30000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(sawDropped);
    if (owner) {
        EXPECT_TRUE(owner->seen.isEmpty());
        EXPECT_FALSE(owner->finished);
    }
}

INSTANTIATE_TEST_SUITE_P(
    BackgroundTask, DroppedWork,
    testing::Values(DropRow{"OwnerGone", [](std::unique_ptr<Owner>& owner) { owner.reset(); }},
                    DropRow{"Dropped", [](std::unique_ptr<Owner>& owner) { owner->task.Drop(); }},
                    DropRow{"StartedAgain",
                            [](std::unique_ptr<Owner>& owner) {
                                owner->task.Start(owner.get(), qelv::StartThread,
                                                  [](const BackgroundTask::Work&) {});
                            }}),
    [](const testing::TestParamInfo<DropRow>& row) { return row.param.name; });

// A thread that is slow to leave once its work has returned has left before `finished` runs, so
// that the next work's thread never starts while it is still leaving.
TEST(BackgroundTask, AThreadSlowToLeaveHasLeftBeforeFinished) {
    std::atomic<bool> left{false};
    const qelv::ThreadStarter slow = [&left](std::function<void()> work) {
        return std::thread([&left, work = std::move(work)] {
            work();
            std::this_thread::sleep_for(200ms);
            left = true;
        });
    };
    Owner owner;
    bool leftAtFinish = false;
    owner.task.Start(
        &owner, slow, [](const BackgroundTask::Work&) {},
        [&](std::exception_ptr) { leftAtFinish = left; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !owner.task.Running(); }, 30000));
    EXPECT_TRUE(leftAtFinish);
}

// The program ends at once while work is still running: nothing waits for it, and nothing it
// holds is torn down under it.
TEST(BackgroundTaskDeathTest, TheProgramEndsWhileWorkRuns) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Owner owner;
            std::promise<void> never;
            std::shared_future<void> waits = never.get_future().share();
            std::atomic<bool> running{false};
            owner.Start(qelv::StartThread, [&](const BackgroundTask::Work&) {
                running = true;
                waits.wait();
            });
            if (!QTest::qWaitFor([&] { return running.load(); }, 30000)) std::_Exit(1);
            qelv::EndProgram(7);
        },
        testing::ExitedWithCode(7), "");
}

}  // namespace
