#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qelv {

// A profile file ("[section]" lines and "key=value" lines) held in memory, read and edited with
// the Windows profile rules: section and key names match without regard to ASCII letter case, the
// first match wins, names and values are trimmed of blanks, a value of two bytes or more loses one
// pair of matching single or double quotes around it, a value is read up to 2047 bytes, and every
// other byte is kept as it is. Lines that are no key and keys that are never written again
// stay in the text untouched.
class IniFile {
public:
    static constexpr std::size_t kMaxValueBytes = 2047;

    IniFile() = default;

    // Accepts CRLF, LF and lone CR line ends; new lines take the file's first line end (CRLF when
    // none).
    static IniFile Parse(std::string_view bytes);

    // The value of the key, cut to kMaxValueBytes; empty optional when the section or key is
    // missing.
    std::optional<std::string> Find(std::string_view section, std::string_view key) const;

    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;

    // A present value that is no decimal integer (an empty one included) reads as 0.
    int ReadInteger(std::string_view section, std::string_view key, int defaultValue) const;

    // Replaces the first matching key's value, else adds the key at the end of the first matching
    // section, else adds the section at the end of the file. A value that the read would unquote
    // is written inside a pair of double quotes of its own. Throws std::invalid_argument when a
    // name or the value holds CR or LF, since the line would not read back as written.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);

    // The keys of the first matching section in file order, each with its value as ReadString
    // gives it; a repeated key is listed once, with its first value.
    std::vector<std::pair<std::string, std::string>> Keys(std::string_view section) const;

    std::string Serialize() const;

private:
    enum class Kind { Other, Section, Key };
    struct Line {
        std::string text;  // without its line end
        std::string end;   // "\r\n", "\n", "\r", or "" for a last line without one
        Kind kind = Kind::Other;
        std::string name;   // section or key name, trimmed
        std::string value;  // key value, trimmed, not yet unquoted or cut
    };

    static Line ParseLine(std::string text, std::string end);
    // Index of the first matching section's header line, or npos.
    std::size_t FindSection(std::string_view section) const;
    // One past the last line belonging to the section whose header is at `header`.
    std::size_t SectionEnd(std::size_t header) const;
    std::size_t FindKey(std::size_t header, std::string_view key) const;

    std::vector<Line> m_lines;
    std::string m_eol = "\r\n";
};

// Decimal integer with an optional sign that fits into 32 bits; empty optional for anything else.
std::optional<int> ParseProfileInteger(std::string_view text);

}  // namespace qelv
