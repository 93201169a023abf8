/*
 * Checks how a PingRound probes the stations one after another and turns the echoes into times and
 * list rows. The round gets its state, its source of echo clients and its way of starting threads
 * from the test, so echoes can be held, refused or left out and threads can be slow or fail. It
 * writes into the ClientState it is given, which is why each test declares that state before the
 * round. Waiting is done with qWaitFor, which keeps the event loop running meanwhile. The last
 * test sends real echoes to the loopback address.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "fakes/fake_icmp_client.h"
#include "platform/backends.h"
#include "ui/PingUrl.h"

namespace qelv {
namespace {

using test::EchoClients;
using test::FakeEchoes;
using test::FakeEchoFactory;

// Rows carry text in these bytes, not in UTF-8; it is decoded only when FillPingList puts it in
// the list.
const std::string kProbing = " \xB2\xE2\xCB\xD9\xD6\xD0...";  //  测速中...

// The fifth station stays empty, so a round has four to probe. The first host carries a port,
// which must show in the list but not reach the echo client.
ClientState FourStations() {
    ClientState state;
    state.stations[0] = {"\xD6\xF7\xD5\xBE", "main.test:8080"};
    state.stations[1] = {"\xB5\xE7\xD0\xC5", "tel.test"};
    state.stations[2] = {"\xCD\xF8\xCD\xA8", "net.test"};
    state.stations[3] = {"\xCC\xFA\xCD\xA8", "tie.test"};
    return state;
}

// Gives false if the round is still running after 20 seconds, so callers have to assert the
// result.
bool WaitForRoundEnd(const PingRound& round) {
    return QTest::qWaitFor([&] { return !round.IsRunning(); }, 20000);
}

TEST(PingRoundTest, RowsDuringAndAfterARound) {
    auto net = std::make_shared<FakeEchoes>();
    const EchoStatus ok31{72, 31};
    net->answers["main.test"] = {ok31, ok31, ok31, ok31};
    // An echo without any reply takes no slot: the 12 came second, yet it is expected in slot 0.
    net->answers["tel.test"] = {std::nullopt, EchoStatus{72, 12}, std::nullopt, std::nullopt};
    // Nothing here counts: one status is not 72, one time is 0 and two replies are blank, so the
    // station's row stays all zero.
    net->answers["net.test"] = {EchoStatus{56, 3}, EchoStatus{72, 0}, EchoStatus{}, EchoStatus{}};
    // A reply with a status other than 72 does take its slot and leaves 0 there, so 5 and 7 end up
    // in slots 0 and 2.
    net->answers["tie.test"] = {EchoStatus{72, 5}, EchoStatus{73, 6}, EchoStatus{72, 7}};
    // Holds the first echo back, so that the state during the round can be looked at without a
    // race.
    net->holding = true;

    ClientState state = FourStations();
    // Old times, one row of them at the fifth station, which is never probed: only clearing at the
    // start can remove those.
    state.pingTimes[4] = {9, 9, 9, 9};  // left by a past round
    state.pingTimes[1] = {8, 8, 8, 8};
    PingRound round(state, FakeEchoFactory(net), StartThread);
    // Has to be attached before the start, since the first signal comes from within
    // StartPingRound.
    QSignalSpy running(&round, &PingRound::runningChanged);

    ASSERT_TRUE(round.StartPingRound());
    EXPECT_TRUE(round.IsRunning());
    ASSERT_EQ(running.count(), 1);
    EXPECT_EQ(running.at(0).at(0).toBool(), true);
    EXPECT_EQ(round.Rows(), PingProbingRows(state));
    ASSERT_EQ(round.Rows().size(), 5u) << "the heading and four probing rows, never five";
    for (std::size_t r = 1; r < 5; ++r) EXPECT_EQ(round.Rows()[r].delay, kProbing);
    for (const auto& row : state.pingTimes) {
        EXPECT_EQ(row, (std::array<int, 4>{})) << "a round starts from empty rows";
    }

    // A second start while the round runs changes nothing.
    const std::vector<PingListRow> during = round.Rows();
    // A refused start returns false and must neither signal nor touch the rows.
    EXPECT_FALSE(round.StartPingRound());
    EXPECT_EQ(round.Rows(), during);
    EXPECT_EQ(running.count(), 1);

    net->Release();
    ASSERT_TRUE(WaitForRoundEnd(round));
    ASSERT_EQ(running.count(), 2);
    EXPECT_EQ(running.at(1).at(0).toBool(), false);

    EXPECT_EQ(state.pingTimes[0], (std::array<int, 4>{31, 31, 31, 31}));
    EXPECT_EQ(state.pingTimes[1], (std::array<int, 4>{12, 0, 0, 0}))
        << "failed echoes store nothing";
    EXPECT_EQ(state.pingTimes[2], (std::array<int, 4>{}));
    EXPECT_EQ(state.pingTimes[3], (std::array<int, 4>{5, 0, 7, 0}));
    EXPECT_EQ(state.pingTimes[4], (std::array<int, 4>{}));
    // One past the last index, 4: all stations have been gone through.
    EXPECT_EQ(state.pingStation, 5);
    EXPECT_EQ(state.pingThread, nullptr);

    // A row is name, two spaces and host, with the port kept. Zero times are left out, so {5, 0,
    // 7, 0} reads " 5ms 7ms", and the empty station still gets a row of two spaces.
    std::vector<PingListRow> expected = {
        PingHeadingRow(),
        {"\xD6\xF7\xD5\xBE  main.test:8080", " 31ms 31ms 31ms 31ms"},
        {"\xB5\xE7\xD0\xC5  tel.test", " 12ms"},
        {"\xCD\xF8\xCD\xA8  net.test", ""},
        {"\xCC\xFA\xCD\xA8  tie.test", " 5ms 7ms"},
        {"  ", ""},
    };
    EXPECT_EQ(round.Rows(), expected);

    // The fake is shared with the probes' threads, so its lists are read under its lock.
    std::lock_guard guard(net->lock);
    EXPECT_EQ(net->hostsAsked,
              (std::vector<std::string>{"main.test", "tel.test", "net.test", "tie.test"}))
        << "stations in order, the port cut off, the empty fifth one not probed";
    EXPECT_EQ(net->mostActive.load(), 1) << "one probe at a time";
    EXPECT_FALSE(net->probeThreads.count(std::this_thread::get_id()))
        << "echoes run off the main thread";
}

TEST(PingRoundTest, ANewRoundAfterTheLastStartsAgain) {
    auto net = std::make_shared<FakeEchoes>();
    // A single answer, which the first round uses up; every echo after it fails.
    net->answers["tel.test"] = {EchoStatus{72, 4}};
    ClientState state = FourStations();
    PingRound round(state, FakeEchoFactory(net), StartThread);
    ASSERT_TRUE(round.StartPingRound());
    ASSERT_TRUE(WaitForRoundEnd(round));
    EXPECT_EQ(state.pingTimes[1][0], 4);

    // The second round's failed echo must not show the first round's time.
    ASSERT_TRUE(round.StartPingRound());
    EXPECT_EQ(round.Rows(), PingProbingRows(state));
    ASSERT_TRUE(WaitForRoundEnd(round));
    EXPECT_EQ(state.pingTimes[1], (std::array<int, 4>{}));
    // Failed echoes are sent too: 2 rounds x 4 stations x 4 echoes = 32.
    EXPECT_EQ(net->echoes.load(), 32);
}

// A probe's thread that is still leaving when the next is made: the round waits for it, so that no
// thread of the round is ever left to end on its own while another starts.
TEST(PingRoundTest, EachProbeThreadHasEndedBeforeTheNextStarts) {
    auto net = std::make_shared<FakeEchoes>();
    ClientState state = FourStations();
    std::atomic<int> ended{0};
    std::vector<int> endedWhenAsked;
    // Notes, each time the round asks for a thread, how many earlier ones have completely ended.
    const ThreadStarter threads = [&](std::function<void()> work) {
        endedWhenAsked.push_back(ended.load());
        return std::thread([&ended, work = std::move(work)] {
            work();
            // The fault itself, not a wait for a state: a thread slow to leave. With the
            // round joining each thread, the result holds whatever the machine's speed.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            // Counted as the thread's last act, after the delay, so the number rises only when the
            // thread is about to be gone.
            ++ended;
        });
    };
    PingRound round(state, FakeEchoFactory(net), threads);
    ASSERT_TRUE(round.StartPingRound());
    ASSERT_TRUE(WaitForRoundEnd(round));
    // Before probe n starts, n threads have ended. Without a join the delay would leave the count
    // behind, for example 0 where 1 is expected.
    EXPECT_EQ(endedWhenAsked, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(ended.load(), 4) << "the last probe's thread has ended with the round";
}

TEST(PingRoundTest, NoStationWithAHostEndsTheRoundAtOnce) {
    ClientState state;  // every host empty
    bool asked = false;
    // Must not be called at all; the flag shows it if it is.
    PingRound round(state, EchoClients([&](const std::string&) -> std::unique_ptr<IcmpClient> {
                        asked = true;
                        return nullptr;
                    }),
                    StartThread);
    QSignalSpy running(&round, &PingRound::runningChanged);
    // True although the round is already over on return: it was started, and found nothing to
    // probe.
    ASSERT_TRUE(round.StartPingRound());
    EXPECT_FALSE(round.IsRunning());
    // On and off are both signalled within the one call, so a listener still sees a complete
    // round.
    ASSERT_EQ(running.count(), 2);
    EXPECT_EQ(running.at(1).at(0).toBool(), false);
    EXPECT_EQ(round.Rows(), PingResultRows(state));
    EXPECT_FALSE(asked);
}

TEST(PingRoundTest, DestroyedDuringARoundNeitherWaitsNorHearsAgain) {
    auto net = std::make_shared<FakeEchoes>();
    net->holding = true;
    ClientState state = FourStations();
    // Held by pointer so that it can be destroyed in the middle of the round.
    auto round = std::make_unique<PingRound>(state, FakeEchoFactory(net), StartThread);
    int rowChanges = 0;
    QObject::connect(round.get(), &PingRound::rowsChanged, round.get(), [&] { ++rowChanges; });
    ASSERT_TRUE(round->StartPingRound());
    // Waits until the probe is inside its first echo; destroyed earlier, the round might not have
    // a probe under way.
    ASSERT_TRUE(QTest::qWaitFor([&] { return net->echoes.load() == 1; }, 30000));

    // The probe is held inside its first echo: destroying the round must not wait for it.
    round.reset();
    const std::array<std::array<int, 4>, 5> before = state.pingTimes;
    // Good answers from here on, so a probe that still stored its result would change pingTimes
    // and be noticed.
    net->answers["main.test"] = {EchoStatus{72, 20}, EchoStatus{72, 20}};
    net->Release();

    // Once no client is left the probe has finished with its echoes, and the checks below are
    // final.
    ASSERT_TRUE(QTest::qWaitFor([&] { return net->clientsAlive.load() == 0; }, 30000));
    QTest::qWait(50);  // let any stray delivery arrive
    EXPECT_EQ(net->echoes.load(), 1) << "a cut-off probe sends no further echo";
    EXPECT_EQ(state.pingTimes, before) << "nothing written after the round is gone";
    // The one change is the probing rows set at the start.
    EXPECT_EQ(rowChanges, 1);
    std::lock_guard guard(net->lock);
    EXPECT_EQ(net->hostsAsked.size(), 1u) << "no next station is started";
}

TEST(PingRoundTest, ProgramExitsWhileAProbeIsHeld) {
    // This style runs the test afresh in a new process, so the child does not fork from one that
    // may already have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child leaves with 7 only if exactly one echo was begun and the probe is still held in
    // it. A wait that times out gives 1, and an exit that hangs on the held thread never gives a
    // code.
    EXPECT_EXIT(
        {
            auto net = std::make_shared<FakeEchoes>();
            net->holding = true;
            ClientState state = FourStations();
            auto round = std::make_unique<PingRound>(state, FakeEchoFactory(net), StartThread);
            round->StartPingRound();
            if (!QTest::qWaitFor([&] { return net->echoes.load() == 1; }, 30000)) std::exit(1);
            round.reset();
            std::exit(net->echoes.load() == 1 ? 7 : 1);
        },
        testing::ExitedWithCode(7), "");
}

// Which probes get no thread, and the times expected of the four stations afterwards.
struct ThreadFailureRow {
    const char* name;
    // May be shorter than the number of probes; those beyond its end get their thread.
    std::vector<bool> fails;  // by probe, in order: no thread can be had for it
    std::array<std::array<int, 4>, 4> times;
};

void PrintTo(const ThreadFailureRow& row, std::ostream* os) { *os << row.name; }

class PingThreadFailure : public testing::TestWithParam<ThreadFailureRow> {};

// A probe that gets no thread counts as its station unanswered; the round goes on.
TEST_P(PingThreadFailure, CountsAsNoAnswerAndTheRoundGoesOn) {
    auto net = std::make_shared<FakeEchoes>();
    const EchoStatus ok9{72, 9};
    for (const char* host : {"main.test", "tel.test", "net.test", "tie.test"}) {
        net->answers[host] = {ok9, ok9, ok9, ok9};
    }
    ClientState state = FourStations();
    std::size_t started = 0;
    const ThreadStarter threads = [&](std::function<void()> work) {
        // Counted before the possible throw, so failed requests are included in the total of four
        // checked below.
        const std::size_t probe = started++;
        if (probe < GetParam().fails.size() && GetParam().fails[probe]) {
            // The same exception std::thread throws when the system has no thread to give.
            throw std::system_error(
                std::make_error_code(std::errc::resource_unavailable_try_again));
        }
        return std::thread(std::move(work));
    };
    PingRound round(state, FakeEchoFactory(net), threads);
    ASSERT_TRUE(round.StartPingRound());
    ASSERT_TRUE(WaitForRoundEnd(round));
    // One request per station: a failed one is not tried again and does not stop those after it.
    EXPECT_EQ(started, 4u);
    for (std::size_t s = 0; s < 4; ++s) {
        EXPECT_EQ(state.pingTimes[s], GetParam().times[s]) << "station " << s;
    }
    EXPECT_EQ(round.Rows(), PingResultRows(state));
    EXPECT_EQ(state.pingStation, 5);
    EXPECT_EQ(state.pingThread, nullptr);
}

constexpr std::array<int, 4> kNine{9, 9, 9, 9};

// An empty inner list is a row of four zeros, the same as for a station that did not answer. In
// the first row only station 1 is zero and the others keep their four nines.
const ThreadFailureRow kThreadFailureRows[] = {
    {"SecondStation", {false, true}, {{kNine, {}, kNine, kNine}}},
    {"FirstAndLastStations", {true, false, false, true}, {{{}, kNine, kNine, {}}}},
    {"EveryStation", {true, true, true, true}, {}},
};

INSTANTIATE_TEST_SUITE_P(PingRound, PingThreadFailure, testing::ValuesIn(kThreadFailureRows),
                         [](const testing::TestParamInfo<ThreadFailureRow>& row) {
                             return std::string(row.param.name);
                         });

TEST(PingRoundTest, ListShowsTheRowsDecoded) {
    QTreeWidget list;
    SetupPingList(&list);
    EXPECT_EQ(list.columnCount(), 2);
    EXPECT_TRUE(list.isHeaderHidden());
    EXPECT_EQ(list.columnWidth(0), 300);

    ClientState state = FourStations();
    // The last slot is 0, so the text checked below has three times and not four.
    state.pingTimes[0] = {31, 47, 16, 0};
    FillPingList(&list, PingProbingRows(state));
    FillPingList(&list, PingResultRows(state));
    // Five probing rows and then six result rows: 11 would mean that the second filling was added
    // to the first.
    ASSERT_EQ(list.topLevelItemCount(), 6) << "filling replaces the rows";
    EXPECT_EQ(list.topLevelItem(0)->text(0), QStringLiteral("主站名称"));
    EXPECT_EQ(list.topLevelItem(0)->text(1), QStringLiteral(" 网络延时"));
    EXPECT_EQ(list.topLevelItem(1)->text(0), QStringLiteral("主站  main.test:8080"));
    EXPECT_EQ(list.topLevelItem(1)->text(1), QStringLiteral(" 31ms 47ms 16ms"));
    EXPECT_EQ(list.topLevelItem(5)->text(0), QStringLiteral("  "));

    // Going back from six rows to the shorter probing list must work as well, as it does when a
    // new round starts.
    FillPingList(&list, PingProbingRows(state));
    EXPECT_EQ(list.topLevelItem(2)->text(1), QStringLiteral(" 测速中..."));
}

TEST(PingRoundTest, RealEchoesOfLoopback) {
    // Some systems let an ordinary user open neither kind of socket; the test is then skipped, not
    // failed.
    if (CreateIcmpClient("127.0.0.1")->SocketKind() == IcmpSocketKind::None) {
        GTEST_SKIP() << "this system allows neither ICMP datagram nor raw sockets";
    }
    ClientState state;
    // The port must be cut off here too, or the address could not be used. The next station gives
    // a name to be resolved.
    state.stations[0] = {"a", "127.0.0.1:18080"};
    state.stations[1] = {"b", "localhost"};
    state.stations[2] = {"c", "127.0.0.1"};
    state.stations[3] = {"d", "127.0.0.1"};
    PingRound round(state, CreateIcmpClientFactory(), StartThread);
    ASSERT_TRUE(round.StartPingRound());
    ASSERT_TRUE(WaitForRoundEnd(round));
    for (std::size_t s = 0; s < 4; ++s) {
        SCOPED_TRACE("station " + std::to_string(s));
        // Loopback answers in well under a millisecond, yet the time must be at least 1, because 0
        // stands for no answer and would vanish from the row.
        for (int value : state.pingTimes[s]) EXPECT_GE(value, 1);
        EXPECT_NE(round.Rows()[s + 1].delay, "");
    }
    // Row 5 is the station without a host; row 0 is the heading, so station s is found at row s +
    // 1.
    EXPECT_EQ(round.Rows()[5].delay, "");
}

}  // namespace
}  // namespace qelv
