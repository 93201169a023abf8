/*
 * Checks how settings move between an INI file, the form and the client state. Loading has two
 * steps: LoadSettings reads the form values and the raw identity, then LoadIdentity fills in the
 * GUID and time, with defaults where the file has none it can use. Load runs both in that order
 * and puts the choice of station and browser between them; Save runs the way back. Problems come
 * back as a list of errors, each with its key, and do not stop the rest from being read or
 * written. FakePasswordStore stands in for the real protection and can be told to refuse.
 */
#include <gtest/gtest.h>

#include <exception>
#include <fstream>
#include <iterator>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/PublicFunc.h"
#include "core/settings.h"
#include "fakes/fake_password_store.h"
#include "fixture_file.h"

namespace qelv {
namespace {

// These strings must stay above kLoadCases, which copies them when the program starts: objects in
// one source file are initialised in the order of their definition.
const std::string kStoredGuid = "{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}";
const std::string kStoredTime = "2023-5-6 7:08:09";
const std::string kNewGuid = "{11111111-2222-3333-4444-555555555555}";
const std::string kNow = "2024-1-2 3:04:05";
const std::string kIE(kInternetExplorer);
const std::string kOther(kChooseOtherBrowser);

// The message of the exception behind an error.
std::string CauseText(const SettingsError& error) {
    // An exception_ptr can be looked into only by throwing it again. The text is returned as a
    // string of its own, because what() points into the exception.
    if (!error.cause) return {};
    try {
        std::rethrow_exception(error.cause);
    } catch (const std::exception& cause) {
        return cause.what();
    }
}

using test::FakePasswordStore;

// The whole load of the show handler: values, the station and browser they choose, then identity
// with the test's defaults.
std::vector<SettingsError> Load(const IniFile& ini, SettingsForm& form, ClientState& state) {
    FakePasswordStore passwords;
    SettingsSnapshot loaded = LoadSettings(ini, passwords);
    form = loaded.form;
    // LoadSettings gets no client state, so the caller has to carry over the station and the
    // browser.
    state.siteIndex = form.checkedRadio;
    SelectBrowser(form.browsers, state, form.browsers.selected);
    // Identity errors are added behind those of the values, which gives the order password, pcid,
    // time that the DamagedBase64 row expects.
    for (SettingsError& error : LoadIdentity(loaded.identity, state, kNewGuid, kNow))
        loaded.errors.push_back(std::move(error));
    return loaded.errors;
}

std::vector<SettingsError> Save(IniFile& ini, const SettingsForm& form, const ClientState& state) {
    FakePasswordStore passwords;
    // The last argument, false, lets the user name of the form be written; with true the stored
    // name stays.
    return SaveSettings(ini, form, state, passwords, false);
}

// What one fixture file should load as. The defaults describe a file with a stored identity, so a
// row names only what differs. The number in selected counts the two fixed browser entries as
// well: the first path is 2.
struct LoadCase {
    const char* name;
    const char* file = "";  // empty: no file
    std::string user{};
    std::string password{};
    bool savePass = false;
    bool saveSet = true;
    int station = 0;
    std::vector<std::string> paths{};
    int selected = 0;
    std::string pcGuid = kStoredGuid;
    std::string pcTime = kStoredTime;
    std::vector<std::string> errorKeys{};
};

// GoogleTest finds this by the type of its argument, so it has to be in the namespace of LoadCase.
// Without it a failure would show the row as raw bytes.
void PrintTo(const LoadCase& row, std::ostream* out) { *out << row.name; }

// Each row pairs a file with the values it must give. A station or a selection that cannot be used
// falls back to 0: with two paths the entries run from 0 to 3, so 3 is the second path while 4
// selects the first entry. So does 1, the entry for choosing another browser. An identity that is
// missing or damaged gets the new GUID and time, but an empty pcid counts as present and stays
// empty.
const LoadCase kLoadCases[] = {
    {.name = "NoFile", .saveSet = false, .pcGuid = kNewGuid, .pcTime = kNow},
    {.name = "Website3", .file = "website_3.ini", .user = "alice", .station = 3},
    {.name = "Website5", .file = "website_5.ini", .user = "alice", .saveSet = false},
    {.name = "WebsiteMinus1", .file = "website_minus1.ini", .user = "alice", .saveSet = false},
    {.name = "WebsiteEmpty", .file = "website_empty.ini", .user = "alice"},
    {.name = "WebsiteNotANumber", .file = "website_text.ini", .user = "alice"},
    {.name = "Count2Selected1",
     .file = "selected_1.ini",
     .paths = {"/opt/first/browser", "/opt/second/browser"}},
    {.name = "Count2Selected3",
     .file = "selected_3.ini",
     .paths = {"/opt/first/browser", "/opt/second/browser"},
     .selected = 3},
    {.name = "Count2Selected4",
     .file = "selected_4.ini",
     .paths = {"/opt/first/browser", "/opt/second/browser"}},
    {.name = "Count2SelectedMinus1",
     .file = "selected_minus1.ini",
     .paths = {"/opt/first/browser", "/opt/second/browser"}},
    {.name = "TypeKeysInAnyCase",
     .file = "type_case.ini",
     .saveSet = false,
     .paths = {"/opt/lower", "/opt/upper", "/opt/mixed"},
     .selected = 4},
    {.name = "EmptyPcid", .file = "pcid_empty.ini", .saveSet = false, .pcGuid = ""},
    {.name = "PlainBase64Password",
     .file = "password_plain.ini",
     .user = "alice",
     .password = "pa55 word",
     .savePass = true,
     .saveSet = false},
    {.name = "DamagedBase64",
     .file = "damaged_base64.ini",
     .user = "alice",
     .station = 2,
     .paths = {"/opt/b"},
     .selected = 2,
     .pcGuid = kNewGuid,
     .pcTime = kNow,
     .errorKeys = {"password", "pcid", "time"}},
    {.name = "ShrunkListWithStaleKeys",
     .file = "shrunk_list.ini",
     .station = 1,
     .paths = {"/opt/kept"}},
    {.name = "CrLfLineEnds",
     .file = "crlf.ini",
     .user = "bob",
     .station = 4,
     .paths = {"/opt/crlf browser"},
     .selected = 2},
    {.name = "HugeCount",
     .file = "count_huge.ini",
     .saveSet = false,
     .paths = {"/opt/only", "/opt/last"},
     .selected = 3},
    {.name = "FirstSectionAndKeyWin", .file = "duplicates.ini", .user = "first", .saveSet = false},
    {.name = "GbkBytesAndBlanks",
     .file = "gbk_blanks.ini",
     .user = "\xD5\xC5\xC8\xFD",
     .station = 1},
    {.name = "EmptyPathSkipped",
     .file = "empty_path.ini",
     .saveSet = false,
     .paths = {"/opt/a", "/opt/c"},
     .selected = 3},
};

class LoadSettingsTest : public testing::TestWithParam<LoadCase> {};

TEST_P(LoadSettingsTest, SetsFormAndState) {
    const LoadCase& row = GetParam();
    // An empty file name stands for a first start, with no settings file at all.
    const IniFile ini = *row.file
                            ? IniFile::Parse(test::FixtureText(std::string("settings/") + row.file))
                            : IniFile();
    SettingsForm form;
    ClientState state;
    const std::vector<SettingsError> errors = Load(ini, form, state);

    EXPECT_EQ(form.user, row.user);
    EXPECT_EQ(form.password, row.password);
    EXPECT_EQ(form.savePass, row.savePass);
    EXPECT_EQ(form.saveSet, row.saveSet);
    EXPECT_EQ(form.checkedRadio, row.station);

    // The paths follow the two fixed entries, so row.selected works as an index into this list: in
    // Count2Selected3, entries[3] is the second path.
    std::vector<std::string> entries{kIE, kOther};
    entries.insert(entries.end(), row.paths.begin(), row.paths.end());
    EXPECT_EQ(form.browsers.entries, entries);
    EXPECT_EQ(form.browsers.selected, row.selected);
    EXPECT_EQ(state.browserIndex, row.selected);
    EXPECT_EQ(state.browser, entries[static_cast<std::size_t>(row.selected)]);

    EXPECT_EQ(state.pcGuid, row.pcGuid);
    EXPECT_EQ(state.pcTime, row.pcTime);

    std::vector<std::string> keys;
    for (const SettingsError& error : errors) {
        keys.push_back(error.key);
        EXPECT_EQ(error.problem, SettingsProblem::Damaged);
        // Every error in these rows comes from text that is not valid Base64, so one message fits
        // them all.
        EXPECT_EQ(CauseText(error), "Coding table entry not found.");
    }
    EXPECT_EQ(keys, row.errorKeys);
}

// GoogleTest accepts only letters, digits and underscores in these names, and they must not
// repeat; the row names are written to suit.
INSTANTIATE_TEST_SUITE_P(Fixtures, LoadSettingsTest, testing::ValuesIn(kLoadCases),
                         [](const testing::TestParamInfo<LoadCase>& param) {
                             return std::string(param.param.name);
                         });

TEST(LoadSettings, LeavesTheIdentityToLoadIdentity) {
    // The window shows the values before the identity is read: a GUID maker that fails then
    // still leaves the station and browser chosen.
    FakePasswordStore passwords;
    const IniFile ini = IniFile::Parse(test::FixtureText("settings/selected_3.ini"));
    const SettingsSnapshot loaded = LoadSettings(ini, passwords);
    // The browser can already be named from the snapshot, before any client state exists.
    EXPECT_EQ(SelectedBrowserText(loaded.form.browsers), "/opt/second/browser");
    ClientState state;
    EXPECT_TRUE(LoadIdentity(loaded.identity, state, kNewGuid, kNow).empty());
    EXPECT_FALSE(state.pcGuid.empty());
}

TEST(LoadSettings, LeavesTheStationToTheRadioButtons) {
    FakePasswordStore passwords;
    const IniFile ini = IniFile::Parse(test::FixtureText("settings/website_3.ini"));
    // The station is only a value of the form at this point; siteIndex changes when the caller
    // copies it over.
    EXPECT_EQ(LoadSettings(ini, passwords).form.checkedRadio, 3);
}

TEST(LoadSettings, UnreadableProtectedPasswordIsEmptyWithAnError) {
    FakePasswordStore passwords;
    passwords.refuse = true;
    IniFile ini;
    // The stored text is the Base64 of what the password store returned, and SEALED: is the mark
    // of the fake store. Text without the mark is taken as a plain password, as in the
    // PlainBase64Password row.
    ini.WriteString("setup", "password", Base64Encode("SEALED:x"));
    const SettingsSnapshot loaded = LoadSettings(ini, passwords);
    const std::vector<SettingsError>& errors = loaded.errors;
    EXPECT_EQ(loaded.form.password, "");
    // The tick goes as well: with it left on, the next save would treat the empty password as one
    // to keep.
    EXPECT_FALSE(loaded.form.savePass);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].key, "password");
    EXPECT_EQ(errors[0].problem, SettingsProblem::PasswordUnreadable);
    EXPECT_EQ(CauseText(errors[0]), "key refused");
}

TEST(LoadSettings, ReplacesTheDesignTextOfTheUserBox) {
    SettingsForm form;
    // Makes sure that the form starts with a text of its own, or the check below would prove
    // nothing.
    ASSERT_EQ(form.user, "qelv");
    ClientState state;
    Load(IniFile(), form, state);
    EXPECT_EQ(form.user, "");
}

// A form with everything ticked. It starts with the two fixed entries, so the pushed paths are
// numbers 2 and 3 and the selection is /opt/b. The blanks around the user name show where values
// get trimmed. SampleState goes with it and has the same browser index.
SettingsForm SampleForm() {
    SettingsForm form;
    form.user = " bob ";
    form.password = "secret";
    form.savePass = true;
    form.saveSet = true;
    form.browsers.entries.push_back("/opt/a");
    form.browsers.entries.push_back("/opt/b");
    form.browsers.selected = 3;
    return form;
}

ClientState SampleState() {
    ClientState state;
    state.pcGuid = kStoredGuid;
    state.pcTime = kStoredTime;
    state.siteIndex = 2;
    state.browserIndex = 3;
    return state;
}

// Fixes the order of the keys and the CR LF line ends of a new file. With saveSet off, the station
// is stored as -1 and the selection as 0, although SampleState has 2 and 3. The count leaves out
// the two fixed entries, so four entries give count=2 and the keys type0 and type1.
TEST(SaveSettings, WritesANewFileInOrder) {
    SettingsForm form = SampleForm();
    form.saveSet = false;
    form.savePass = false;
    IniFile ini;
    EXPECT_TRUE(Save(ini, form, SampleState()).empty());
    EXPECT_EQ(ini.Serialize(),
              "[setup]\r\n"
              "pcid=ezBGMUUyRDNDLTRCNUEtNjk3OC04Nzk2LUE1QjRDM0QyRTFGMH0=\r\n"
              "time=MjAyMy01LTYgNzowODowOQ==\r\n"
              "checkUrl=\r\n"
              "user= bob \r\n"
              "website=-1\r\n"
              "password=\r\n"
              "[NavigateType]\r\n"
              "count=2\r\n"
              "type0=/opt/a\r\n"
              "type1=/opt/b\r\n"
              "selected=0\r\n");
}

TEST(SaveSettings, SaveSetTickedKeepsStationAndSelection) {
    IniFile ini;
    Save(ini, SampleForm(), SampleState());
    // The 2 is the siteIndex of SampleState; SampleForm sets no station.
    EXPECT_EQ(ini.Find("setup", "website"), "2");
    EXPECT_EQ(ini.Find("NavigateType", "selected"), "3");
}

TEST(SaveSettings, OnlyFixedEntriesWriteCountZeroAndNoPaths) {
    SettingsForm form;
    IniFile ini;
    Save(ini, form, SampleState());
    EXPECT_EQ(ini.Find("NavigateType", "count"), "0");
    // A third key would be a path written for one of the fixed entries.
    EXPECT_EQ(ini.Keys("NavigateType").size(), 2u);  // count and selected
}

// A file with a plain password is converted by loading and saving it once. The search covers the
// bare text and its Base64, as either would give the password away.
TEST(SaveSettings, PasswordIsStoredProtectedNeverPlain) {
    IniFile ini = IniFile::Parse(test::FixtureText("settings/password_plain.ini"));
    SettingsForm form;
    ClientState state;
    Load(ini, form, state);
    ASSERT_TRUE(form.savePass);
    Save(ini, form, state);
    EXPECT_EQ(ini.Find("setup", "password"), Base64Encode("SEALED:pa55 word"));
    EXPECT_EQ(ini.Serialize().find(Base64Encode("pa55 word")), std::string::npos);
    EXPECT_EQ(ini.Serialize().find("pa55 word"), std::string::npos);
}

TEST(SaveSettings, UntickedSavePassErasesThePassword) {
    IniFile ini = IniFile::Parse(test::FixtureText("settings/password_plain.ini"));
    // The form still holds a password here, so it is the missing tick that empties the key.
    SettingsForm form = SampleForm();
    form.savePass = false;
    Save(ini, form, SampleState());
    EXPECT_EQ(ini.Find("setup", "password"), "");
}

TEST(SaveSettings, FailedProtectionErasesRatherThanStoresInClear) {
    IniFile ini = IniFile::Parse(test::FixtureText("settings/password_plain.ini"));
    FakePasswordStore passwords;
    passwords.refuse = true;
    const auto errors = SaveSettings(ini, SampleForm(), SampleState(), passwords, false);
    // The file held a password before, so an empty value shows that the old one was removed and
    // not merely left alone after the failure.
    EXPECT_EQ(ini.Find("setup", "password"), "");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].key, "password");
    EXPECT_EQ(errors[0].problem, SettingsProblem::PasswordNotProtected);
    EXPECT_EQ(CauseText(errors[0]), "no key");
}

TEST(SaveSettings, UserNameWithLineBreakIsNotWritten) {
    IniFile ini = IniFile::Parse(test::FixtureText("settings/website_3.ini"));
    SettingsForm form = SampleForm();
    // Written as it is, this name would become three lines of the file, with a section and a
    // website key of its own.
    form.user = "eve\r\n[setup]\r\nwebsite=4";
    const auto errors = Save(ini, form, SampleState());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].key, "user");
    EXPECT_EQ(errors[0].problem, SettingsProblem::HoldsLineBreak);
    // The refused name leaves the stored one in place, while the other values are still saved:
    // website goes from 3 to the 2 of the state, not to the 4 inside the name.
    EXPECT_EQ(ini.Find("setup", "user"), "alice");
    EXPECT_EQ(ini.Find("setup", "website"), "2");
}

TEST(SaveSettings, KeepsTheStoredUserWhenAsked) {
    IniFile ini = IniFile::Parse(test::FixtureText("settings/website_3.ini"));
    FakePasswordStore passwords;
    // Keeping the user affects that key alone; the station is still updated, and the form's own
    // name is dropped without an error.
    EXPECT_TRUE(SaveSettings(ini, SampleForm(), SampleState(), passwords, true).empty());
    EXPECT_EQ(ini.Find("setup", "user"), "alice");
    EXPECT_EQ(ini.Find("setup", "website"), "2");
}

TEST(SaveSettings, KeptUserOfAFileWithoutOneIsWrittenEmpty) {
    IniFile ini;
    FakePasswordStore passwords;
    // With nothing stored there is nothing to keep, and the form's name must not slip in instead.
    SaveSettings(ini, SampleForm(), SampleState(), passwords, true);
    EXPECT_EQ(ini.Find("setup", "user"), "");
}

TEST(SaveSettings, ShrunkListLeavesStaleKeysThatAreNotReadAgain) {
    IniFile ini = IniFile::Parse(
        "[NavigateType]\ncount=3\ntype0=/opt/a\ntype1=/opt/b\ntype2=/opt/c\nselected=0\n");
    SettingsForm form;
    ClientState state;
    Load(ini, form, state);
    ASSERT_EQ(form.browsers.entries.size(), 5u);
    // Five entries are two fixed ones and three paths; cutting to three leaves only /opt/a.
    form.browsers.entries.resize(3);
    Save(ini, form, state);
    // Saving rewrites the count and the keys below it but deletes none, so type1 and type2 keep
    // their old paths. The count is what hides them: with count=1 the next load reads type0 and
    // stops.
    EXPECT_EQ(ini.Find("NavigateType", "count"), "1");
    EXPECT_EQ(ini.Find("NavigateType", "type1"), "/opt/b");
    EXPECT_EQ(ini.Find("NavigateType", "type2"), "/opt/c");

    SettingsForm again;
    Load(ini, again, state);
    EXPECT_EQ(again.browsers.entries, (std::vector<std::string>{kIE, kOther, "/opt/a"}));
}

TEST(SaveSettings, EmptyPcidIsWrittenBackEmpty) {
    IniFile ini = IniFile::Parse(test::FixtureText("settings/pcid_empty.ini"));
    SettingsForm form;
    ClientState state;
    // The empty pcid is kept on loading although a new GUID is offered, so saving has nothing to
    // encode. Only a pcid that is missing or damaged is replaced.
    Load(ini, form, state);
    Save(ini, form, state);
    EXPECT_EQ(ini.Find("setup", "pcid"), "");
}

TEST(SaveSettings, RoundTripKeepsEveryValue) {
    const SettingsForm saved = SampleForm();
    const ClientState savedState = SampleState();
    IniFile ini;
    Save(ini, saved, savedState);
    // The text is parsed again, so the test also covers what writing and reading the lines does to
    // the values, such as the trimmed blanks.
    const IniFile reread = IniFile::Parse(ini.Serialize());

    SettingsForm form;
    ClientState state;
    EXPECT_TRUE(Load(reread, form, state).empty());
    EXPECT_EQ(form.user, "bob");  // the profile rules trim blanks around values
    EXPECT_EQ(form.password, saved.password);
    EXPECT_TRUE(form.savePass);
    EXPECT_TRUE(form.saveSet);
    EXPECT_EQ(state.siteIndex, 2);
    EXPECT_EQ(form.browsers.entries, saved.browsers.entries);
    // The file stores only the number 3; the path comes from looking it up in the list that was
    // read back.
    EXPECT_EQ(state.browser, "/opt/b");
    EXPECT_EQ(state.pcGuid, kStoredGuid);
    EXPECT_EQ(state.pcTime, kStoredTime);
}

TEST(SaveSettings, KeepsForeignLinesAndOtherKeys) {
    IniFile ini = IniFile::Parse("; note\n[setup]\nextra=1\nuser=old\n\n[other]\nx=y\n");
    Save(ini, SampleForm(), SampleState());
    const std::string text = ini.Serialize();
    // A key that exists is changed where it stands, here user, and new keys go behind the last one
    // of the section. The file had plain LF line ends, and the new lines take them over instead of
    // the CR LF of a new file.
    EXPECT_EQ(text.rfind("; note\n[setup]\nextra=1\nuser= bob \npcid=", 0), 0u) << text;
    // The blank line stays between the new keys and the next section, and a section that was
    // missing is added at the end of the file.
    EXPECT_NE(text.find("\n\n[other]\nx=y\n[NavigateType]\ncount=2\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace qelv
