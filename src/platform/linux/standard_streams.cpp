/*
 * Moves raw bytes through the standard descriptors without stream buffering, repeating reads
 * because a pipe may deliver fewer bytes than asked for.
 */
#include "platform/standard_streams.h"

#include <unistd.h>

#include <cerrno>

#include "platform/linux/unique_fd.h"

namespace qelv {

bool ReadStandardInput(std::size_t count, std::string& into) {
    const std::size_t start = into.size();
    into.resize(start + count);
    std::size_t got = 0;
    while (got < count) {
        const ssize_t read = ::read(STDIN_FILENO, into.data() + start + got, count - got);
        if (read < 0 && errno == EINTR) continue;
        if (read <= 0) break;
        got += static_cast<std::size_t>(read);
    }
    // On an early end or an error the bytes that did arrive stay appended, and the result is
    // false.
    into.resize(start + got);
    return got == count;
}

bool WriteStandardOutput(std::string_view bytes) { return WriteAll(STDOUT_FILENO, bytes); }

}  // namespace qelv
