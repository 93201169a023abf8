/*
 * Saves what each variable held before changing it, and the destructor undoes the changes from
 * those records.
 */
#include "support/scoped_environment.h"

#include <cstdlib>

namespace qelv::test {

ScopedEnvironment::ScopedEnvironment(std::vector<std::pair<std::string, std::string>> values) {
    for (const auto& [name, value] : values) {
        const char* old = std::getenv(name.c_str());
        // Copied now because setenv may invalidate getenv's pointer; nullopt keeps "was unset"
        // apart from "was empty".
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value.empty()) {
            unsetenv(name.c_str());
        } else {
            setenv(name.c_str(), value.c_str(), 1);
        }
    }
}

ScopedEnvironment::~ScopedEnvironment() {
    // Newest first, for a name given twice: A=1 then A=2 over 0 saves 0 and 1, and ends at 0
    // again.
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
        if (it->second) {
            setenv(it->first.c_str(), it->second->c_str(), 1);
        } else {
            unsetenv(it->first.c_str());
        }
    }
}

}  // namespace qelv::test
