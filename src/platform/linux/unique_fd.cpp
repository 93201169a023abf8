#include "platform/linux/unique_fd.h"

#include <unistd.h>

#include <cerrno>

namespace qelv {

void UniqueFd::Reset(int fd) {
    // close() may report EINTR, but the descriptor is gone all the same on Linux: no retry.
    if (m_fd >= 0) ::close(m_fd);
    m_fd = fd;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            if (written == 0) errno = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace qelv
