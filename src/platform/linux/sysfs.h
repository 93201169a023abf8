#pragma once

#include <dirent.h>
#include <fcntl.h>

#include <optional>
#include <string>
#include <vector>

// Reads of sysfs attributes and folders for the machine probes. Plain POSIX calls into a stack
// buffer: the probes run on every login, and streams cost more than the read itself. `folder` is
// an open folder the path is taken beneath, or AT_FDCWD.
namespace qelv::sysfs {

// A whole attribute, or nothing when it cannot be read.
std::optional<std::string> Read(int folder, const char* path);
std::optional<std::string> Read(const std::string& path);

// The attribute's text without the trailing line feed and blanks; empty when it cannot be read.
std::string ReadLine(int folder, const char* path);
std::string ReadLine(const std::string& path);

// A decimal attribute; nothing when it is missing or anything but a whole number.
std::optional<int> ReadInt(int folder, const char* path);
std::optional<int> ReadInt(const std::string& path);

bool Exists(int folder, const char* path);
bool Exists(const std::string& path);

// An open folder listing, closed when it goes out of scope.
class Listing {
public:
    explicit Listing(const std::string& folder);
    ~Listing();
    Listing(const Listing&) = delete;
    Listing& operator=(const Listing&) = delete;

    bool ok() const { return m_dir != nullptr; }
    // The folder itself, to read attributes beneath it.
    int fd() const { return ::dirfd(m_dir); }
    // The next entry's name, "." and ".." left out; nothing at the end or on an error.
    const char* Next();

private:
    DIR* m_dir;
};

// Entry names of a folder in name order; empty when it cannot be listed.
std::vector<std::string> SortedNames(const std::string& folder);

// The first entry name of a folder in name order, without keeping the others.
std::optional<std::string> FirstName(const std::string& folder);

}  // namespace qelv::sysfs
