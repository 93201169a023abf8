#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/browsers.h"
#include "core/client_state.h"
#include "core/ini.h"
#include "core/ports/password_store.h"

namespace qelv {

inline constexpr std::string_view kSettingsFileName = "Qelv_shoes_login.ini";

// How a key's value is written in the file.
enum class SettingKind {
    Text,     // the text as it is
    Number,   // decimal text; a value that is no integer reads as 0
    Base64,   // the Base64 text of the value's bytes
    Numbered  // one key per browser path: the name followed by N, from 0
};

// One key of the settings file: its section, its name, the default of its read and its kind.
struct SettingKey {
    std::string_view section;
    std::string_view name;
    std::string_view fallback;
    SettingKind kind;
};

// Every key the client reads or writes, once: load, save and the take-over of an earlier file
// (which reads that file through the same load) all go through this table.
struct SettingKeys {
    // Their defaults are made at every load: a new GUID and the time now.
    SettingKey pcid{"setup", "pcid", "", SettingKind::Base64};
    SettingKey time{"setup", "time", "", SettingKind::Base64};
    // Written empty at every close, never read.
    SettingKey checkUrl{"setup", "checkUrl", "", SettingKind::Text};
    SettingKey user{"setup", "user", "", SettingKind::Text};
    SettingKey website{"setup", "website", "-1", SettingKind::Number};
    // The Base64 text of the protected password.
    SettingKey password{"setup", "password", "", SettingKind::Base64};
    SettingKey count{"NavigateType", "count", "0", SettingKind::Number};
    // Written "type0", "type1", ...; read without regard to case, so "Type0" is the same key.
    SettingKey type{"NavigateType", "type", "", SettingKind::Numbered};
    SettingKey selected{"NavigateType", "selected", "0", SettingKind::Number};
};
inline constexpr SettingKeys kSettingKeys{};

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

// The client's identity as the file stores it (Base64 texts); nothing for a missing key.
struct StoredIdentity {
    std::optional<std::string> pcid;
    std::optional<std::string> time;
};

// Everything one read of the file gives: the form's values (the station to check and the browser
// to select among them), the stored identity, and the problems met on the way.
struct SettingsSnapshot {
    SettingsForm form;
    StoredIdentity identity;
    std::vector<SettingsError> errors;
};

// The identity keys alone, read without touching the password.
StoredIdentity ReadStoredIdentity(const IniFile& ini);

// Reads the whole file; the password is recovered through `passwords`. A damaged stored value
// does not stop the load: its default is used and an error names the key.
SettingsSnapshot LoadSettings(const IniFile& ini, PasswordStore& passwords);

// Sets pcGuid and pcTime from the stored identity; `newGuid` and `now` are their defaults, made
// by the caller at every load after the form's values are shown.
std::vector<SettingsError> LoadIdentity(const StoredIdentity& stored, ClientState& state,
                                        std::string_view newGuid, std::string_view now);

// Writes every key of the close into the file held in memory. With `keepStoredUser` (the user
// name could not be had as GBK) the stored user name stays as it was. The password is stored only
// as `passwords` protects it; when that fails, the stored password is erased, never written
// unprotected.
std::vector<SettingsError> SaveSettings(IniFile& ini, const SettingsForm& form,
                                        const ClientState& state, PasswordStore& passwords,
                                        bool keepStoredUser);

}  // namespace qelv
