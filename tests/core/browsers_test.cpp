/*
 * Drives the browser list through its free functions with a scripted host in place of the dialogs,
 * message boxes and disk. Each test sets up a list, a client state and the files that exist, makes
 * one or more picks or removals, and then compares entries, selection and messages. The list and
 * the state both record the choice, and most tests check that they still agree afterwards. One
 * test goes on to save the settings, to show how the list is numbered in the file.
 */
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/browsers.h"
#include "core/settings.h"
#include "fakes/fake_browser_files.h"
#include "fakes/fake_password_store.h"

namespace qelv {
namespace {

// The two fixed entries, at indexes 0 and 1 of every list. They are held as std::string so that
// they can be joined with other text and put into the expected vectors.
const std::string kIE(kInternetExplorer);
const std::string kOther(kChooseOtherBrowser);

// Records the dialog answers handed out and the messages shown; its browser files exist when
// listed, and are scripts when listed as such.
class FakeMachine : public BrowserListHost {
public:
    // The arguments are the dialog answers in order, the paths that exist, and the paths that are
    // scripts. A script has to be listed in both sets when the test wants it refused for being a
    // script and not for being absent.
    explicit FakeMachine(std::vector<std::optional<std::string>> answers = {},
                         std::set<std::string> existing = {},
                         std::set<std::string> scriptFiles = {})
        : dialogAnswers(std::move(answers)) {
        files.files = std::move(existing);
        files.scripts = std::move(scriptFiles);
    }

    std::optional<std::string> ChooseFile() override {
        // An answer of nullopt is a cancel. Opening the dialog more often than the test has
        // answers for makes at() throw, which fails the test, so an unexpected dialog cannot pass
        // unnoticed.
        return dialogAnswers.at(static_cast<std::size_t>(dialogs++));
    }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }

    std::vector<std::optional<std::string>> dialogAnswers;
    test::FakeBrowserFiles files;
    std::vector<std::string> messages;
    int dialogs = 0;
};

// The user picks entry `index` in the list.
void Pick(BrowserList& list, ClientState& state, int index, FakeMachine& machine) {
    // The list's selection moves before the call, while the state still holds the earlier choice.
    // That is what a cancelled or refused pick can go back to.
    list.selected = index;
    PickBrowser(list, state, machine, machine.files);
}

BrowserList ListWith(std::vector<std::string> paths) {
    BrowserList list;
    // The paths follow the two fixed entries that a new list already has, so the first one is at
    // index 2.
    list.entries.insert(list.entries.end(), paths.begin(), paths.end());
    return list;
}

// Checks the three places that record the choice: the list's selection, the index in the state and
// the path in the state. They have to change together. An index outside the list throws here and
// fails the test.
void ExpectSelected(const BrowserList& list, const ClientState& state, int index) {
    EXPECT_EQ(list.selected, index);
    EXPECT_EQ(state.browserIndex, index);
    EXPECT_EQ(state.browser, list.entries.at(static_cast<std::size_t>(index)));
}

TEST(BrowserList, StartsWithTheTwoFixedEntries) {
    const BrowserList list;
    EXPECT_EQ(list.entries, (std::vector<std::string>{kIE, kOther}));
    EXPECT_EQ(list.selected, 0);
    EXPECT_EQ(kOther, "\xD1\xA1\xD4\xF1\xC6\xE4\xCB\xFC\xE4\xAF\xC0\xC0\xC6\xF7");
}

TEST(PickBrowser, CancelWithIeSelectedSelectsIeAgain) {
    // The list starts with entry 0 selected, and picking entry 1 opens the dialog. The cancel must
    // not leave the "other browser" entry selected, since it names no browser.
    BrowserList list;
    ClientState state;
    state.browser = kIE;
    FakeMachine machine{{std::nullopt}};
    Pick(list, state, 1, machine);
    ExpectSelected(list, state, 0);
    EXPECT_EQ(state.browser, kIE);
    EXPECT_TRUE(machine.messages.empty());
}

TEST(PickBrowser, AddThenCancelKeepsTheAddedPathSelected) {
    BrowserList list;
    ClientState state;
    // Two answers: the first pick adds the path at index 2, the second is cancelled. The cancel
    // returns to index 2 and not to the first entry, so the state has to follow each successful
    // pick.
    FakeMachine machine{{"/usr/bin/firefox", std::nullopt}, {"/usr/bin/firefox"}};
    Pick(list, state, 1, machine);
    ExpectSelected(list, state, 2);
    Pick(list, state, 1, machine);
    ExpectSelected(list, state, 2);
    EXPECT_EQ(state.browser, "/usr/bin/firefox");
    EXPECT_EQ(list.entries.size(), 3u);
}

TEST(PickBrowser, DuplicatePathAddsASecondEntry) {
    BrowserList list = ListWith({"/usr/bin/firefox"});
    ClientState state;
    // The path is already at index 2. It is added again at index 3, and the new entry is the one
    // selected.
    FakeMachine machine{{"/usr/bin/firefox"}, {"/usr/bin/firefox"}};
    Pick(list, state, 1, machine);
    EXPECT_EQ(list.entries,
              (std::vector<std::string>{kIE, kOther, "/usr/bin/firefox", "/usr/bin/firefox"}));
    ExpectSelected(list, state, 3);
}

TEST(PickBrowser, MissingFileIsAddedThenRemovedWithMessage) {
    BrowserList list = ListWith({"/opt/a"});
    ClientState state;
    // The chosen path is not among the existing files. Unlike a cancel, this ends with entry 0
    // selected and not with the earlier choice, and the message names the path that was removed.
    FakeMachine machine{{"/nowhere/browser"}, {"/opt/a"}};
    Pick(list, state, 1, machine);
    EXPECT_EQ(list.entries, (std::vector<std::string>{kIE, kOther, "/opt/a"}));
    ExpectSelected(list, state, 0);
    EXPECT_EQ(machine.messages,
              (std::vector<std::string>{MissingBrowserMessage("/nowhere/browser")}));
    EXPECT_EQ(
        MissingBrowserMessage("/x"),
        "\xE4\xAF\xC0\xC0\xC6\xF7/x\xB2\xBB\xB4\xE6\xD4\xDA\xA3\xAC\xCF\xB5\xCD\xB3\xD7\xD4\xB6"
        "\xAF\xC9\xBE\xB3\xFD!");
}

TEST(PickBrowser, PickingAStoredEntryThatIsGoneRemovesIt) {
    // A directory of that name counts as gone too: the existence test says no.
    BrowserList list = ListWith({"/opt/a", "/opt/dir", "/opt/c"});
    ClientState state;
    // No dialog answers are given, so the test also shows that picking a stored entry opens no
    // dialog.
    FakeMachine machine{{}, {"/opt/a", "/opt/c"}};
    Pick(list, state, 3, machine);
    EXPECT_EQ(list.entries, (std::vector<std::string>{kIE, kOther, "/opt/a", "/opt/c"}));
    ExpectSelected(list, state, 0);
    EXPECT_EQ(machine.messages.size(), 1u);
    // Index 3 now names another path: "/opt/c" moved down from 4 when "/opt/dir" was removed. It
    // exists, so it is selected and the message count stays at 1.
    Pick(list, state, 3, machine);
    ExpectSelected(list, state, 3);
    EXPECT_EQ(machine.messages.size(), 1u);
}

TEST(PickBrowser, PathWithLineBreakIsRefusedLikeACancel) {
    BrowserList list = ListWith({"/opt/a"});
    ClientState state;
    // The first answer repeats "/opt/a" and lands at index 3, which gives the refusal a selection
    // other than the first entry to return to. Written to the settings file, the second answer
    // would put "[setup]" on a line of its own, where it reads as a section.
    FakeMachine machine{{"/opt/a", "/opt/evil\n[setup]"}, {"/opt/a"}};
    Pick(list, state, 1, machine);
    ExpectSelected(list, state, 3);
    Pick(list, state, 1, machine);
    ExpectSelected(list, state, 3);
    EXPECT_EQ(list.entries.size(), 4u);
    EXPECT_EQ(machine.messages, (std::vector<std::string>{LineBreakPathMessage()}));
}

struct BlankEndRow {
    const char* name;
    const char* path;
};

// The settings file trims its values, so such a path could never be found again.
const BlankEndRow kBlankEnds[] = {
    {"leadingSpace", " /opt/b"},         {"trailingSpace", "/opt/b "},
    {"trailingTab", "/opt/b\t"},         {"leadingFormFeed", "\f/opt/b"},
    {"trailingVerticalTab", "/opt/b\v"}, {"onlyBlanks", "  "},
};

TEST(PickBrowser, PathBeginningOrEndingWithABlankIsRefusedLikeACancel) {
    for (const BlankEndRow& row : kBlankEnds) {
        SCOPED_TRACE(row.name);
        BrowserList list = ListWith({"/opt/a"});
        ClientState state;
        // The path with the blank is listed as existing, so the refusal can come only from the
        // blank and not from a missing file.
        FakeMachine machine{{row.path}, {"/opt/a", row.path}};
        // Selects the stored path first, so that going back to it can be told from falling back to
        // entry 0.
        Pick(list, state, 2, machine);
        Pick(list, state, 1, machine);
        ExpectSelected(list, state, 2);
        EXPECT_EQ(list.entries, (std::vector<std::string>{kIE, kOther, "/opt/a"}));
        EXPECT_EQ(machine.messages, (std::vector<std::string>{BlankEndsPathMessage()}));
    }
    EXPECT_EQ(BlankEndsPathMessage(),
              "\xE4\xAF\xC0\xC0\xC6\xF7\xC2\xB7\xBE\xB6\xCA\xD7\xCE\xB2\xB2\xBB\xC4\xDC\xD3\xD0"
              "\xBF\xD5\xB0\xD7\xA3\xAC\xCE\xB4\xCC\xED\xBC\xD3!");
}

// The system would start it through a command interpreter, which runs "&..." in a URL as commands.
TEST(PickBrowser, ScriptIsRefusedLikeACancel) {
    BrowserList list = ListWith({"C:\\a.exe"});
    ClientState state;
    // The script exists as well, so this is not the missing-file case; only its place in the third
    // set gets it refused.
    FakeMachine machine{{"C:\\run.cmd"}, {"C:\\a.exe", "C:\\run.cmd"}, {"C:\\run.cmd"}};
    Pick(list, state, 2, machine);
    Pick(list, state, 1, machine);
    ExpectSelected(list, state, 2);
    EXPECT_EQ(list.entries, (std::vector<std::string>{kIE, kOther, "C:\\a.exe"}));
    EXPECT_EQ(machine.messages, (std::vector<std::string>{ScriptPathMessage()}));
}

TEST(PickBrowser, BlanksInsideAPathAreKept) {
    BrowserList list;
    ClientState state;
    // The counterpart of the refused blanks: one in the middle of a path survives trimming, so the
    // path can be found again.
    FakeMachine machine{{"/opt/my browser/run"}, {"/opt/my browser/run"}};
    Pick(list, state, 1, machine);
    ExpectSelected(list, state, 2);
    EXPECT_EQ(state.browser, "/opt/my browser/run");
    EXPECT_TRUE(machine.messages.empty());
}

TEST(DropMissingBrowser, AtStartUpRemovesAGoneSelection) {
    BrowserList list = ListWith({"/opt/a", "/opt/b"});
    list.selected = 3;
    ClientState state;
    state.browserIndex = 3;
    state.browser = "/opt/b";
    FakeMachine machine{{}, {"/opt/a"}};
    // The index is passed in separately from the list. Here it is the stored selection, and the
    // entry is removed with a message although the user picked nothing.
    DropMissingBrowser(list, state, state.browserIndex, machine, machine.files);
    EXPECT_EQ(list.entries, (std::vector<std::string>{kIE, kOther, "/opt/a"}));
    ExpectSelected(list, state, 0);
    EXPECT_EQ(machine.messages, (std::vector<std::string>{MissingBrowserMessage("/opt/b")}));
}

TEST(ClearBrowser, FixedEntryIsRefusedWithMessage) {
    BrowserList list = ListWith({"/opt/a"});
    ClientState state;
    state.browser = kIE;
    FakeMachine machine;
    // A new list has entry 0 selected, so this tries to clear the first fixed entry. The list
    // keeps its three entries, and the message carries the entry's text.
    ClearBrowser(list, state, machine);
    EXPECT_EQ(list.entries.size(), 3u);
    EXPECT_EQ(machine.messages,
              (std::vector<std::string>{"\xB2\xBB\xC4\xDC\xC7\xE5\xB3\xFD" + kIE + "!"}));
}

TEST(ClearBrowser, EntryReadingMozillaFirefoxIsRefused) {
    // The first added entry is refused for its text, although its index would allow removal. The
    // second holds similar words in a path and in lower case, and is removed without a message, so
    // the comparison is not a loose search.
    BrowserList list = ListWith({"Mozilla Firefox", "/usr/bin/mozilla firefox"});
    list.selected = 2;
    ClientState state;
    FakeMachine machine;
    ClearBrowser(list, state, machine);
    EXPECT_EQ(list.entries.size(), 4u);
    EXPECT_EQ(machine.messages, (std::vector<std::string>{CannotClearMessage("Mozilla Firefox")}));
    list.selected = 3;
    ClearBrowser(list, state, machine);
    EXPECT_EQ(list.entries.size(), 3u);
    EXPECT_EQ(machine.messages.size(), 1u);
}

TEST(ClearBrowser, ClearInTheMiddleMovesLaterPathsUpAndRenumbersOnSave) {
    SettingsForm form;
    form.browsers = ListWith({"/opt/a", "/opt/b", "/opt/c"});
    form.browsers.selected = 3;
    ClientState state;
    state.browserIndex = 3;
    FakeMachine machine;
    // Removes "/opt/b" at index 3; "/opt/c" takes its place and the selection returns to entry 0.
    ClearBrowser(form.browsers, state, machine);
    EXPECT_EQ(form.browsers.entries, (std::vector<std::string>{kIE, kOther, "/opt/a", "/opt/c"}));
    ExpectSelected(form.browsers, state, 0);
    EXPECT_TRUE(machine.messages.empty());

    // The file still describes the three paths from before the removal. Saving writes the two that
    // are left as type0 and type1 and lowers the count, and a reader must go by that count.
    IniFile ini =
        IniFile::Parse("[NavigateType]\ncount=3\ntype0=/opt/a\ntype1=/opt/b\ntype2=/opt/c\n");
    test::FakePasswordStore passwords;
    SaveSettings(ini, form, state, passwords, false);
    EXPECT_EQ(ini.Find("NavigateType", "count"), "2");
    EXPECT_EQ(ini.Find("NavigateType", "type0"), "/opt/a");
    EXPECT_EQ(ini.Find("NavigateType", "type1"), "/opt/c");
    EXPECT_EQ(ini.Find("NavigateType", "type2"), "/opt/c");  // stale, beyond the count
}

TEST(RemoveBrowserEntry, IndexNamingNoAddedEntryChangesNothing) {
    // With one added path, index 2 is the only one that may be removed. The values cover a
    // negative index, both fixed entries, one past the end and one far beyond it.
    for (const int index : {-1, 0, 1, 3, 99}) {
        SCOPED_TRACE(index);
        BrowserList list = ListWith({"/opt/a"});
        list.selected = 2;
        ClientState state;
        state.browserIndex = 2;
        state.browser = "/opt/a";
        RemoveBrowserEntry(list, state, index);
        EXPECT_EQ(list.entries.size(), 3u);
        // The selected entry was never the one named, so the selection must come through
        // untouched.
        ExpectSelected(list, state, 2);
    }
}

}  // namespace
}  // namespace qelv
