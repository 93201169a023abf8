/*
 * Reads small attribute files and lists folders, reporting failure through empty results instead
 * of exceptions. ReadInt builds on ReadLine and ReadLine on Read, and the overloads without a
 * folder pass AT_FDCWD. Callers of Listing must check ok() before using Next() or fd(), as both
 * need an open folder.
 */
#include "platform/linux/sysfs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "platform/linux/unique_fd.h"

namespace qelv::sysfs {

namespace {

constexpr std::size_t kMaxAttribute = 4096;

}  // namespace

std::optional<std::string> Read(int folder, const char* path) {
    const UniqueFd fd(::openat(folder, path, O_RDONLY | O_CLOEXEC));
    if (!fd.ok()) return std::nullopt;
    char buffer[kMaxAttribute];
    std::size_t used = 0;
    // Only an interrupted read repeats the loop; a successful one ends it. Content beyond 4096
    // bytes is cut off.
    while (used < sizeof buffer) {
        const ssize_t got = ::read(fd.get(), buffer + used, sizeof buffer - used);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        used += static_cast<std::size_t>(got);
        // sysfs hands an attribute over in one read, and a file comes whole up to its end.
        if (got == 0 || used < sizeof buffer) break;
    }
    return std::string(buffer, used);
}

std::optional<std::string> Read(const std::string& path) { return Read(AT_FDCWD, path.c_str()); }

std::string ReadLine(int folder, const char* path) {
    std::string text = Read(folder, path).value_or(std::string());
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\r'))
        text.pop_back();
    return text;
}

std::string ReadLine(const std::string& path) { return ReadLine(AT_FDCWD, path.c_str()); }

std::optional<int> ReadInt(int folder, const char* path) {
    const std::string text = ReadLine(folder, path);
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The number must span the whole text: "80" gives 80, while "80%" stops at the sign and gives
    // nothing. Leading blanks, a plus sign and values outside int are refused too.
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

std::optional<int> ReadInt(const std::string& path) { return ReadInt(AT_FDCWD, path.c_str()); }

bool Exists(int folder, const char* path) {
    struct stat info {};
    // Flag 0 follows symbolic links, so a link whose target is gone counts as missing.
    return ::fstatat(folder, path, &info, 0) == 0;
}

bool Exists(const std::string& path) { return Exists(AT_FDCWD, path.c_str()); }

Listing::Listing(const std::string& folder) : m_dir(::opendir(folder.c_str())) {}

Listing::~Listing() {
    if (m_dir) ::closedir(m_dir);
}

// The name points into the directory entry and may be overwritten by the next call, so callers
// that keep it must copy it.
const char* Listing::Next() {
    while (const dirent* entry = ::readdir(m_dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) return name;
    }
    return nullptr;
}

std::vector<std::string> SortedNames(const std::string& folder) {
    std::vector<std::string> names;
    Listing listing(folder);
    if (!listing.ok()) return names;
    while (const char* name = listing.Next()) names.emplace_back(name);
    // Byte order, not numeric order: "BAT10" comes before "BAT2".
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::string> FirstName(const std::string& folder) {
    std::optional<std::string> first;
    Listing listing(folder);
    if (!listing.ok()) return first;
    // readdir() promises no order, so every entry is compared and the smallest name so far is
    // kept.
    while (const char* name = listing.Next())
        if (!first || name < *first) first = name;
    return first;
}

}  // namespace qelv::sysfs
