/*
 * Reads, changes and writes back an INI file while keeping the lines it does not touch byte for
 * byte. Parse splits the bytes into lines, each holding its raw text, its own line ending and the
 * kind, name and value that ParseLine found. Lookups go from FindSection to FindKey and work on
 * the parsed names, whereas Serialize uses only the raw text and endings. WriteString therefore
 * builds each changed line through ParseLine, which keeps the two views in step.
 */
#include "core/ini.h"

#include <charconv>
#include <set>
#include <stdexcept>

#include "core/gbk_bytes.h"

namespace qelv {

namespace {

constexpr std::string_view kBlanks = " \t\r\v\f";
constexpr std::size_t npos = std::string::npos;

std::string_view TrimBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == npos) return {};
    const std::size_t last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Folds ASCII letters only, and never the trail byte of a GBK pair, which can lie in A-Z.
std::string FoldName(std::string_view name) {
    std::string out(name);
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (IsGbkLeadByte(out[i])) {
            // Steps over the trail byte as well. If the name ends in a lone lead byte, the loop
            // simply ends.
            ++i;
        } else {
            out[i] = Lower(out[i]);
        }
    }
    return out;
}

bool SameName(std::string_view a, std::string_view b) {
    // Folding never changes the length, so names of different size are rejected without making
    // copies.
    return a.size() == b.size() && FoldName(a) == FoldName(b);
}

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != npos; }

bool IsQuote(char c) { return c == '"' || c == '\''; }

// Windows drops one pair of matching quotes around a value when it reads it.
bool IsQuoted(std::string_view value) {
    return value.size() >= 2 && IsQuote(value.front()) && value.back() == value.front();
}

std::string ReadValue(std::string_view stored) {
    // Unquoting comes first, so the outer quotes do not count towards the length limit.
    if (IsQuoted(stored)) stored = stored.substr(1, stored.size() - 2);
    return std::string(stored.substr(0, IniFile::kMaxValueBytes));
}

// A value that the read would unquote gets a pair of quotes of its own, so that it reads back as
// written, here and on Windows.
std::string StoredValue(std::string_view value) {
    if (IsQuoted(value)) {
        // The value 'a' in single quotes is stored as "'a'"; ReadValue strips the outer pair and
        // returns it with its single quotes.
        return "\"" + std::string(value) + "\"";
    }
    return std::string(value);
}

}  // namespace

std::optional<int> ParseProfileInteger(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // from_chars takes a minus sign but no plus, so the plus is removed by hand. Without this
        // check "+-5" would be read as -5.
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    // The whole text must be a number that fits an int: "12x" and "99999999999" both give nullopt.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

IniFile::Line IniFile::ParseLine(std::string text, std::string end) {
    // The text is moved into the line before it is examined, because body is a view into
    // line.text.
    Line line{std::move(text), std::move(end), Kind::Other, {}, {}};
    const std::string_view body = TrimBlanks(line.text);
    if (body.empty() || body.front() == ';') return line;
    if (body.front() == '[') {
        // Uses the last "]", so "[a]b]" names the section "a]b", and text after that bracket is
        // ignored. A line with "[" but no "]" falls through and is treated as a key.
        const std::size_t close = body.rfind(']');
        if (close != npos) {
            line.kind = Kind::Section;
            line.name = std::string(TrimBlanks(body.substr(1, close - 1)));
            return line;
        }
    }
    // A line without "=" inside a section is a key with an empty value, as Windows reads it.
    const std::size_t equals = body.find('=');
    line.kind = Kind::Key;
    line.name = std::string(TrimBlanks(body.substr(0, equals)));
    if (equals != npos) line.value = std::string(TrimBlanks(body.substr(equals + 1)));
    // A line such as "=x" has no name to look up; it stays in the file as text only.
    if (line.name.empty()) line.kind = Kind::Other;
    return line;
}

IniFile IniFile::Parse(std::string_view bytes) {
    IniFile ini;
    // The first line break found sets the ending for lines added later. With no break in the
    // input, m_eol keeps its initial value.
    bool eolKnown = false;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        // A lone CR ends a line too, as Windows reads the file. Two single-byte searches: they
        // are far quicker than one for either byte.
        const std::size_t lf = bytes.find('\n', pos);
        // The search for CR stops at the LF. For "a\r\nb" lf is 2 and cr is 1, so the break starts
        // at 1, takes both bytes, and the next line starts at 3.
        const std::size_t cr = bytes.substr(pos, lf == npos ? npos : lf - pos).find('\r');
        const std::size_t brk = cr == npos ? lf : pos + cr;
        std::string_view text;
        std::string end;
        if (brk == npos) {
            text = bytes.substr(pos);
            pos = bytes.size();
        } else {
            text = bytes.substr(pos, brk - pos);
            end = bytes.substr(brk, bytes.substr(brk, 2) == "\r\n" ? 2 : 1);
            pos = brk + end.size();
            if (!eolKnown) {
                ini.m_eol = end;
                eolKnown = true;
            }
        }
        ini.m_lines.push_back(ParseLine(std::string(text), std::move(end)));
    }
    return ini;
}

std::size_t IniFile::FindSection(std::string_view section) const {
    // The first match wins, so keys under a repeated header of the same name are not found.
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].kind == Kind::Section && SameName(m_lines[i].name, section)) return i;
    }
    return npos;
}

std::size_t IniFile::SectionEnd(std::size_t header) const {
    // Gives the index of the next header, or the number of lines when this is the last section.
    std::size_t i = header + 1;
    while (i < m_lines.size() && m_lines[i].kind != Kind::Section) ++i;
    return i;
}

std::size_t IniFile::FindKey(std::size_t header, std::string_view key) const {
    const std::size_t end = SectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i) {
        if (m_lines[i].kind == Kind::Key && SameName(m_lines[i].name, key)) return i;
    }
    return npos;
}

std::optional<std::string> IniFile::Find(std::string_view section, std::string_view key) const {
    const std::size_t header = FindSection(section);
    if (header == npos) return std::nullopt;
    const std::size_t at = FindKey(header, key);
    // A missing section and a missing key look alike to the caller; a key with an empty value is
    // found and gives an empty string.
    if (at == npos) return std::nullopt;
    return ReadValue(m_lines[at].value);
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
    if (auto value = Find(section, key)) return std::move(*value);
    // The default is no file text: it is cut, never unquoted.
    return std::string(defaultValue.substr(0, kMaxValueBytes));
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int defaultValue) const {
    const auto value = Find(section, key);
    if (!value) return defaultValue;
    // The default stands in only for a missing key. A key that is present but holds no valid
    // number gives 0.
    return ParseProfileInteger(*value).value_or(0);
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    // A break inside a value would split it on the next Parse, and its second half could pass for
    // a key or a section header.
    if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value)) {
        throw std::invalid_argument("A line break cannot be written into the settings file");
    }
    const std::string stored = StoredValue(value);
    const std::string keyLine = std::string(key) + "=" + stored;
    const std::size_t header = FindSection(section);
    if (header != npos) {
        const std::size_t at = FindKey(header, key);
        if (at != npos) {
            Line& line = m_lines[at];
            // Keeps the name as the file spells it and the line's own ending; blanks around the
            // "=" are not kept. Only the first of several equal keys is changed, the one that
            // FindKey also reads.
            line = ParseLine(line.name + "=" + stored, std::move(line.end));
            return;
        }
        // After the section's last non-blank line, so that blank lines keep separating sections.
        std::size_t insertAt = SectionEnd(header);
        while (insertAt > header + 1 && TrimBlanks(m_lines[insertAt - 1].text).empty()) --insertAt;
        // The line before may be the file's last and lack a break; without one the new key would
        // be glued to it.
        if (m_lines[insertAt - 1].end.empty()) m_lines[insertAt - 1].end = m_eol;
        m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(insertAt),
                       ParseLine(keyLine, m_eol));
        return;
    }
    // Same care before a new header, which is recognised only at the start of a line.
    if (!m_lines.empty() && m_lines.back().end.empty()) m_lines.back().end = m_eol;
    m_lines.push_back(ParseLine("[" + std::string(section) + "]", m_eol));
    m_lines.push_back(ParseLine(keyLine, m_eol));
}

std::vector<std::pair<std::string, std::string>> IniFile::Keys(std::string_view section) const {
    std::vector<std::pair<std::string, std::string>> keys;
    const std::size_t header = FindSection(section);
    if (header == npos) return keys;
    std::set<std::string> seen;
    const std::size_t end = SectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i) {
        const Line& line = m_lines[i];
        // Of keys that differ only in ASCII case the first is kept, the same one that Find
        // returns: "Name=1" and "NAME=2" give just Name with 1.
        if (line.kind != Kind::Key || !seen.insert(FoldName(line.name)).second) continue;
        keys.emplace_back(line.name, ReadValue(line.value));
    }
    return keys;
}

std::string IniFile::Serialize() const {
    std::string out;
    // Each line brings its own ending, so mixed endings and a last line without a break survive.
    for (const Line& line : m_lines) {
        out += line.text;
        out += line.end;
    }
    return out;
}

}  // namespace qelv
