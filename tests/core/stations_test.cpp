/*
 * Checks that the host settings land in the right station slots and that cutting a port leaves a
 * usable host.
 */
#include <gtest/gtest.h>

#include "core/stations.h"

namespace qelv {
namespace {

TEST(Stations, FillsFourFromTheBuildAndLeavesTheFifthEmpty) {
    Config config;
    config.mainHost = "main.test:81";
    config.telecomHost = "tel.test";
    config.netcomHost = "net.test";
    config.tietongHost = "tie.test";
    ClientState state;
    FillStations(state, config);
    // The port stays in the stored host; cutting it is left to HostWithoutPort.
    EXPECT_EQ(state.stations[0].host, "main.test:81");
    EXPECT_EQ(state.stations[0].name, "\xD6\xF7\xD5\xBE");
    EXPECT_EQ(state.stations[3].host, "tie.test");
    EXPECT_EQ(state.stations[4].name, "");
    EXPECT_EQ(state.stations[4].host, "");
}

TEST(Stations, HostWithoutPort) {
    EXPECT_EQ(HostWithoutPort("127.0.0.1:18080"), "127.0.0.1");
    // With no colon, the host comes back whole.
    EXPECT_EQ(HostWithoutPort("www.qelv.example"), "www.qelv.example");
    EXPECT_EQ(HostWithoutPort(""), "");
}

}  // namespace
}  // namespace qelv
