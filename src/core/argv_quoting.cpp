#include "core/argv_quoting.h"

#include <algorithm>

namespace qelv {

std::wstring QuoteArgument(std::wstring_view argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring_view::npos)
        return std::wstring(argument);
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count only in front of a quote: there each stands for half of itself.
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    quoted += L'"';
    return quoted;
}

std::wstring QuoteProgramName(std::wstring_view program) {
    if (program.find(L'"') != std::wstring_view::npos) return {};
    return L"\"" + std::wstring(program) + L"\"";
}

std::vector<std::wstring> SplitCommandLine(std::wstring_view line) {
    std::vector<std::wstring> items;
    std::size_t pos = 0;
    // The program name: up to the next quote when it starts with one, else up to a blank;
    // backslashes are plain.
    if (pos < line.size() && line[pos] == L'"') {
        const std::size_t end = line.find(L'"', 1);
        items.emplace_back(line.substr(1, end == line.npos ? line.npos : end - 1));
        pos = end == line.npos ? line.size() : end + 1;
    } else {
        const std::size_t end = std::min(line.find_first_of(L" \t"), line.size());
        items.emplace_back(line.substr(0, end));
        pos = end;
    }

    std::wstring item;
    bool inItem = false;
    std::size_t backslashes = 0;
    // Quotes seen in the current run: odd means quoting is on; a third one in a row is a literal.
    int quotes = 0;
    while (pos < line.size()) {
        const wchar_t c = line[pos];
        if ((c == L' ' || c == L'\t') && quotes == 0) {
            if (inItem) items.push_back(std::move(item));
            item.clear();
            inItem = false;
            backslashes = 0;
            ++pos;
            continue;
        }
        inItem = true;
        if (c == L'\\') {
            item += c;
            ++backslashes;
            ++pos;
        } else if (c == L'"') {
            if (backslashes % 2 == 0) {
                // Half the backslashes stay; the quote opens or closes quoting.
                item.resize(item.size() - backslashes / 2);
                ++quotes;
            } else {
                item.resize(item.size() - backslashes / 2 - 1);
                item += L'"';
            }
            ++pos;
            backslashes = 0;
            while (pos < line.size() && line[pos] == L'"') {
                if (++quotes == 3) {
                    item += L'"';
                    quotes = 0;
                }
                ++pos;
            }
            if (quotes == 2) quotes = 0;
        } else {
            item += c;
            backslashes = 0;
            ++pos;
        }
    }
    if (inItem) items.push_back(std::move(item));
    return items;
}

}  // namespace qelv
