/*
 * Reads the settings file and replaces it in one step. New bytes go to a temporary file that is
 * synced, shown to the hook and then renamed over the target, so a reader finds either the old or
 * the new content whole. A failure before the rename removes the temporary file and leaves the old
 * settings in place.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <sstream>

#include "core/settings.h"
#include "platform/linux/unique_fd.h"
#include "platform/settings_file.h"

namespace qelv {

namespace {

constexpr int kMaxLinkHops = 40;  // as the kernel follows them

class LinuxSettingsFile final : public SettingsFile {
public:
    LinuxSettingsFile(const std::filesystem::path& folder, BeforeReplaceHook beforeReplace)
        : SettingsFile(folder, std::move(beforeReplace)) {}

private:
    void Replace(const std::string& bytes) override {
        // A file kept behind a symbolic link is replaced where the link points, and the link
        // stays.
        const std::filesystem::path target = LinkTarget();
        const std::filesystem::path folder = target.parent_path();
        // Made beside the target, because rename() cannot cross file systems.
        std::string temp = (folder / ("." + std::string(kSettingsFileName) + ".XXXXXX")).string();
        UniqueFd file(::mkstemp(temp.data()));
        if (!file.ok()) Fail();
        // The data is synced before the rename; otherwise a crash could leave the final name on a
        // file whose bytes never reached the disk.
        const bool written = ::fchmod(file.get(), 0600) == 0 && WriteAll(file.get(), bytes) &&
                             ::fsync(file.get()) == 0;
        // close() reports what the write-back could not do; it must not be lost.
        if (::close(file.Release()) != 0 || !written) {
            ::unlink(temp.c_str());
            Fail();
        }
        // The hook runs while the new file is complete and the old one still in place, so an
        // exception from it abandons the replacement.
        try {
            RunBeforeReplace(temp);
        } catch (...) {
            ::unlink(temp.c_str());
            throw;
        }
        if (::rename(temp.c_str(), target.c_str()) != 0) {
            ::unlink(temp.c_str());
            Fail();
        }
        // Syncing the folder makes the rename itself durable. Failure is ignored, as the new file
        // is already in place.
        const UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (dir.ok()) ::fsync(dir.get());
    }

    ReadResult ReadCurrent(std::string& bytes) const override {
        const std::filesystem::path file = Path();
        struct stat info {};
        // stat() follows links, so a link to a file not yet made reports Missing, and LinkTarget
        // accepts that same case for writing.
        if (::stat(file.c_str(), &info) != 0) {
            return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
        }
        if (!S_ISREG(info.st_mode)) return ReadResult::Failed;
        std::ifstream in(file, std::ios::binary);
        if (!in) return ReadResult::Failed;
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return in.bad() ? ReadResult::Failed : ReadResult::Read;
    }

    // The file at the end of the chain of links from m_file, which need not exist yet.
    std::filesystem::path LinkTarget() const {
        std::filesystem::path at = Path();
        for (int hops = 0; hops < kMaxLinkHops; ++hops) {
            std::error_code error;
            // A path that does not exist is not a link either, so it is returned as the target to
            // create.
            if (!std::filesystem::is_symlink(std::filesystem::symlink_status(at, error))) return at;
            const std::filesystem::path next = std::filesystem::read_symlink(at, error);
            if (error) Fail();
            // A relative link counts from the folder that holds it: /a/s pointing to ../b/s
            // becomes /a/../b/s.
            at = next.is_absolute() ? next : at.parent_path() / next;
        }
        // Reached after 40 links in a row, as happens when links form a cycle.
        Fail();
    }
};

}  // namespace

std::unique_ptr<SettingsFile> CreateSettingsFile(const std::filesystem::path& folder,
                                                 BeforeReplaceHook beforeReplace) {
    return std::make_unique<LinuxSettingsFile>(folder, std::move(beforeReplace));
}

}  // namespace qelv
