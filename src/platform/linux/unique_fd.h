#pragma once

#include <string_view>
#include <utility>

namespace qelv {

// A file descriptor that is closed when it goes out of scope; -1 holds none.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) Reset(std::exchange(other.m_fd, -1));
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { Reset(); }

    int get() const { return m_fd; }
    bool ok() const { return m_fd >= 0; }
    // Gives up the one held without closing it.
    int Release() { return std::exchange(m_fd, -1); }
    // Closes the one held and takes `fd` instead.
    void Reset(int fd = -1);

private:
    int m_fd = -1;
};

// Writes every byte, going on after short writes and interruptions; false on any other error,
// with errno telling which.
bool WriteAll(int fd, std::string_view bytes);

}  // namespace qelv
