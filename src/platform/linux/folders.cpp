/*
 * Works out the user's configuration and data folders and the path of the running program from the
 * environment, the password database and /proc. Folders are only named here, not created. An empty
 * path means that no answer was found, so callers must test for it.
 */
#include "platform/linux/folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace qelv {

namespace {

// The client's folder beneath the base the variable `xdg` names, else beneath `inHome`.
std::filesystem::path ClientFolder(const char* xdg, const char* inHome) {
    std::string base;
    const char* set = std::getenv(xdg);
    // A relative path would put the files wherever the program happens to be started.
    if (set && set[0] == '/') {
        base = set;
    } else {
        const std::string home = HomeFolder();
        if (home.empty()) return {};
        base = home + inHome;
    }
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    // The loop above leaves a lone "/", which would give "//qelv". Emptied, it gives "/qelv",
    // while "/data//" becomes "/data/qelv".
    if (base == "/") base.clear();
    return base + "/qelv";
}

}  // namespace

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return home;
    struct passwd entry {};
    struct passwd* found = nullptr;
    std::vector<char> buffer(16384);
    int error = 0;
    // ERANGE means the entry did not fit: the buffer doubles from 16 KiB up to 1 MiB. A user
    // without an entry gives error 0 and a null `found`.
    while ((error = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found)) ==
               ERANGE &&
           buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (error == 0 && found && found->pw_dir && found->pw_dir[0] == '/') return found->pw_dir;
    return {};
}

std::filesystem::path UserConfigFolder() { return ClientFolder("XDG_CONFIG_HOME", "/.config"); }

std::filesystem::path UserDataFolder() { return ClientFolder("XDG_DATA_HOME", "/.local/share"); }

std::filesystem::path ProgramFile() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : program;
}

}  // namespace qelv
