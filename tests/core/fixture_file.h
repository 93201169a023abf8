#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace qelv::test {

// A fixture under tests/data, named by its path there ("settings/crlf.ini"), as its bytes.
inline std::string FixtureText(const std::string& path) {
    std::ifstream in(std::string(QELV_TEST_DATA) + "/" + path, std::ios::binary);
    if (!in) throw std::runtime_error("missing fixture " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::vector<std::uint8_t> FixtureBytes(const std::string& path) {
    const std::string text = FixtureText(path);
    return {text.begin(), text.end()};
}

}  // namespace qelv::test
