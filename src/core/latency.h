#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/client_state.h"
#include "core/icmp_packet.h"

namespace qelv {

inline constexpr int kPingsPerStation = 4;
inline constexpr int kStationCount = 5;

// One row of the latency list, two columns of GBK bytes.
struct PingListRow {
    std::string station;
    std::string delay;

    bool operator==(const PingListRow&) const = default;
};

// The echoes of one station as its probe records them: replies fill the cells from the first in
// the order they come; an echo that failed records nothing.
struct StationEchoes {
    std::array<int, kPingsPerStation> times{};
    int replyCount = 0;

    void HandleEchoReply(const EchoStatus& status);
};

// " 31ms 47ms" for the cells above 0, empty when there are none.
std::string DelayText(const std::array<int, kPingsPerStation>& times);

// "主站名称" and " 网络延时".
PingListRow PingHeadingRow();

// The station's name, two spaces and its host.
std::string PingStationText(const Station& station);

// During a round: the heading and stations 0 to 3 saying " 测速中...".
std::vector<PingListRow> PingProbingRows(const ClientState& state);

// After a round: the heading and all five stations with their delay texts.
std::vector<PingListRow> PingResultRows(const ClientState& state);

// The host a station's probe sends to; empty when the station is not probed.
std::string PingTarget(const Station& station);

// Starts a round's data: every row of pingTimes to 0, so that no time of a past round survives,
// and pingStation to the first station to probe (5 when none has a host).
void ResetPingRound(ClientState& state);

// The first station at or after `from` that has a host to probe; 5 when none is left.
int NextProbedStation(const ClientState& state, int from);

}  // namespace qelv
