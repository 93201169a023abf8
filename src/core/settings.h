#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "core/browsers.h"
#include "core/client_state.h"
#include "core/ini.h"
#include "core/ports/password_store.h"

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

// Reads the form's values and the choices of station and browser into the state; the password
// is recovered through `passwords`. A damaged stored value does not stop the load: its default
// is used and an error names the key.
std::vector<SettingsError> LoadSettings(const IniFile& ini, SettingsForm& form, ClientState& state,
                                        PasswordStore& passwords);

// Reads the client's identity, "pcid" and "time"; `newGuid` and `now` are their defaults, made
// by the caller at every load.
std::vector<SettingsError> LoadIdentity(const IniFile& ini, ClientState& state,
                                        std::string_view newGuid, std::string_view now);

// Writes every key of the close into the file held in memory. The password is stored only as
// `passwords` protects it; when that fails, the stored password is erased, never written
// unprotected.
std::vector<SettingsError> SaveSettings(IniFile& ini, const SettingsForm& form,
                                        const ClientState& state, PasswordStore& passwords);

}  // namespace qelv
