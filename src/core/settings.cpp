/*
 * Moves the client's settings between an IniFile in memory and the window's form and the
 * ClientState, with kKeys giving each section, name and default. LoadSettings fills the form and
 * hands the identity on still encoded; LoadIdentity decodes it later, once the caller has its
 * defaults ready. SaveSettings goes the other way through Writer, which encodes by the key's kind.
 * A value that fails to decode, unprotect, protect or write becomes an entry in an error list, and
 * the work goes on with the next one.
 */
#include "core/settings.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>

#include "core/PublicFunc.h"

namespace qelv {

namespace {

const SettingKeys& kKeys = kSettingKeys;

// The number N of a key named "type" followed by N (from 0, no leading zeros), or -1.
int TypeKeyNumber(std::string_view name) {
    // The prefix must be lower case in the table, since only the key's letters are folded: 'T'
    // (0x54) with 0x20 set is 't' (0x74).
    const std::string_view prefix = kKeys.type.name;
    if (name.size() <= prefix.size()) return -1;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if ((name[i] | 0x20) != prefix[i]) return -1;
    }
    const std::string_view digits = name.substr(prefix.size());
    // "type0" gives 0, but "type01" gives -1, so two spellings cannot stand for one number.
    if (digits.size() > 1 && digits.front() == '0') return -1;
    // Checked before parsing, so a sign or a space after the name gives -1 whatever the parser
    // would accept.
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return -1;
    }
    return ParseProfileInteger(digits).value_or(-1);
}

std::string ReadText(const IniFile& ini, const SettingKey& key) {
    return ini.ReadString(key.section, key.name, key.fallback);
}

// The default is text in the table and is parsed as well: a missing "website" gives -1, a missing
// "count" 0.
int ReadNumber(const IniFile& ini, const SettingKey& key) {
    return ini.ReadInteger(key.section, key.name, ParseProfileInteger(key.fallback).value_or(0));
}

// The stored paths "Type0" to "Type<count - 1>" in that order, without empty ones. Gathered from
// the keys present, so that a huge "count" costs nothing.
std::vector<std::string> ReadBrowserPaths(const IniFile& ini, int count) {
    std::vector<std::pair<int, std::string>> found;
    for (auto& [name, value] : ini.Keys(kKeys.type.section)) {
        const int n = TypeKeyNumber(name);
        // With a count of 3, the keys type2, type0 and type7 leave 0 and 2; type7 is passed over.
        if (n >= 0 && n < count && !value.empty()) found.emplace_back(n, std::move(value));
    }
    // Sorted by number and not by name, so type10 comes after type2.
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> paths;
    for (auto& entry : found) paths.push_back(std::move(entry.second));
    return paths;
}

// Decodes a stored identity value; a missing one gives the default, a damaged one the default
// and an error.
std::string DecodeIdentity(const std::optional<std::string>& stored, const SettingKey& key,
                           std::string_view fallback, std::vector<SettingsError>& errors) {
    // Only an absent key takes this way out; a key that is present but empty still goes to
    // Base64Decode.
    if (!stored) return std::string(fallback);
    try {
        return Base64Decode(*stored);
    } catch (const CodingError&) {
        // The exception is captured inside the handler, because std::current_exception gives null
        // once the handler has ended.
        errors.push_back(
            {std::string(key.name), SettingsProblem::Damaged, std::current_exception()});
        return std::string(fallback);
    }
}

// Undoes the two layers SaveSettings puts on: the Base64 text first, then the store's protection.
// Each layer has its own problem code, and either failure gives an empty password. An empty stored
// value is no error and never reaches the store.
std::string ReadPassword(const IniFile& ini, PasswordStore& passwords,
                         std::vector<SettingsError>& errors) {
    const SettingKey& key = kKeys.password;
    const std::string stored = ReadText(ini, key);
    if (stored.empty()) return {};
    std::string bytes;
    try {
        bytes = Base64Decode(stored);
    } catch (const CodingError&) {
        errors.push_back(
            {std::string(key.name), SettingsProblem::Damaged, std::current_exception()});
        return {};
    }
    if (bytes.empty()) return bytes;
    // Every standard exception from the store is caught, so that a password that cannot be
    // recovered does not stop the rest of the load.
    try {
        return passwords.Recover(bytes);
    } catch (const std::exception&) {
        errors.push_back(
            {std::string(key.name), SettingsProblem::PasswordUnreadable, std::current_exception()});
        return {};
    }
}

// Writes values by their key's kind; a value that cannot be written costs only itself.
class Writer {
public:
    // Keeps references only: the file and the error list must outlive the writer.
    Writer(IniFile& ini, std::vector<SettingsError>& errors) : m_ini(ini), m_errors(errors) {}

    void operator()(const SettingKey& key, std::string_view value) {
        // The encoded text is a temporary that lives until Put returns; Put gets a view of it and
        // must not keep that view.
        Put(key, key.name, key.kind == SettingKind::Base64 ? Base64Encode(value) : value);
    }
    void operator()(const SettingKey& key, int value) { Put(key, key.name, std::to_string(value)); }
    void operator()(const SettingKey& key, std::size_t n, std::string_view value) {
        Put(key, std::string(key.name) + std::to_string(n), value);
    }

private:
    // The name comes apart from the key because a numbered key is written, and reported in an
    // error, under its full name, such as "type3".
    void Put(const SettingKey& key, std::string_view name, std::string_view value) {
        try {
            m_ini.WriteString(key.section, name, value);
        } catch (const std::invalid_argument&) {
            m_errors.push_back({std::string(name), SettingsProblem::HoldsLineBreak, nullptr});
        }
    }

    IniFile& m_ini;
    std::vector<SettingsError>& m_errors;
};

}  // namespace

SettingsSnapshot LoadSettings(const IniFile& ini, PasswordStore& passwords) {
    SettingsSnapshot loaded;
    SettingsForm& form = loaded.form;

    form.user = ReadText(ini, kKeys.user);

    form.password = ReadPassword(ini, passwords, loaded.errors);
    // The tick has no key of its own: it follows from having a password, so an empty or unreadable
    // one leaves it off.
    form.savePass = !form.password.empty();

    // Only 0 to 4 is a stored station; anything else checks the main site and saves nothing.
    const int website = ReadNumber(ini, kKeys.website);
    form.saveSet = website >= 0 && website <= 4;
    form.checkedRadio = form.saveSet ? website : 0;

    const int count = ReadNumber(ini, kKeys.count);
    int selected = ReadNumber(ini, kKeys.selected);
    if (count > 0) {
        for (std::string& path : ReadBrowserPaths(ini, count)) {
            form.browsers.entries.push_back(std::move(path));
        }
    }
    // Only an existing entry stays selected: 0 or a loaded path.
    const int size = static_cast<int>(form.browsers.entries.size());
    // With five entries in the list, 2 to 4 are kept, while 1, 5 and -1 all become 0.
    if (selected != 0 && (selected < 2 || selected >= size)) selected = 0;
    form.browsers.selected = selected;

    loaded.identity = ReadStoredIdentity(ini);
    return loaded;
}

// Uses Find and not ReadString, so that a missing key stays distinct from an empty one until
// DecodeIdentity picks the default.
StoredIdentity ReadStoredIdentity(const IniFile& ini) {
    return {ini.Find(kKeys.pcid.section, kKeys.pcid.name),
            ini.Find(kKeys.time.section, kKeys.time.name)};
}

// Each value is decoded on its own: a damaged pcid takes its default while a good time is still
// used.
std::vector<SettingsError> LoadIdentity(const StoredIdentity& stored, ClientState& state,
                                        std::string_view newGuid, std::string_view now) {
    std::vector<SettingsError> errors;
    state.pcGuid = DecodeIdentity(stored.pcid, kKeys.pcid, newGuid, errors);
    state.pcTime = DecodeIdentity(stored.time, kKeys.time, now, errors);
    return errors;
}

std::vector<SettingsError> SaveSettings(IniFile& ini, const SettingsForm& form,
                                        const ClientState& state, PasswordStore& passwords,
                                        bool keepStoredUser) {
    std::vector<SettingsError> errors;
    Writer write(ini, errors);

    write(kKeys.pcid, state.pcGuid);
    write(kKeys.time, state.pcTime);
    write(kKeys.checkUrl, "");
    // Keeping the stored name means reading it from the same file and writing it back; if the key
    // was missing, it is now written empty.
    write(kKeys.user, keepStoredUser ? ReadText(ini, kKeys.user) : form.user);

    const auto& entries = form.browsers.entries;
    // The paths start at index 2 of the list. The test comes first because the size is unsigned:
    // one entry minus 2 would wrap to a huge count.
    const std::size_t paths = entries.size() >= 2 ? entries.size() - 2 : 0;
    write(kKeys.count, static_cast<int>(paths));
    // Five entries give type0 to type2 from entries 2 to 4. Higher numbers from a longer earlier
    // list are not removed here; the new count makes the load pass over them.
    for (std::size_t i = 0; i < paths; ++i) write(kKeys.type, i, entries[i + 2]);

    if (form.saveSet) {
        // The station comes from the client's state, not from the form's checkedRadio. Outside 0
        // to 4 it would load as not saved.
        write(kKeys.website, state.siteIndex);
        write(kKeys.selected, form.browsers.selected);
    } else {
        write(kKeys.selected, 0);
        // Since -1 is no station, the next load leaves saveSet off and checks radio 0.
        write(kKeys.website, -1);
    }

    std::string protectedPassword;
    if (form.savePass) {
        try {
            protectedPassword = passwords.Protect(form.password);
        } catch (const std::exception&) {
            errors.push_back({std::string(kKeys.password.name),
                              SettingsProblem::PasswordNotProtected, std::current_exception()});
        }
    }
    // Written in every case: without the tick, or after a failed Protect, the text is still empty
    // and replaces the stored password.
    write(kKeys.password, protectedPassword);
    return errors;
}

}  // namespace qelv
