#pragma once

#include <array>
#include <string>

namespace qelv {

// One service station: a display name and a bare host (GBK bytes).
struct Station {
    std::string name;
    std::string host;
};

// The client's working data. Texts are GBK byte strings; everything starts empty or 0.
struct ClientState {
    std::string pcGuid;
    std::string pcId;
    std::string pcTime;
    std::string serverTime;
    std::string checkPassUrl;
    std::string pcType;
    std::string browser;
    int browserIndex = 0;
    int pingStation = 0;
    int siteIndex = 0;
    const void* pingThread = nullptr;  // not owned; the probe thread started last
    std::array<std::array<int, 4>, 5> pingTimes{};
    std::array<Station, 5> stations{};
};

}  // namespace qelv
