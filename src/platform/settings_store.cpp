/*
 * Joins the settings file and the password store into one SettingsStore. Loading hands the parsed
 * file to LoadSettings together with the passwords; saving runs SaveSettings inside the file's own
 * read, change and replace cycle, so keys it leaves alone are carried over.
 */
#include "platform/backends.h"

#include <stdexcept>
#include <utility>

namespace qelv {
namespace {

class FileSettingsStore final : public SettingsStore {
public:
    FileSettingsStore(std::unique_ptr<SettingsFile> file, std::shared_ptr<PasswordStore> passwords)
        : m_file(std::move(file)), m_passwords(std::move(passwords)) {
        if (!m_passwords) throw std::invalid_argument("a settings store needs a password store");
    }

    std::filesystem::path Path() const override { return m_file->Path(); }

    SettingsSnapshot Load() override { return LoadSettings(m_file->Load(), *m_passwords); }

    std::vector<SettingsError> Save(const SettingsForm& form, const ClientState& state,
                                    bool keepStoredUser) override {
        std::vector<SettingsError> errors;
        // The callback runs before this call returns, so capturing locals by reference holds. The
        // errors it gathers don't stop the replacement; a failed write arrives as
        // SettingsWriteError instead.
        m_file->Save([&](IniFile& ini) {
            errors = SaveSettings(ini, form, state, *m_passwords, keepStoredUser);
        });
        return errors;
    }

private:
    std::unique_ptr<SettingsFile> m_file;
    std::shared_ptr<PasswordStore> m_passwords;
};

}  // namespace

std::unique_ptr<SettingsStore> CreateSettingsStore(const std::filesystem::path& folder,
                                                   std::shared_ptr<PasswordStore> passwords,
                                                   BeforeReplaceHook beforeReplace) {
    return std::make_unique<FileSettingsStore>(CreateSettingsFile(folder, std::move(beforeReplace)),
                                               std::move(passwords));
}

}  // namespace qelv
