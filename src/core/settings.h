#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/browsers.h"
#include "core/client_state.h"
#include "core/ini.h"

namespace qelv {

inline constexpr std::string_view kSettingsFileName = "Qelv_shoes_login.ini";

// The values of the window's controls that the settings file keeps (GBK texts).
struct SettingsForm {
    std::string user{"qelv"};  // edUser, with its design text
    std::string password;      // edPass
    bool savePass = false;     // cbSavePass
    bool saveSet = false;      // cbSaveSet
    int checkedRadio = 0;      // RadioButton0 to RadioButton4
    BrowserList browsers;      // ComboBox1
};

enum class SettingsProblem {
    Damaged,               // a stored value is no Base64 text; its default is used
    PasswordUnreadable,    // the remembered password cannot be recovered; it is empty
    PasswordNotProtected,  // the password cannot be protected; it is not remembered
    HoldsLineBreak,        // the value holds a line break and is not saved
};

// A problem met while loading or saving; the rest of the load or save has gone on. The window
// words it; the cause is the exception behind it (none for HoldsLineBreak).
struct SettingsError {
    std::string key;
    SettingsProblem problem = SettingsProblem::Damaged;
    std::exception_ptr cause;
};

struct LoadHooks {
    // Recovers the password from the decoded bytes of a non-empty stored "password". May throw
    // std::exception; the password is then empty. Unset: the bytes are the password.
    std::function<std::string(std::string_view stored)> recoverPassword;
    // Runs after the browser list has been filled, before the identity values are read.
    std::function<void()> afterBrowserList;
    // Default of "pcid", made at every load (NewGuidText). Errors propagate.
    std::function<std::string()> newGuidText;
    // Default of "time": the current local date and time as text. Errors propagate.
    std::function<std::string()> nowText;
};

struct SaveHooks {
    // Protects the password's bytes; the result is stored as Base64. May throw std::exception; the
    // stored password is then erased rather than written unprotected.
    std::function<std::string(std::string_view password)> protectPassword;
};

// Reads the settings into the form's values and the state, in the order the window relies on.
// A damaged stored value does not stop the load: its default is used and an error names the key.
std::vector<SettingsError> LoadSettings(const IniFile& ini, SettingsForm& form, ClientState& state,
                                        const LoadHooks& hooks);

// Writes every key of the close into the file held in memory.
std::vector<SettingsError> SaveSettings(IniFile& ini, const SettingsForm& form,
                                        const ClientState& state, const SaveHooks& hooks);

}  // namespace qelv
