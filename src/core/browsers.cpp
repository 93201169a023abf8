/*
 * Keeps the browser drop-down list and the client state in step while the user picks, adds or
 * clears a browser. The list holds two fixed entries followed by added paths, and the state
 * mirrors the selected index and its text. A pick may pass through the file dialog and its checks,
 * then through the existence check, which can remove the entry again. Removal ends by selecting
 * entry 0. Dialogs, messages and file checks go through the host and files interfaces, so the
 * logic here touches no window itself.
 */
#include "core/browsers.h"

namespace qelv {

namespace {

bool IsAddedEntry(const BrowserList& list, int index) {
    // Indexes 0 and 1 are the fixed entries, so with three entries only index 2 passes; -1 fails
    // too.
    return index >= 2 && index < static_cast<int>(list.entries.size());
}

// The blanks that the settings file trims from a value.
bool HasBlankEnd(std::string_view path) {
    constexpr std::string_view kBlanks = " \t\r\n\v\f";
    // The empty test must come first, since front() and back() are undefined on an empty string.
    // Blanks inside a path are fine.
    return !path.empty() && (kBlanks.find(path.front()) != std::string_view::npos ||
                             kBlanks.find(path.back()) != std::string_view::npos);
}

}  // namespace

std::string MissingBrowserMessage(std::string_view path) {
    // The literals are GBK bytes, so the path must be GBK as well for the joined text to be
    // readable.
    return "\xE4\xAF\xC0\xC0\xC6\xF7" + std::string(path) +
           "\xB2\xBB\xB4\xE6\xD4\xDA\xA3\xAC\xCF\xB5\xCD\xB3\xD7\xD4\xB6\xAF\xC9\xBE\xB3\xFD!";
}

std::string CannotClearMessage(std::string_view entry) {
    return "\xB2\xBB\xC4\xDC\xC7\xE5\xB3\xFD" + std::string(entry) + "!";
}

std::string LineBreakPathMessage() {
    // 浏览器路径中不能有换行符，未添加!
    return "\xE4\xAF\xC0\xC0\xC6\xF7\xC2\xB7\xBE\xB6\xD6\xD0\xB2\xBB\xC4\xDC\xD3\xD0\xBB\xBB"
           "\xD0\xD0\xB7\xFB\xA3\xAC\xCE\xB4\xCC\xED\xBC\xD3!";
}

std::string BlankEndsPathMessage() {
    // 浏览器路径首尾不能有空白，未添加!
    return "\xE4\xAF\xC0\xC0\xC6\xF7\xC2\xB7\xBE\xB6\xCA\xD7\xCE\xB2\xB2\xBB\xC4\xDC\xD3\xD0"
           "\xBF\xD5\xB0\xD7\xA3\xAC\xCE\xB4\xCC\xED\xBC\xD3!";
}

std::string ScriptPathMessage() {
    // 浏览器不能是批处理或脚本文件，未添加!
    return "\xE4\xAF\xC0\xC0\xC6\xF7\xB2\xBB\xC4\xDC\xCA\xC7\xC5\xFA\xB4\xA6\xC0\xED\xBB\xF2"
           "\xBD\xC5\xB1\xBE\xCE\xC4\xBC\xFE\xA3\xAC\xCE\xB4\xCC\xED\xBC\xD3!";
}

std::string ScriptNotOpenedMessage() {
    // 浏览器不能是批处理或脚本文件，未打开网页!
    return "\xE4\xAF\xC0\xC0\xC6\xF7\xB2\xBB\xC4\xDC\xCA\xC7\xC5\xFA\xB4\xA6\xC0\xED\xBB\xF2"
           "\xBD\xC5\xB1\xBE\xCE\xC4\xBC\xFE\xA3\xAC\xCE\xB4\xB4\xF2\xBF\xAA\xCD\xF8\xD2\xB3!";
}

std::string SelectedBrowserText(const BrowserList& list) {
    // Without the check for negatives, -1 would become a huge index in the cast below.
    if (list.selected < 0 || list.selected >= static_cast<int>(list.entries.size())) return {};
    return list.entries[static_cast<std::size_t>(list.selected)];
}

void SelectBrowser(BrowserList& list, ClientState& state, int index) {
    list.selected = index;
    state.browserIndex = index;
    state.browser = SelectedBrowserText(list);
}

void PickBrowser(BrowserList& list, ClientState& state, BrowserListHost& host,
                 BrowserFiles& files) {
    if (list.selected == 1) {
        // Until a path is accepted, state.browserIndex still holds the previous choice, which the
        // cancel branch needs. A refused path is reset, so it ends like a cancelled dialog.
        std::optional<std::string> path = host.ChooseFile();
        if (path && path->find_first_of("\r\n") != std::string::npos) {
            host.ShowMessage(LineBreakPathMessage());
            path.reset();
        } else if (path && HasBlankEnd(*path)) {
            host.ShowMessage(BlankEndsPathMessage());
            path.reset();
        } else if (path && files.IsScript(*path)) {
            host.ShowMessage(ScriptPathMessage());
            path.reset();
        }
        if (path) {
            list.entries.push_back(std::move(*path));
            // The first path added to the two fixed entries gets index 2.
            list.selected = static_cast<int>(list.entries.size()) - 1;
            state.browserIndex = list.selected;
        } else {
            list.selected = state.browserIndex == 1 ? 0 : state.browserIndex;
        }
    } else {
        state.browserIndex = list.selected;
    }
    state.browser = SelectedBrowserText(list);
    // Runs last because it may remove the entry and overwrite the index and text just stored.
    if (state.browserIndex > 1) DropMissingBrowser(list, state, state.browserIndex, host, files);
}

void DropMissingBrowser(BrowserList& list, ClientState& state, int index, BrowserListHost& host,
                        BrowserFiles& files) {
    if (!IsAddedEntry(list, index)) return;
    const std::string path = list.entries[static_cast<std::size_t>(index)];
    if (files.Exists(path)) return;
    host.ShowMessage(MissingBrowserMessage(path));
    RemoveBrowserEntry(list, state, index);
}

void RemoveBrowserEntry(BrowserList& list, ClientState& state, int index) {
    if (!IsAddedEntry(list, index)) return;
    list.entries.erase(list.entries.begin() + index);
    // Later entries have moved down by one, so a kept index could name another path; entry 0 never
    // moves.
    SelectBrowser(list, state, 0);
}

void ClearBrowser(BrowserList& list, ClientState& state, BrowserListHost& host) {
    const std::string text = SelectedBrowserText(list);
    if (text == kInternetExplorer || text == "Mozilla Firefox") {
        host.ShowMessage(CannotClearMessage(text));
        return;
    }
    // The chooser entry or an empty selection gets this far, but the index check there leaves the
    // list unchanged.
    RemoveBrowserEntry(list, state, list.selected);
}

}  // namespace qelv
