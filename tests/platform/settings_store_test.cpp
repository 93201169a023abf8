/*
 * Runs the password store, the settings file, the settings store over both, and the browser file
 * check against a real file system. Nearly every test owns a fresh temporary folder, builds its
 * backend on a path below it, and then compares what the interface returns with the raw bytes,
 * modes and entries on disk. Parameterised suites take their rows from the constant tables and
 * name each test after its row. Saving is a callback that edits the parsed ini, so the tests look
 * at what surrounds that edit: the text kept, the links followed, the replacement and the errors.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>

#include "core/PublicFunc.h"
#include "core/settings.h"
#include "platform/backends.h"
#include "platform/settings_file.h"

namespace qelv {
namespace {

namespace fs = std::filesystem;

// Declare it before the stores of a test: locals are destroyed in reverse order, so the folder
// goes last.
class TempFolder {
public:
    TempFolder() {
        // Two random numbers in the name keep test processes that run at the same time out of each
        // other's folders.
        std::random_device random;
        m_path = fs::temp_directory_path() /
                 ("qelv-settings-test-" + std::to_string(random()) + std::to_string(random()));
        fs::create_directories(m_path);
    }
    ~TempFolder() {
        // The error_code overload reports a failed removal here instead of throwing; an exception
        // leaving a destructor would end the whole test program.
        std::error_code ignored;
        // remove_all deletes symbolic links themselves and does not follow them, so the dangling
        // and circular links some tests leave are no obstacle.
        fs::remove_all(m_path, ignored);
    }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

// A file that cannot be opened reads as an empty string, so a missing file shows up as a text
// mismatch and not as an exception.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces whatever the file held. The temporary stream closes at the end of the statement, so the
// bytes can be read back as soon as this returns. The parent folder has to exist already.
void WriteAll(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Follows links and drops the file type bits, so the result compares directly with an octal mode
// such as 0600. A failed stat is recorded as a test failure and gives 0, because info starts
// zeroed.
mode_t Mode(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return info.st_mode & 0777;
}

// ---- password store ----

struct PasswordCase {
    // Becomes part of the test's name, so it must be unique in the table and made of characters
    // GoogleTest accepts there: no spaces or dashes.
    const char* name;
    // Makes the stored bytes with the user's store and a store of another key.
    std::string (*stored)(PasswordStore& mine, PasswordStore& other);
    // Empty where the stored bytes must not open.
    std::string expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in place of its raw
// bytes.
void PrintTo(const PasswordCase& row, std::ostream* out) { *out << row.name; }

const PasswordCase kPasswordCases[] = {
    {"OurBlobOpens", [](PasswordStore& mine, PasswordStore&) { return mine.Protect("s3cret pw"); },
     "s3cret pw"},
    {"ChangedByteDoesNotOpen",
     [](PasswordStore& mine, PasswordStore&) {
         std::string blob = mine.Protect("s3cret pw");
         // The blob is 4 + 24 + 9 + 16 = 53 bytes long, so this flips one bit of byte 26. The
         // leading four bytes stay intact; without them the value would count as a plain password
         // and come back unchanged.
         blob[blob.size() / 2] ^= 0x01;
         return blob;
     },
     ""},
    {"OtherKeyDoesNotOpen",
     [](PasswordStore&, PasswordStore& other) { return other.Protect("s3cret pw"); }, ""},
    {"AnyOtherValueIsThePassword",
     [](PasswordStore&, PasswordStore&) { return std::string("plain \xC3\xDC\xC2\xEB"); },
     "plain \xC3\xDC\xC2\xEB"},
};

class PasswordReadTest : public testing::TestWithParam<PasswordCase> {};

TEST_P(PasswordReadTest, Recovers) {
    TempFolder folder;
    // Neither folder exists yet: a store creates its folder and key when it first protects
    // something.
    auto mine = CreatePasswordStore(folder.path() / "mine" / "qelv");
    auto other = CreatePasswordStore(folder.path() / "other" / "qelv");
    const std::string stored = GetParam().stored(*mine, *other);
    EXPECT_EQ(mine->Recover(stored), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(FourCases, PasswordReadTest, testing::ValuesIn(kPasswordCases),
                         [](const testing::TestParamInfo<PasswordCase>& param) {
                             return std::string(param.param.name);
                         });

TEST(PasswordStore, KeyIsPrivateAndBlobsDiffer) {
    TempFolder folder;
    const fs::path keyFolder = folder.path() / "data" / "qelv";
    auto store = CreatePasswordStore(keyFolder);
    // The length is given by hand for the four leading bytes, and the 60 after them make the value
    // long enough to pass for a blob. Without a key the answer is empty, and asking must not
    // create one, as the next check shows.
    EXPECT_EQ(store->Recover(std::string("QPW\x01", 4) + std::string(60, 'x')), "");  // no key yet
    EXPECT_FALSE(fs::exists(keyFolder));
    // The first Protect creates the folder and the key; the second reuses them, and still the same
    // text gives different bytes.
    const std::string a = store->Protect("pw");
    const std::string b = store->Protect("pw");
    EXPECT_NE(a, b);
    // Two bytes of text cost 44 bytes more, whatever the text: 46 in all.
    EXPECT_EQ(a.size(), 4u + 24u + 2u + 16u);
    EXPECT_TRUE(store->IsProtected(a));
    EXPECT_EQ(a.find("pw"), std::string::npos);
    EXPECT_EQ(Mode(keyFolder), 0700u);
    EXPECT_EQ(Mode(keyFolder / "password.key"), 0600u);
    EXPECT_EQ(fs::file_size(keyFolder / "password.key"), 32u);
    // A second store over the same folder uses the same key.
    EXPECT_EQ(CreatePasswordStore(keyFolder)->Recover(b), "pw");
}

// A key or key folder that others can enter or read makes the store throw, where a blob that
// merely does not open gives an empty string.
TEST(PasswordStore, KeyOpenToOthersIsRefused) {
    TempFolder folder;
    const fs::path keyFolder = folder.path() / "qelv";
    auto store = CreatePasswordStore(keyFolder);
    const std::string blob = store->Protect("pw");

    fs::permissions(keyFolder / "password.key", fs::perms(0644));
    EXPECT_THROW(store->Recover(blob), PasswordStoreError);
    EXPECT_THROW(store->Protect("pw"), PasswordStoreError);
    // The key's mode is put right before the folder's is loosened, so the next throw can only come
    // from the folder.
    fs::permissions(keyFolder / "password.key", fs::perms(0600));
    fs::permissions(keyFolder, fs::perms(0755));
    EXPECT_THROW(store->Recover(blob), PasswordStoreError);
    fs::permissions(keyFolder, fs::perms(0700));
    // The same blob opens once both modes are back, so the refusals neither replaced nor removed
    // the key.
    EXPECT_EQ(store->Recover(blob), "pw");
}

TEST(PasswordStore, DefaultFolderFollowsXdgDataHome) {
    TempFolder folder;
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied at once, because setenv may invalidate the pointer getenv returned.
    const std::string saved = old ? old : "";
    ::setenv("XDG_DATA_HOME", folder.path().c_str(), 1);
    // Must run while the variable points at the temporary folder, since this call creates the key
    // there.
    const std::string blob = CreatePasswordStore()->Protect("pw");
    // Tests the pointer and not the copy, so that a variable set to an empty value is restored as
    // set and not removed.
    if (old) {
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    } else {
        ::unsetenv("XDG_DATA_HOME");
    }
    EXPECT_TRUE(fs::is_regular_file(folder.path() / "qelv" / "password.key"));
    // A store given the folder outright opens the blob, so the default folder is the qelv folder
    // below XDG_DATA_HOME.
    EXPECT_EQ(CreatePasswordStore(folder.path() / "qelv")->Recover(blob), "pw");
}

// ---- settings file ----

TEST(SettingsFile, MissingFileLoadsEmptyAndFirstSaveCreatesFolderAndFile) {
    TempFolder folder;
    const fs::path dir = folder.path() / "config" / "qelv";
    auto file = CreateSettingsFile(dir);
    EXPECT_EQ(file->Path(), dir / "Qelv_shoes_login.ini");
    EXPECT_EQ(file->Load().Serialize(), "");
    // Save creates both missing folder levels. A file that starts from nothing gets CRLF line
    // ends.
    file->Save([](IniFile& ini) { ini.WriteString("setup", "user", "bob"); });
    EXPECT_EQ(ReadAll(dir / "Qelv_shoes_login.ini"), "[setup]\r\nuser=bob\r\n");
    EXPECT_EQ(file->Load().Find("setup", "user"), "bob");
    EXPECT_EQ(fs::directory_iterator(dir)->path().filename(), "Qelv_shoes_login.ini");
}

// Save edits the text already on disk: the unknown key stays in its place, and the file's LF line
// ends are kept instead of becoming CRLF.
TEST(SettingsFile, SaveKeepsKeysItDoesNotWrite) {
    TempFolder folder;
    WriteAll(folder.path() / "Qelv_shoes_login.ini", "[setup]\nold=1\nuser=a\n");
    CreateSettingsFile(folder.path().string())->Save([](IniFile& ini) {
        ini.WriteString("setup", "user", "b");
    });
    EXPECT_EQ(ReadAll(folder.path() / "Qelv_shoes_login.ini"), "[setup]\nold=1\nuser=b\n");
}

TEST(SettingsFile, UnwritableFolderGivesTheMessageWithThePath) {
    TempFolder folder;
    // A plain file where a parent folder is needed makes the save fail for every user; mode bits
    // would not stop root.
    WriteAll(folder.path() / "plain", "not a folder");
    const std::string dir = (folder.path() / "plain" / "qelv").string();
    auto file = CreateSettingsFile(dir);
    EXPECT_EQ(file->Load().Serialize(), "");
    try {
        file->Save([](IniFile& ini) { ini.WriteString("setup", "user", "b"); });
        // Reached only if Save returned normally; FAIL then leaves the test.
        FAIL() << "no error";
    } catch (const SettingsWriteError& error) {
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + dir + "/Qelv_shoes_login.ini");
        EXPECT_EQ(error.path(), fs::path(dir) / "Qelv_shoes_login.ini");
    }
    EXPECT_EQ(ReadAll(folder.path() / "plain"), "not a folder");
}

// Folders whose path no GBK text can give: the file is read and written all the same.
struct FolderCase {
    const char* name;
    // Raw bytes of the path below the temporary folder.
    std::string relative;
};

void PrintTo(const FolderCase& row, std::ostream* out) { *out << row.name; }

// The long row is 250 + 5 = 255 bytes before the temporary folder is added, yet each single name
// stays within the 255 bytes Linux file systems commonly allow.
const FolderCase kFolderCases[] = {
    {"LatinLetterNotInGbk", "mu\xC3\xB1oz/.config/qelv"},
    {"Hangul", "\xED\x95\x9C\xEA\xB5\xAD/.config/qelv"},
    {"Over253Bytes", std::string(250, 'h') + "/qelv"},
    {"BytesThatAreNoUtf8", "\xFF\xFE/qelv"},
};

class SettingsFolderTest : public testing::TestWithParam<FolderCase> {};

TEST_P(SettingsFolderTest, SavesLoadsAndNamesTheRealPath) {
    TempFolder folder;
    const fs::path dir = folder.path() / GetParam().relative;
    auto file = CreateSettingsFile(dir);
    EXPECT_EQ(file->Path(), dir / "Qelv_shoes_login.ini");
    file->Save([](IniFile& ini) { ini.WriteString("setup", "user", "bob"); });
    EXPECT_EQ(ReadAll(dir / "Qelv_shoes_login.ini"), "[setup]\r\nuser=bob\r\n");
    EXPECT_EQ(CreateSettingsFile(dir)->Load().Find("setup", "user"), "bob");

    // The same folder, made impossible: the error names it byte for byte.
    fs::remove_all(dir);
    // A plain file now stands where the folder was, so the folder cannot be made again. Even a
    // callback that changes nothing has to report this.
    WriteAll(dir, "not a folder");
    try {
        CreateSettingsFile(dir)->Save([](IniFile&) {});
        FAIL() << "no error";
    } catch (const SettingsWriteError& error) {
        EXPECT_EQ(error.path(), dir / "Qelv_shoes_login.ini");
        // native() gives the path's bytes unconverted, so the row that is no UTF-8 has to appear
        // in the message unchanged.
        EXPECT_EQ(std::string(error.what()),
                  "Unable to write to " + dir.native() + "/Qelv_shoes_login.ini");
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, SettingsFolderTest, testing::ValuesIn(kFolderCases),
                         [](const testing::TestParamInfo<FolderCase>& param) {
                             return std::string(param.param.name);
                         });

// Dotfile managers keep the file elsewhere and link to it.
struct LinkCase {
    const char* name;
    // Relative text is resolved from the folder holding the link, here cfg, so ".." leads to the
    // temporary folder.
    const char* link = "../dotfiles/Qelv_shoes_login.ini";  // the link's text
    // Null when the first link leads straight to the target.
    const char* secondLink = nullptr;  // in the temporary folder, on the way to the target
    std::string before = "[setup]\r\nuser=old\r\nkept=1\r\n";  // empty: no target yet
};

const LinkCase kLinkCases[] = {
    {.name = "Relative"},
    {.name = "ThroughASecondLink", .link = "../second.ini", .secondLink = "second.ini"},
    {.name = "TargetNotYetThere", .before = ""},
};

void PrintTo(const LinkCase& row, std::ostream* os) { *os << row.name; }

class SettingsLinkTest : public testing::TestWithParam<LinkCase> {};

TEST_P(SettingsLinkTest, SaveWritesTheTargetAndKeepsTheLink) {
    const LinkCase& row = GetParam();
    TempFolder folder;
    const fs::path dir = folder.path() / "cfg";
    const fs::path target = folder.path() / "dotfiles" / "Qelv_shoes_login.ini";
    fs::create_directories(dir);
    fs::create_directories(target.parent_path());
    // With no target written, the link dangles and the save has to create the file at its far end.
    if (!row.before.empty()) WriteAll(target, row.before);
    if (row.secondLink) fs::create_symlink(target, folder.path() / row.secondLink);
    const fs::path link = dir / "Qelv_shoes_login.ini";
    fs::create_symlink(row.link, link);

    CreateSettingsFile(dir)->Save([](IniFile& ini) { ini.WriteString("setup", "user", "new"); });

    // Stops the test here if the link was replaced, because read_symlink throws on anything but a
    // link.
    ASSERT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), fs::path(row.link));
    // The user is changed where it stands, so kept=1 still follows it.
    const std::string expected =
        row.before.empty() ? "[setup]\r\nuser=new\r\n" : "[setup]\r\nuser=new\r\nkept=1\r\n";
    EXPECT_EQ(ReadAll(target), expected);
    EXPECT_EQ(CreateSettingsFile(dir)->Load().Find("setup", "user"), "new");
    // No temporary file is left beside the link or the target.
    std::size_t inDir = 0;
    // The iterator skips "." and "..", so the one entry expected is the link itself.
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir)) ++inDir;
    EXPECT_EQ(inDir, 1u);
    std::size_t besideTarget = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(target.parent_path())) {
        ++besideTarget;
    }
    EXPECT_EQ(besideTarget, 1u);
}

INSTANTIATE_TEST_SUITE_P(Links, SettingsLinkTest, testing::ValuesIn(kLinkCases),
                         [](const testing::TestParamInfo<LinkCase>& param) {
                             return std::string(param.param.name);
                         });

TEST(SettingsFile, LinkInACircleIsNotReplaced) {
    TempFolder folder;
    const fs::path link = folder.path() / "Qelv_shoes_login.ini";
    fs::create_symlink("Qelv_shoes_login.ini", link);
    EXPECT_THROW(CreateSettingsFile(folder.path())->Save([](IniFile&) {}), SettingsWriteError);
    // is_symlink looks at the link without following it, which works even though this one leads
    // back to itself.
    EXPECT_TRUE(fs::is_symlink(link));
}

TEST(SettingsFile, FileThatIsAFolderIsNotReplaced) {
    TempFolder folder;
    // The inner folder makes the outer one non-empty and shows afterwards that its contents were
    // left alone.
    fs::create_directories(folder.path() / "Qelv_shoes_login.ini" / "inside");
    EXPECT_THROW(CreateSettingsFile(folder.path().string())->Save([](IniFile&) {}),
                 SettingsWriteError);
    EXPECT_TRUE(fs::is_directory(folder.path() / "Qelv_shoes_login.ini" / "inside"));
}

// An empty path stands for a folder that could not be found: loading gives empty settings, and
// saving throws instead of writing a file into the current directory.
TEST(SettingsFile, UnknownFolderRefusesTheSave) {
    auto file = CreateSettingsFile(fs::path());
    EXPECT_EQ(file->Load().Serialize(), "");
    EXPECT_THROW(file->Save([](IniFile&) {}), SettingsWriteError);
}

TEST(SettingsFile, SaveInterruptedBeforeReplacingLeavesTheOldFileWhole) {
    TempFolder folder;
    const fs::path target = folder.path() / "Qelv_shoes_login.ini";
    const std::string old = "[setup]\r\nuser=old\r\n[NavigateType]\r\ncount=0\r\n";
    WriteAll(target, old);
    std::string staged;
    // The hook runs when the temporary file is complete but has not yet replaced the target;
    // throwing from it stands for a crash at that moment.
    auto file = CreateSettingsFile(folder.path().string(), [&](const fs::path& temp) {
        // The temporary file lies beside the target because a rename cannot cross file systems.
        EXPECT_EQ(temp.parent_path(), folder.path());
        // Read inside the hook, since the file is gone once Save has thrown.
        staged = ReadAll(temp);
        throw std::runtime_error("interrupted");
    });
    EXPECT_THROW(file->Save([](IniFile& ini) {
        ini.WriteString("setup", "user", "new");
        ini.WriteString("NavigateType", "count", "5");
    }),
                 std::runtime_error);
    EXPECT_EQ(staged, "[setup]\r\nuser=new\r\n[NavigateType]\r\ncount=5\r\n");
    EXPECT_EQ(ReadAll(target), old);
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.path())) ++files;
    // The one file left is the target; the temporary one is removed on the way out of the
    // exception.
    EXPECT_EQ(files, 1u);
}

// The whole close and the next start through the store, over the real file and the real key.
TEST(SettingsStore, PasswordNeverStandsInTheFileInClearOrPlainBase64) {
    TempFolder folder;
    const std::string dir = (folder.path() / "cfg").string();
    fs::create_directories(dir);
    // Starts from a password in plain Base64, which must load and then be gone from the file after
    // one save.
    WriteAll(fs::path(dir) / "Qelv_shoes_login.ini",
             "[setup]\npassword=" + Base64Encode("hunter2") + "\nwebsite=2\n");
    const std::string guid = "{11111111-2222-3333-4444-555555555555}";

    auto store = CreateSettingsStore(dir, CreatePasswordStore(folder.path() / "key"));
    EXPECT_EQ(store->Path(), fs::path(dir) / "Qelv_shoes_login.ini");
    SettingsSnapshot loaded = store->Load();
    EXPECT_TRUE(loaded.errors.empty());
    // A reference into loaded, which therefore has to outlive the form.
    SettingsForm& form = loaded.form;
    ClientState state;
    // The chosen site reaches Save through the state, so website=2 is carried over by hand.
    state.siteIndex = form.checkedRadio;
    // The file holds no identity yet, so the GUID given here is taken.
    EXPECT_TRUE(LoadIdentity(loaded.identity, state, guid, "2024-1-2 3:04:05").empty());
    ASSERT_EQ(form.password, "hunter2");

    EXPECT_TRUE(store->Save(form, state, false).empty());
    const std::string text = ReadAll(fs::path(dir) / "Qelv_shoes_login.ini");
    EXPECT_EQ(text.find("hunter2"), std::string::npos);
    EXPECT_EQ(text.find(Base64Encode("hunter2")), std::string::npos);
    // The file was first written with the default mode; the save narrows it to its owner.
    EXPECT_EQ(Mode(fs::path(dir) / "Qelv_shoes_login.ini"), 0600u);

    const SettingsSnapshot again = store->Load();
    EXPECT_TRUE(again.errors.empty());
    ClientState againState;
    // The stored identity wins over the GUID offered here, as the last check shows.
    EXPECT_TRUE(LoadIdentity(again.identity, againState, "{other}", "2025-1-1").empty());
    EXPECT_EQ(again.form.password, "hunter2");
    EXPECT_TRUE(again.form.savePass);
    EXPECT_EQ(again.form.checkedRadio, 2);
    EXPECT_EQ(againState.pcGuid, guid);
}

// A user name the settings cannot hold leaves the stored one as it was; the rest is saved.
TEST(SettingsStore, KeepsTheStoredUserWhenAsked) {
    TempFolder folder;
    const fs::path dir = folder.path() / "cfg";
    fs::create_directories(dir);
    WriteAll(dir / "Qelv_shoes_login.ini", "[setup]\nuser=old\n");
    auto store = CreateSettingsStore(dir, CreatePasswordStore(folder.path() / "key"));
    SettingsForm form = store->Load().form;
    ClientState state;
    form.user = "new";
    form.saveSet = true;
    state.siteIndex = 3;
    // True keeps the stored user, so "new" is dropped while site 3 is still written.
    EXPECT_TRUE(store->Save(form, state, true).empty());
    const SettingsForm again = store->Load().form;
    EXPECT_EQ(again.user, "old");
    EXPECT_EQ(again.checkedRadio, 3);
}

// ---- browser file check ----

TEST(BrowserFileExists, OnlyAnExistingFileCounts) {
    TempFolder folder;
    // WriteAll sets no execute bit, so the first row also shows that existing is enough.
    WriteAll(folder.path() / "browser", "#!/bin/sh\n");
    // 浏览器 in UTF-8 on disk, handed over as GBK.
    WriteAll(folder.path() / "\xE6\xB5\x8F\xE8\xA7\x88\xE5\x99\xA8", "x");
    fs::create_directories(folder.path() / "folder");
    fs::create_symlink(folder.path() / "gone", folder.path() / "dangling");
    // Plain string joining keeps the GBK bytes of a row exactly as written.
    const std::string base = folder.path().string() + "/";
    const struct {
        const char* name;
        std::string path;
        bool exists;
    } rows[] = {
        {"File", base + "browser", true},
        {"GbkName", base + "\xE4\xAF\xC0\xC0\xC6\xF7", true},
        {"Directory", base + "folder", false},
        {"Missing", base + "missing", false},
        {"DanglingLink", base + "dangling", false},
        {"Empty", "", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CreateBrowserFiles()->Exists(row.path), row.exists);
    }
}

}  // namespace
}  // namespace qelv
