#include "core/settings.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>

#include "core/PublicFunc.h"

namespace qelv {

namespace {

constexpr std::string_view kSetup = "setup";
constexpr std::string_view kNavigateType = "NavigateType";

// The number N of a key named "type" followed by N (from 0, no leading zeros), or -1.
int TypeKeyNumber(std::string_view name) {
    if (name.size() < 5) return -1;
    for (std::size_t i = 0; i < 4; ++i) {
        if ((name[i] | 0x20) != "type"[i]) return -1;
    }
    const std::string_view digits = name.substr(4);
    if (digits.size() > 1 && digits.front() == '0') return -1;
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return -1;
    }
    return ParseProfileInteger(digits).value_or(-1);
}

// The stored paths "Type0" to "Type<count - 1>" in that order, without empty ones. Gathered from
// the keys present, so that a huge "count" costs nothing.
std::vector<std::string> ReadBrowserPaths(const IniFile& ini, int count) {
    std::vector<std::pair<int, std::string>> found;
    for (auto& [name, value] : ini.Keys(kNavigateType)) {
        const int n = TypeKeyNumber(name);
        if (n >= 0 && n < count && !value.empty()) found.emplace_back(n, std::move(value));
    }
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> paths;
    for (auto& entry : found) paths.push_back(std::move(entry.second));
    return paths;
}

// Reads a Base64 identity value; a damaged one gives the decoded default and an error.
std::string ReadEncoded(const IniFile& ini, std::string_view key, const std::string& fallback,
                        std::vector<SettingsError>& errors) {
    const std::string stored = ini.ReadString(kSetup, key, Base64Encode(fallback));
    try {
        return Base64Decode(stored);
    } catch (const CodingError&) {
        errors.push_back({std::string(key), SettingsProblem::Damaged, std::current_exception()});
        return fallback;
    }
}

std::string ReadPassword(const IniFile& ini, PasswordStore& passwords,
                         std::vector<SettingsError>& errors) {
    const std::string stored = ini.ReadString(kSetup, "password", "");
    if (stored.empty()) return {};
    std::string bytes;
    try {
        bytes = Base64Decode(stored);
    } catch (const CodingError&) {
        errors.push_back({"password", SettingsProblem::Damaged, std::current_exception()});
        return {};
    }
    if (bytes.empty()) return bytes;
    try {
        return passwords.Recover(bytes);
    } catch (const std::exception&) {
        errors.push_back(
            {"password", SettingsProblem::PasswordUnreadable, std::current_exception()});
        return {};
    }
}

class Writer {
public:
    Writer(IniFile& ini, std::vector<SettingsError>& errors) : m_ini(ini), m_errors(errors) {}

    void operator()(std::string_view section, std::string_view key, std::string_view value) {
        try {
            m_ini.WriteString(section, key, value);
        } catch (const std::invalid_argument&) {
            m_errors.push_back({std::string(key), SettingsProblem::HoldsLineBreak, nullptr});
        }
    }

private:
    IniFile& m_ini;
    std::vector<SettingsError>& m_errors;
};

}  // namespace

std::vector<SettingsError> LoadSettings(const IniFile& ini, SettingsForm& form, ClientState& state,
                                        PasswordStore& passwords) {
    std::vector<SettingsError> errors;

    form.user = ini.ReadString(kSetup, "user", "");

    form.password = ReadPassword(ini, passwords, errors);
    form.savePass = !form.password.empty();

    const int website = ini.ReadInteger(kSetup, "website", -1);
    if (website >= 0 && website <= 4) {
        state.siteIndex = website;
        form.saveSet = true;
    } else {
        state.siteIndex = 0;
    }

    // Checking the radio button runs its click handler, which sets the same station.
    form.checkedRadio = (state.siteIndex >= 1 && state.siteIndex <= 4) ? state.siteIndex : 0;
    state.siteIndex = form.checkedRadio;

    const int count = ini.ReadInteger(kNavigateType, "count", 0);
    state.browserIndex = ini.ReadInteger(kNavigateType, "selected", 0);
    if (count > 0) {
        for (std::string& path : ReadBrowserPaths(ini, count)) {
            form.browsers.entries.push_back(std::move(path));
        }
    }

    // Only an existing entry stays selected: 0 or a loaded path.
    const int size = static_cast<int>(form.browsers.entries.size());
    if (state.browserIndex != 0 && (state.browserIndex < 2 || state.browserIndex >= size)) {
        state.browserIndex = 0;
    }

    form.browsers.selected = state.browserIndex;
    state.browser = SelectedBrowserText(form.browsers);

    return errors;
}

std::vector<SettingsError> LoadIdentity(const IniFile& ini, ClientState& state,
                                        std::string_view newGuid, std::string_view now) {
    std::vector<SettingsError> errors;
    state.pcGuid = ReadEncoded(ini, "pcid", std::string(newGuid), errors);
    state.pcTime = ReadEncoded(ini, "time", std::string(now), errors);
    return errors;
}

std::vector<SettingsError> SaveSettings(IniFile& ini, const SettingsForm& form,
                                        const ClientState& state, PasswordStore& passwords) {
    std::vector<SettingsError> errors;
    Writer write(ini, errors);

    write(kSetup, "pcid", Base64Encode(state.pcGuid));
    write(kSetup, "time", Base64Encode(state.pcTime));
    write(kSetup, "checkUrl", "");
    write(kSetup, "user", form.user);

    const auto& entries = form.browsers.entries;
    const std::size_t paths = entries.size() >= 2 ? entries.size() - 2 : 0;
    write(kNavigateType, "count", std::to_string(paths));
    for (std::size_t i = 0; i < paths; ++i) {
        write(kNavigateType, "type" + std::to_string(i), entries[i + 2]);
    }

    if (form.saveSet) {
        write(kSetup, "website", std::to_string(state.siteIndex));
        write(kNavigateType, "selected", std::to_string(form.browsers.selected));
    } else {
        write(kNavigateType, "selected", "0");
        write(kSetup, "website", "-1");
    }

    std::string password;
    if (form.savePass) {
        try {
            password = Base64Encode(passwords.Protect(form.password));
        } catch (const std::exception&) {
            errors.push_back(
                {"password", SettingsProblem::PasswordNotProtected, std::current_exception()});
        }
    }
    write(kSetup, "password", password);
    return errors;
}

}  // namespace qelv
