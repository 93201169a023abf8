#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "core/pages.h"
#include "platform/backends.h"
#include "platform/linux/text_codec.h"
#include "platform/linux/unique_fd.h"

namespace qelv {
namespace {

bool IsExecutableFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

// The program as exec must be given it: a name without "/" is looked up on PATH here, before the
// fork, since the child may make only async-signal-safe calls.
std::optional<std::string> ResolveProgram(const std::string& program) {
    if (program.find('/') != std::string::npos) return program;
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "";
    while (true) {
        const std::size_t colon = rest.find(':');
        const std::string_view folder = rest.substr(0, colon);
        const std::string candidate =
            (folder.empty() ? std::string(".") : std::string(folder)) + "/" + program;
        if (IsExecutableFile(candidate)) return candidate;
        if (colon == std::string_view::npos) return std::nullopt;
        rest.remove_prefix(colon + 1);
    }
}

// Starts `program` with `argument` as its one argument, without a shell and detached: it runs as
// a grandchild that outlives us and is never left as a zombie of ours. True once the program has
// been executed.
bool StartDetached(const std::string& program, const std::string& argument) {
    if (program.empty() || program.find('\0') != std::string::npos ||
        argument.find('\0') != std::string::npos)
        return false;
    const std::optional<std::string> file = ResolveProgram(program);
    if (!file) return false;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    UniqueFd readEnd(fds[0]);
    UniqueFd writeEnd(fds[1]);
    std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>(argument.c_str()),
                            nullptr};
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild == 0) {
            ::execv(file->c_str(), argv.data());
            const int error = errno;
            (void)!::write(writeEnd.get(), &error, sizeof error);
            ::_exit(127);
        }
        if (grandchild < 0) {
            const int error = errno;
            (void)!::write(writeEnd.get(), &error, sizeof error);
        }
        ::_exit(0);
    }
    writeEnd.Reset();
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // The pipe closes unread on a successful exec; an error number comes through it otherwise.
    int error = 0;
    ssize_t n = 0;
    while ((n = ::read(readEnd.get(), &error, sizeof error)) < 0 && errno == EINTR) {
    }
    return n == 0;
}

class LinuxBrowserLauncher final : public BrowserLauncher {
public:
    bool OpenInDefaultBrowser(std::string_view url) override {
        if (!IsWebUrl(url)) return false;
        const std::optional<std::string> text = Utf8FromGbk(url);
        // The desktop's opener gets the URL as its caller built it: the service's signed
        // addresses must arrive as they were made.
        return text && StartDetached("xdg-open", *text);
    }

    bool StartBrowser(std::string_view executable, std::string_view url) override {
        if (!IsWebUrl(url) || executable.empty()) return false;
        const std::optional<std::string> program = Utf8FromGbk(executable);
        const std::optional<std::string> text = Utf8FromGbk(url);
        return program && text && StartDetached(*program, *text);
    }
};

}  // namespace

std::unique_ptr<BrowserLauncher> CreateBrowserLauncher() {
    return std::make_unique<LinuxBrowserLauncher>();
}

}  // namespace qelv
