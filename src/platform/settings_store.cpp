#include "platform/settings_store.h"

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

    std::vector<SettingsError> Load(SettingsForm& form, ClientState& state) override {
        m_loaded = m_file->Load();
        return LoadSettings(m_loaded, form, state, *m_passwords);
    }

    std::vector<SettingsError> LoadIdentity(ClientState& state, std::string_view newGuid,
                                            std::string_view now) override {
        return qelv::LoadIdentity(m_loaded, state, newGuid, now);
    }

    std::vector<SettingsError> Save(const SettingsForm& form, const ClientState& state,
                                    bool keepStoredUser) override {
        std::vector<SettingsError> errors;
        m_file->Save([&](IniFile& ini) {
            const std::string storedUser = ini.ReadString("setup", "user", "");
            errors = SaveSettings(ini, form, state, *m_passwords);
            if (keepStoredUser) ini.WriteString("setup", "user", storedUser);
        });
        return errors;
    }

private:
    std::unique_ptr<SettingsFile> m_file;
    std::shared_ptr<PasswordStore> m_passwords;
    IniFile m_loaded;
};

}  // namespace

std::unique_ptr<SettingsStore> CreateSettingsStore(const std::filesystem::path& folder,
                                                   std::shared_ptr<PasswordStore> passwords,
                                                   BeforeReplaceHook beforeReplace) {
    return std::make_unique<FileSettingsStore>(CreateSettingsFile(folder, std::move(beforeReplace)),
                                               std::move(passwords));
}

}  // namespace qelv
