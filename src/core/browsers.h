#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/client_state.h"
#include "core/ports/browser_files.h"

namespace qelv {

// The fixed entries of the browser list (GBK).
inline constexpr std::string_view kInternetExplorer = "Internet Explorer";
inline constexpr std::string_view kChooseOtherBrowser =
    "\xD1\xA1\xD4\xF1\xC6\xE4\xCB\xFC\xE4\xAF\xC0\xC0\xC6\xF7";  // 选择其它浏览器

// The drop-down list `ComboBox1`: the two fixed entries, then browser paths in the order added.
struct BrowserList {
    std::vector<std::string> entries{std::string(kInternetExplorer),
                                     std::string(kChooseOtherBrowser)};
    int selected = 0;  // -1: nothing selected
};

// What the browser list needs from the user: the file dialog and the message box; the window
// implements it. The files themselves are the BrowserFiles port's.
class BrowserListHost {
public:
    virtual ~BrowserListHost() = default;

    // The file dialog: the chosen path (GBK), or nothing when cancelled.
    virtual std::optional<std::string> ChooseFile() = 0;
    // The plain message box (GBK text).
    virtual void ShowMessage(const std::string& text) = 0;
};

// "浏览器" + path + "不存在，系统自动删除!"
std::string MissingBrowserMessage(std::string_view path);
// "不能清除" + entry + "!"
std::string CannotClearMessage(std::string_view entry);
// Shown when the dialog gives a path holding CR or LF, which the settings file cannot keep.
std::string LineBreakPathMessage();
// Shown when the dialog gives a path that begins or ends with a blank, which the settings file
// trims away on reading.
std::string BlankEndsPathMessage();
// Shown when the dialog gives a batch file or script: the system would start it through a command
// interpreter, which reads "&", "|" and quotes in a URL as commands.
std::string ScriptPathMessage();
// Shown instead of starting a browser entry that is a batch file or script.
std::string ScriptNotOpenedMessage();

// Text of the selected entry; empty when nothing is selected.
std::string SelectedBrowserText(const BrowserList& list);

// Selects entry `index` (the loaded choice, or 0), for the list and for the state.
void SelectBrowser(BrowserList& list, ClientState& state, int index);

// The user picked entry `list.selected` (already set by the list). Opens the dialog for entry 1.
void PickBrowser(BrowserList& list, ClientState& state, BrowserListHost& host, BrowserFiles& files);

// Removes the entry at `index` with a message when its file does not exist.
void DropMissingBrowser(BrowserList& list, ClientState& state, int index, BrowserListHost& host,
                        BrowserFiles& files);

// Removes the entry at `index` (an added path) and selects entry 0. An index that names no entry
// from 2 on changes nothing.
void RemoveBrowserEntry(BrowserList& list, ClientState& state, int index);

// The clear button: refuses "Internet Explorer" and "Mozilla Firefox", removes anything else.
void ClearBrowser(BrowserList& list, ClientState& state, BrowserListHost& host);

}  // namespace qelv
