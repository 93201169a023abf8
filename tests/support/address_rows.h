#pragma once

#include <ostream>
#include <string>

namespace qelv::test {

// Addresses whose bytes a fetch must send as the Linux one does, whatever the system: control
// bytes and blanks as %XX, high bytes in the path as %xx, a backslash as "/" in the path and as
// %5C in the query, every other byte as it stands. Shared by
// each backend's fetch tests, so that both hold the service to the same request line.
struct AddressRow {
    const char* name;
    std::string target;  // after the report path
    const char* sent;    // as the service received it
};

inline void PrintTo(const AddressRow& row, std::ostream* os) { *os << row.name; }

using namespace std::string_literals;

inline const AddressRow kAddressRows[] = {
    {"BlankInQuery", "?pcid=a b", "?pcid=a%20b"},
    {"BlankInPath", "/a b?pcid=x", "/a%20b?pcid=x"},
    {"TabAndDelete", "?pcid=\t\x7f", "?pcid=%09%7F"},
    {"Nul", "?pcid=a\0b"s, "?pcid=a%00b"},
    {"OtherBytesAsTheyStand", "?pcid=%41+\xD5\xC5", "?pcid=%41+\xD5\xC5"},
    // 页面 and 张 in GBK.
    {"GbkInPath", "/\xD2\xB3\xC3\xE6?pcid=x", "/%d2%b3%c3%e6?pcid=x"},
    {"GbkInQuery", "?name=\xD5\xC5&pcid=x", "?name=\xD5\xC5&pcid=x"},
    {"LineBreakMakesNoHeader", "?pcid=a\r\nX-Injected: 1", "?pcid=a%0D%0AX-Injected:%201"},
    {"StrayLeadByteKeepsTheNextByte", "?a=\xD5&pcid=x", "?a=\xD5&pcid=x"},
    {"StrayLeadByteAtTheEnd", "/x\xD5?pcid=\xC3", "/x%d5?pcid=\xC3"},
    {"BackslashInPathIsSlash", "/a\\b\\?pcid=x", "/a/b/?pcid=x"},
    {"BackslashInQueryIsEscaped", "?pcid=a\\b", "?pcid=a%5Cb"},
};

}  // namespace qelv::test
