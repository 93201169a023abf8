#include "platform/settings_file.h"

#include <system_error>

#include "core/settings.h"

namespace qelv {

SettingsFile::SettingsFile(const std::filesystem::path& folder, BeforeReplaceHook beforeReplace)
    : m_known(!folder.empty()),
      m_folder(folder),
      m_file(folder / std::string(kSettingsFileName)),
      m_beforeReplace(std::move(beforeReplace)) {}

IniFile SettingsFile::Load() const {
    std::string bytes;
    if (!m_known || ReadCurrent(bytes) != ReadResult::Read) return {};
    return IniFile::Parse(bytes);
}

void SettingsFile::Save(const std::function<void(IniFile&)>& apply) {
    if (!m_known) Fail();
    std::error_code error;
    std::filesystem::create_directories(m_folder, error);
    std::string current;
    // An existing file that cannot be read is not overwritten: its other keys would be lost.
    if (ReadCurrent(current) == ReadResult::Failed) Fail();
    IniFile ini = IniFile::Parse(current);
    apply(ini);
    Replace(ini.Serialize());
}

}  // namespace qelv
