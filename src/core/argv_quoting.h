#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qelv {

// Windows hands a program one command line, which the program splits by the rules of
// CommandLineToArgvW. These build and split such a line; they work on UTF-16 text in wchar_t
// (or any wide text: only blank, tab, '"' and '\' have a meaning).

// One argument written so that the rules give it back unchanged: quoted when it is empty or holds
// a blank, tab or '"'; backslashes doubled only before a '"' or the closing quote.
std::wstring QuoteArgument(std::wstring_view argument);

// The program's own name as the first item of a line: always in quotes, which it may not hold
// (a file name never does). Empty when it holds '"'.
std::wstring QuoteProgramName(std::wstring_view program);

// Splits a whole line, program name first, as CommandLineToArgvW does.
std::vector<std::wstring> SplitCommandLine(std::wstring_view line);

}  // namespace qelv
