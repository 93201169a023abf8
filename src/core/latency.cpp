/*
 * Records the echo times of a ping round and formats them as the two-column latency list. A round
 * begins with ResetPingRound, which clears the time table and picks the first station with a host;
 * NextProbedStation finds a later one. The result rows are built from that same table.
 */
#include "core/latency.h"

#include "core/stations.h"

namespace qelv {

namespace {

// GBK: 主站名称, 网络延时, 测速中.
constexpr char kHeadingStation[] = "\xD6\xF7\xD5\xBE\xC3\xFB\xB3\xC6";
constexpr char kHeadingDelay[] = " \xCD\xF8\xC2\xE7\xD1\xD3\xCA\xB1";
constexpr char kProbing[] = " \xB2\xE2\xCB\xD9\xD6\xD0...";

}  // namespace

void StationEchoes::HandleEchoReply(const EchoStatus& status) {
    // Replies past the fourth are dropped, which keeps the index below inside `times`.
    if (replyCount >= kPingsPerStation) return;
    times[static_cast<std::size_t>(replyCount)] = EchoCellValue(status);
    ++replyCount;
}

std::string DelayText(const std::array<int, kPingsPerStation>& times) {
    std::string text;
    for (int value : times) {
        // A cell at 0 leaves no gap: {31, 0, 47, 0} gives " 31ms 47ms".
        if (value > 0) text += " " + std::to_string(value) + "ms";
    }
    return text;
}

PingListRow PingHeadingRow() { return {kHeadingStation, kHeadingDelay}; }

std::string PingStationText(const Station& station) { return station.name + "  " + station.host; }

std::vector<PingListRow> PingProbingRows(const ClientState& state) {
    std::vector<PingListRow> rows{PingHeadingRow()};
    for (int s = 0; s < 4; ++s) {
        rows.push_back({PingStationText(state.stations[static_cast<std::size_t>(s)]), kProbing});
    }
    return rows;
}

std::vector<PingListRow> PingResultRows(const ClientState& state) {
    std::vector<PingListRow> rows{PingHeadingRow()};
    for (std::size_t s = 0; s < kStationCount; ++s) {
        rows.push_back({PingStationText(state.stations[s]), DelayText(state.pingTimes[s])});
    }
    return rows;
}

std::string PingTarget(const Station& station) { return HostWithoutPort(station.host); }

void ResetPingRound(ClientState& state) {
    for (auto& row : state.pingTimes) row.fill(0);
    state.pingStation = NextProbedStation(state, 0);
}

int NextProbedStation(const ClientState& state, int from) {
    // A negative start counts as 0. A start of 5 or more skips the loop and gives 5, the same end
    // mark as when no host is left.
    for (int s = from < 0 ? 0 : from; s < kStationCount; ++s) {
        if (!PingTarget(state.stations[static_cast<std::size_t>(s)]).empty()) return s;
    }
    return kStationCount;
}

}  // namespace qelv
