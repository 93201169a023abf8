/*
 * Covers the station latency list from the probe round to the text on screen. A round starts with
 * ResetPingRound, moves on with NextProbedStation, and collects the replies of a station in
 * StationEchoes. The times in ClientState are then turned into rows, with DelayText making the
 * second column. There are five station slots, and the tests leave the fifth empty because the
 * rows shown during and after a round treat it differently.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/latency.h"

namespace qelv {
namespace {

// GBK bytes of the list's fixed texts, written out here apart from the code.
const std::string kHeadStation = "\xD6\xF7\xD5\xBE\xC3\xFB\xB3\xC6";  // 主站名称
const std::string kHeadDelay = " \xCD\xF8\xC2\xE7\xD1\xD3\xCA\xB1";   //  网络延时
const std::string kProbing = " \xB2\xE2\xCB\xD9\xD6\xD0...";          //  测速中...

struct DelayCase {
    std::string name;
    std::array<int, 4> times;
    std::string text;
};

void PrintTo(const DelayCase& row, std::ostream* out) { *out << row.name; }

class Delay : public testing::TestWithParam<DelayCase> {};

// Each time above 0 is written with a blank before it, and the others are skipped without a gap:
// {0, 5, 0, 1000} gives " 5ms 1000ms". The same result can therefore come from different cells.
TEST_P(Delay, Text) { EXPECT_EQ(DelayText(GetParam().times), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(Cells, Delay,
                         testing::ValuesIn(std::vector<DelayCase>{
                             {"ThreeReplies", {31, 47, 16, 0}, " 31ms 47ms 16ms"},
                             {"AllFour", {31, 31, 31, 31}, " 31ms 31ms 31ms 31ms"},
                             {"None", {0, 0, 0, 0}, ""},
                             {"GapsAreSkipped", {0, 5, 0, 1000}, " 5ms 1000ms"},
                             {"NegativeIsNotShown", {-3, 2, 0, 0}, " 2ms"},
                             {"LargeValue", {123456, 0, 0, 0}, " 123456ms"},
                         }),
                         [](const auto& p) { return p.param.name; });

// Fills four of the five slots; several tests below rely on the fifth having neither name nor
// host.
ClientState StateWithStations() {
    ClientState state;
    state.stations[0] = {"\xD6\xF7\xD5\xBE", "main.test:8080"};
    state.stations[1] = {"\xB5\xE7\xD0\xC5", "tel.test"};
    state.stations[2] = {"\xCD\xF8\xCD\xA8", "net.test"};
    state.stations[3] = {"\xCC\xFA\xCD\xA8", "tie.test"};
    return state;
}

// The fifth station has no row while probing. The first column is the name, two blanks and the
// host with its port.
TEST(PingRows, DuringARoundHeadingAndFourProbingRows) {
    ClientState state = StateWithStations();
    std::vector<PingListRow> expected = {
        {kHeadStation, kHeadDelay},
        {"\xD6\xF7\xD5\xBE  main.test:8080", kProbing},
        {"\xB5\xE7\xD0\xC5  tel.test", kProbing},
        {"\xCD\xF8\xCD\xA8  net.test", kProbing},
        {"\xCC\xFA\xCD\xA8  tie.test", kProbing},
    };
    EXPECT_EQ(PingProbingRows(state), expected);
}

// Here the fifth station does get a row. With name and host empty, its first column is just the
// two blanks that part them.
TEST(PingRows, AfterARoundHeadingAndFiveResultRows) {
    ClientState state = StateWithStations();
    state.pingTimes[0] = {31, 31, 31, 31};
    state.pingTimes[2] = {0, 12, 0, 0};
    state.pingTimes[4] = {9, 9, 9, 9};  // the empty station's row shows whatever it holds
    std::vector<PingListRow> expected = {
        {kHeadStation, kHeadDelay},
        {"\xD6\xF7\xD5\xBE  main.test:8080", " 31ms 31ms 31ms 31ms"},
        {"\xB5\xE7\xD0\xC5  tel.test", ""},
        {"\xCD\xF8\xCD\xA8  net.test", " 12ms"},
        {"\xCC\xFA\xCD\xA8  tie.test", ""},
        {"  ", " 9ms 9ms 9ms 9ms"},
    };
    EXPECT_EQ(PingResultRows(state), expected);
}

TEST(PingRound, ResetClearsAllFiveRowsOfThePastRound) {
    ClientState state = StateWithStations();
    for (auto& row : state.pingTimes) row = {5, 6, 7, 8};
    state.pingStation = 5;
    ResetPingRound(state);
    for (const auto& row : state.pingTimes) EXPECT_EQ(row, (std::array<int, 4>{}));
    // The round starts again at 0 because station 0 has a host; with an empty list it would be 5,
    // as tested below.
    EXPECT_EQ(state.pingStation, 0);
}

TEST(PingRound, StationsWithoutHostAreSkipped) {
    ClientState state = StateWithStations();
    state.stations[1].host = "";
    state.stations[2].host = ":8080";  // a port alone leaves no host
    EXPECT_EQ(NextProbedStation(state, 0), 0);
    // The search starts at the given station itself: 1 has no host, 2 has just a port, so 3 is the
    // answer. The value 5, one past the last slot, means that no station is left.
    EXPECT_EQ(NextProbedStation(state, 1), 3);
    EXPECT_EQ(NextProbedStation(state, 4), 5) << "the build's fifth station is empty";
    EXPECT_EQ(NextProbedStation(state, 5), 5);

    ClientState empty;
    ResetPingRound(empty);
    EXPECT_EQ(empty.pingStation, 5) << "nothing to probe: the round is over at once";
}

TEST(PingRound, TargetIsTheHostWithoutPort) {
    EXPECT_EQ(PingTarget({"x", "main.test:8080"}), "main.test");
    EXPECT_EQ(PingTarget({"x", "127.0.0.1"}), "127.0.0.1");
    EXPECT_EQ(PingTarget({"x", ""}), "");
}

// Cells fill in order of arrival, and a failure uses one up. The second number counts only for a
// real reply: {56, 4} stores 0, not 4. After four calls the cells are full, so 99 is lost and the
// count stays at 4. DelayText then skips the zeros.
TEST(StationEchoesTest, RepliesFillFromTheFirstCellAndFailuresRecordNothing) {
    StationEchoes echoes;
    echoes.HandleEchoReply({72, 31});
    echoes.HandleEchoReply({0, 0});   // time-out: a 0 cell
    echoes.HandleEchoReply({56, 4});  // an error report: a 0 cell
    echoes.HandleEchoReply({72, 16});
    echoes.HandleEchoReply({72, 99});  // a fifth reply has no cell
    EXPECT_EQ(echoes.times, (std::array<int, 4>{31, 0, 0, 16}));
    EXPECT_EQ(echoes.replyCount, 4);
    EXPECT_EQ(DelayText(echoes.times), " 31ms 16ms");
}

}  // namespace
}  // namespace qelv
