#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qelv::test {

// Sets environment variables for its lifetime (an empty value unsets one), then puts back what
// was there.
class ScopedEnvironment {
public:
    explicit ScopedEnvironment(std::vector<std::pair<std::string, std::string>> values);
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment();

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

}  // namespace qelv::test
