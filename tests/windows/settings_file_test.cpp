#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>

#include "core/PublicFunc.h"
#include "core/client_state.h"
#include "core/settings.h"
#include "platform/backends.h"
#include "platform/windows/folders.h"
#include "platform/windows/handles.h"
#include "platform/windows/settings_file.h"
#include "test_folder.h"

namespace qelv {
namespace {

namespace fs = std::filesystem;

void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class WindowsSettingsFileTest : public testing::Test {
protected:
    fs::path Folder() const { return root.path() / L"appdata" / L"qelv"; }
    fs::path WindowsCopy() const { return root.path() / L"Windows" / L"Qelv_shoes_login.ini"; }
    fs::path VirtualStoreCopy() const {
        return root.path() / L"VirtualStore" / L"Windows" / L"Qelv_shoes_login.ini";
    }
    fs::path Own() const { return Folder() / L"Qelv_shoes_login.ini"; }
    std::unique_ptr<SettingsFile> Make(BeforeReplaceHook hook = {}, FileMoves moves = {}) const {
        return CreateWindowsSettingsFile(Folder(), {VirtualStoreCopy(), WindowsCopy()},
                                         std::move(hook), std::move(moves));
    }

    test::TestFolder root;
};

TEST_F(WindowsSettingsFileTest, NoFileAnywhereReadsEmpty) {
    auto file = Make();
    EXPECT_EQ(file->Path(), Folder() / L"Qelv_shoes_login.ini");
    EXPECT_EQ(file->Load().Serialize(), "");
}

TEST_F(WindowsSettingsFileTest, EarlierFileIsTakenOverWithItsRememberedPassword) {
    auto store = CreatePasswordStore();
    // An earlier build's file: a protected password of this user, CRLF, GBK.
    const std::string earlier = "[setup]\r\npcid=" + Base64Encode("{GUID}") +
                                "\r\ntime=" + Base64Encode("2020/1/2 3:04:05") +
                                "\r\nuser=\xD5\xC5\xC8\xFD\r\nwebsite=2\r\npassword=" +
                                Base64Encode(store->Protect("secret")) +
                                "\r\n[NavigateType]\r\ncount=0\r\nselected=0\r\n";
    WriteFile(WindowsCopy(), earlier);
    auto file = Make();

    const SettingsSnapshot loaded = LoadSettings(file->Load(), *store);
    EXPECT_TRUE(loaded.errors.empty());
    const SettingsForm& form = loaded.form;
    ClientState state;
    EXPECT_TRUE(LoadIdentity(loaded.identity, state, "{NEW}", "now").empty());
    EXPECT_EQ(form.user, "\xD5\xC5\xC8\xFD");
    EXPECT_EQ(form.password, "secret");
    EXPECT_TRUE(form.savePass);
    EXPECT_EQ(state.pcGuid, "{GUID}");
    EXPECT_EQ(state.pcTime, "2020/1/2 3:04:05");

    // The first save writes the per-user file from the earlier one; the earlier file stays.
    file->Save([](IniFile& ini) { ini.WriteString("setup", "user", "new"); });
    const IniFile saved = IniFile::Parse(ReadFile(Folder() / L"Qelv_shoes_login.ini"));
    EXPECT_EQ(saved.ReadString("setup", "user", ""), "new");
    EXPECT_EQ(saved.ReadString("setup", "pcid", ""), Base64Encode("{GUID}"));
    EXPECT_EQ(store->Recover(Base64Decode(saved.ReadString("setup", "password", ""))), "secret");
    EXPECT_EQ(ReadFile(WindowsCopy()), earlier);

    // From then on the earlier file is not read again.
    WriteFile(WindowsCopy(), "[setup]\r\nuser=stale\r\n");
    EXPECT_EQ(Make()->Load().ReadString("setup", "user", ""), "new");
}

// Taken over once: after a save has put the user's own file in place, deleting it starts clean
// instead of bringing back the earlier settings and their remembered password. Only a save that
// put the file in place counts, and the backup of a failed save still stands in for the file.
TEST_F(WindowsSettingsFileTest, EarlierFileIsTakenOverOnce) {
    const auto save = [this](const char* user, BeforeReplaceHook hook = {}, FileMoves moves = {}) {
        Make(std::move(hook), std::move(moves))->Save([user](IniFile& ini) {
            ini.WriteString("setup", "user", user);
        });
    };
    // A replace that fails with the old file under the backup name, and nothing moves back.
    FileMoves stuck;
    stuck.replace = [](const wchar_t* replaced, const wchar_t*, const wchar_t* backup) {
        ::MoveFileExW(replaced, backup, MOVEFILE_REPLACE_EXISTING);
        ::SetLastError(ERROR_UNABLE_TO_MOVE_REPLACEMENT_2);
        return false;
    };
    stuck.move = [](const wchar_t*, const wchar_t*) {
        ::SetLastError(ERROR_SHARING_VIOLATION);
        return false;
    };
    struct Row {
        const char* name;
        std::function<void()> after;  // what happens after the earlier file was left
        const char* user;             // what the next start reads
        const char* pcid;
    };
    const Row rows[] = {
        {"FirstSaveTakesItOver", [&] { save("new"); }, "new", "earlier"},
        {"DeletedAfterTheSaveStartsClean",
         [&] {
             save("new");
             fs::remove(Own());
         },
         "", ""},
        {"DeletedAfterTheSecondSaveStartsClean",
         [&] {
             save("new");
             save("newer");
             fs::remove(Own());
         },
         "", ""},
        {"BackupOfAFailedSaveStandsIn",
         [&] {
             save("new");
             EXPECT_THROW(save("newer", {}, stuck), SettingsWriteError);
             ASSERT_FALSE(fs::exists(Own()));
         },
         "new", "earlier"},
        {"FailedFirstSaveLeavesItToTheNextStart",
         [&] {
             EXPECT_THROW(
                 save("new", [](const fs::path&) { throw SettingsWriteError("during the save"); }),
                 SettingsWriteError);
             ASSERT_FALSE(fs::exists(Own()));
         },
         "earlier", "earlier"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove_all(root.path());
        WriteFile(WindowsCopy(), "[setup]\r\nuser=earlier\r\npcid=earlier\r\n");
        row.after();
        const IniFile next = Make()->Load();
        EXPECT_EQ(next.ReadString("setup", "user", ""), row.user);
        EXPECT_EQ(next.ReadString("setup", "pcid", ""), row.pcid);
        // A save from a clean start carries nothing of the earlier file.
        if (*row.pcid == '\0') {
            save("again");
            EXPECT_EQ(ReadFile(Own()), "[setup]\r\nuser=again\r\n");
        }
    }
}

TEST_F(WindowsSettingsFileTest, TheCopyWindowsKeptForTheUserComesFirst) {
    WriteFile(WindowsCopy(), "[setup]\r\nuser=shared\r\n");
    WriteFile(VirtualStoreCopy(), "[setup]\r\nuser=mine\r\n");
    EXPECT_EQ(Make()->Load().ReadString("setup", "user", ""), "mine");
    fs::remove(VirtualStoreCopy());
    EXPECT_EQ(Make()->Load().ReadString("setup", "user", ""), "shared");
}

// Held open without sharing, as another program may hold it.
win::Handle Lock(const fs::path& path) {
    return win::Handle(::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
}

// Taking a default in its place would let the first save drop the earlier identity and password
// for good, or take over the stale shared copy in place of the user's own.
TEST_F(WindowsSettingsFileTest, EarlierFileThatCannotBeReadRefusesTheSave) {
    struct Row {
        const char* name;
        bool virtualStoreLocked;
    };
    const Row rows[] = {
        {"WindowsCopy", false},
        {"VirtualStoreCopy", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove_all(root.path());
        WriteFile(WindowsCopy(), "[setup]\r\npcid=shared\r\n");
        if (row.virtualStoreLocked) WriteFile(VirtualStoreCopy(), "[setup]\r\npcid=mine\r\n");
        const fs::path held = row.virtualStoreLocked ? VirtualStoreCopy() : WindowsCopy();
        {
            const win::Handle lock = Lock(held);
            ASSERT_TRUE(lock);
            EXPECT_EQ(Make()->Load().Serialize(), "");
            try {
                Make()->Save([](IniFile& ini) { ini.WriteString("setup", "user", "new"); });
                ADD_FAILURE() << "no error";
            } catch (const SettingsWriteError& error) {
                EXPECT_EQ(error.path(), Own());
            }
            EXPECT_FALSE(fs::exists(Own()));
        }
        const std::string earlier = IniFile::Parse(ReadFile(held)).ReadString("setup", "pcid", "");
        EXPECT_EQ(Make()->Load().ReadString("setup", "pcid", ""), earlier);
    }
}

TEST_F(WindowsSettingsFileTest, FolderOfTheNameIsNoEarlierFile) {
    fs::create_directories(VirtualStoreCopy());
    WriteFile(WindowsCopy(), "[setup]\r\npcid=shared\r\n");
    EXPECT_EQ(Make()->Load().ReadString("setup", "pcid", ""), "shared");
    Make()->Save([](IniFile& ini) { ini.WriteString("setup", "user", "new"); });
    EXPECT_EQ(ReadFile(Own()), "[setup]\r\npcid=shared\r\nuser=new\r\n");
}

struct ReplaceFailureRow {
    const char* name;
    DWORD replaceError;           // as ReplaceFileW reports it
    bool temporaryMoves = false;  // a scanner holds the new file, or not
    bool backupMoves = true;
    bool saved = false;
};

void PrintTo(const ReplaceFailureRow& row, std::ostream* os) { *os << row.name; }

class ReplaceFailure : public WindowsSettingsFileTest,
                       public testing::WithParamInterface<ReplaceFailureRow> {};

// Wine's ReplaceFileW keeps the old file when it fails, so the failures are made here, each as
// Microsoft documents what it leaves behind.
TEST_P(ReplaceFailure, NeverLosesTheOnlyCopy) {
    const ReplaceFailureRow& row = GetParam();
    WriteFile(Own(), "[setup]\r\nuser=old\r\npcid=kept\r\n");
    FileMoves moves;
    moves.replace = [&row](const wchar_t* replaced, const wchar_t* replacement,
                           const wchar_t* backup) {
        if (row.replaceError == ERROR_UNABLE_TO_MOVE_REPLACEMENT) {
            // With a backup name both files keep their names; without one the old file is gone.
            if (backup == nullptr) ::DeleteFileW(replaced);
        } else {
            // The old file is under the backup name, or some other one.
            const std::wstring aside = backup ? backup : std::wstring(replacement) + L".old";
            ::MoveFileExW(replaced, aside.c_str(), MOVEFILE_REPLACE_EXISTING);
        }
        ::SetLastError(row.replaceError);
        return false;
    };
    moves.move = [&row](const wchar_t* from, const wchar_t* to) {
        const bool allowed =
            fs::path(from).extension() == L".bak" ? row.backupMoves : row.temporaryMoves;
        if (!allowed) {
            ::SetLastError(ERROR_SHARING_VIOLATION);
            return false;
        }
        return ::MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING) != FALSE;
    };
    auto file = Make({}, moves);
    const auto save = [&file] {
        file->Save([](IniFile& ini) { ini.WriteString("setup", "user", "new"); });
    };
    if (row.saved) {
        save();
    } else {
        EXPECT_THROW(save(), SettingsWriteError);
    }

    // The next start reads what survived.
    const IniFile next = Make()->Load();
    EXPECT_EQ(next.ReadString("setup", "user", ""), row.saved ? "new" : "old");
    EXPECT_EQ(next.ReadString("setup", "pcid", ""), "kept");
    if (!row.backupMoves) {
        // Neither file could be put in place: the new contents stay on the disk too.
        bool kept = false;
        for (const fs::directory_entry& entry : fs::directory_iterator(Folder()))
            kept = kept || ReadFile(entry.path()).find("user=new") != std::string::npos;
        EXPECT_TRUE(kept);
    }
}

const ReplaceFailureRow kReplaceFailures[] = {
    {.name = "ReplacementNotMoved", .replaceError = ERROR_UNABLE_TO_MOVE_REPLACEMENT},
    {.name = "ReplacementNotMovedThenMoved",
     .replaceError = ERROR_UNABLE_TO_MOVE_REPLACEMENT,
     .temporaryMoves = true,
     .saved = true},
    {.name = "OldFileMovedAside", .replaceError = ERROR_UNABLE_TO_MOVE_REPLACEMENT_2},
    {.name = "OldFileMovedAsideThenNothingMoves",
     .replaceError = ERROR_UNABLE_TO_MOVE_REPLACEMENT_2,
     .backupMoves = false},
};

INSTANTIATE_TEST_SUITE_P(WindowsSettingsFile, ReplaceFailure, testing::ValuesIn(kReplaceFailures),
                         [](const testing::TestParamInfo<ReplaceFailureRow>& row) {
                             return std::string(row.param.name);
                         });

TEST_F(WindowsSettingsFileTest, FailedSaveLeavesTheFileWhole) {
    WriteFile(Folder() / L"Qelv_shoes_login.ini", "[setup]\r\nuser=kept\r\n");
    auto file = Make([](const fs::path&) { throw SettingsWriteError("during the save"); });
    EXPECT_THROW(file->Save([](IniFile& ini) { ini.WriteString("setup", "user", "lost"); }),
                 SettingsWriteError);
    EXPECT_EQ(ReadFile(Folder() / L"Qelv_shoes_login.ini"), "[setup]\r\nuser=kept\r\n");
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(Folder()), fs::directory_iterator()), 1);
}

TEST_F(WindowsSettingsFileTest, SaveReplacesTheFile) {
    WriteFile(Folder() / L"Qelv_shoes_login.ini", "[setup]\r\nuser=old\r\nother=kept\r\n");
    Make()->Save([](IniFile& ini) { ini.WriteString("setup", "user", "new"); });
    EXPECT_EQ(ReadFile(Folder() / L"Qelv_shoes_login.ini"),
              "[setup]\r\nuser=new\r\nother=kept\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(Folder()), fs::directory_iterator()), 1);
}

TEST_F(WindowsSettingsFileTest, FolderThatIsAFileRefusesTheSave) {
    WriteFile(root.path() / L"appdata" / L"qelv", "not a folder");
    try {
        Make()->Save([](IniFile& ini) { ini.WriteString("setup", "user", "x"); });
        FAIL() << "no error";
    } catch (const SettingsWriteError& error) {
        EXPECT_EQ(std::string(error.what()).rfind("Unable to write to ", 0), 0u);
        EXPECT_EQ(error.path(), Folder() / L"Qelv_shoes_login.ini");
    }
}

TEST_F(WindowsSettingsFileTest, NoFolderKnownRefusesTheSave) {
    auto file = CreateWindowsSettingsFile({}, {WindowsCopy()});
    EXPECT_THROW(file->Save([](IniFile&) {}), SettingsWriteError);
}

TEST(EarlierSettingsFiles, TheUsersCopyThenTheWindowsDirectory) {
    const std::vector<fs::path> files = EarlierSettingsFiles();
    ASSERT_EQ(files.size(), 2u);
    const fs::path windows = WindowsDirectory();
    EXPECT_EQ(files[1], windows / L"Qelv_shoes_login.ini");
    EXPECT_EQ(files[0], FolderFromEnvironment(L"LOCALAPPDATA") / L"VirtualStore" /
                            windows.relative_path() / L"Qelv_shoes_login.ini");
}

}  // namespace
}  // namespace qelv
