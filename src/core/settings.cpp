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

// 记住的密码无法读取：
constexpr std::string_view kPasswordUnreadable =
    "\xBC\xC7\xD7\xA1\xB5\xC4\xC3\xDC\xC2\xEB\xCE\xDE\xB7\xA8\xB6\xC1\xC8\xA1\xA3\xBA";
// 无法记住密码：
constexpr std::string_view kPasswordNotProtected =
    "\xCE\xDE\xB7\xA8\xBC\xC7\xD7\xA1\xC3\xDC\xC2\xEB\xA3\xBA";
// "的值含有换行符，未保存。
constexpr std::string_view kHoldsLineBreak =
    "\"\xB5\xC4\xD6\xB5\xBA\xAC\xD3\xD0\xBB\xBB\xD0\xD0\xB7\xFB\xA3\xAC\xCE\xB4\xB1\xA3\xB4\xE6\xA1"
    "\xA3";

std::string DamagedMessage(std::string_view key, std::string_view reason) {
    // 设置文件中"KEY"的值已损坏（REASON），已使用默认值。
    return "\xC9\xE8\xD6\xC3\xCE\xC4\xBC\xFE\xD6\xD0\"" + std::string(key) +
           "\"\xB5\xC4\xD6\xB5\xD2\xD1\xCB\xF0\xBB\xB5\xA3\xA8" + std::string(reason) +
           "\xA3\xA9\xA3\xAC\xD2\xD1\xCA\xB9\xD3\xC3\xC4\xAC\xC8\xCF\xD6\xB5\xA1\xA3";
}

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
    } catch (const CodingError& error) {
        errors.push_back({std::string(key), DamagedMessage(key, error.what())});
        return fallback;
    }
}

std::string ReadPassword(const IniFile& ini, const LoadHooks& hooks,
                         std::vector<SettingsError>& errors) {
    const std::string stored = ini.ReadString(kSetup, "password", "");
    if (stored.empty()) return {};
    std::string bytes;
    try {
        bytes = Base64Decode(stored);
    } catch (const CodingError& error) {
        errors.push_back({"password", DamagedMessage("password", error.what())});
        return {};
    }
    if (bytes.empty() || !hooks.recoverPassword) return bytes;
    try {
        return hooks.recoverPassword(bytes);
    } catch (const std::exception& error) {
        errors.push_back({"password", std::string(kPasswordUnreadable) + error.what()});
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
            m_errors.push_back(
                {std::string(key), "\"" + std::string(key) + std::string(kHoldsLineBreak)});
        }
    }

private:
    IniFile& m_ini;
    std::vector<SettingsError>& m_errors;
};

}  // namespace

std::vector<SettingsError> LoadSettings(const IniFile& ini, SettingsForm& form, ClientState& state,
                                        const LoadHooks& hooks) {
    std::vector<SettingsError> errors;

    form.user = ini.ReadString(kSetup, "user", "");

    form.password = ReadPassword(ini, hooks, errors);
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

    if (hooks.afterBrowserList) hooks.afterBrowserList();

    state.pcGuid = ReadEncoded(ini, "pcid", hooks.newGuidText(), errors);
    state.pcTime = ReadEncoded(ini, "time", hooks.nowText(), errors);
    return errors;
}

std::vector<SettingsError> SaveSettings(IniFile& ini, const SettingsForm& form,
                                        const ClientState& state, const SaveHooks& hooks) {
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
            if (!hooks.protectPassword) throw std::runtime_error("no protection available");
            password = Base64Encode(hooks.protectPassword(form.password));
        } catch (const std::exception& error) {
            errors.push_back({"password", std::string(kPasswordNotProtected) + error.what()});
        }
    }
    write(kSetup, "password", password);
    return errors;
}

}  // namespace qelv
