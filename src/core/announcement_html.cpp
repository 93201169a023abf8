/*
 * Rewrites an announcement page in a small, fixed set of HTML and finds the character set a page
 * declares. The Sanitizer walks the page once: Step takes the next piece, hands a tag from ReadTag
 * to Start or Close, and gives text to Text. A tag is not copied but written anew by Emit, with
 * the attributes that KeptValue lets through. The stack m_open mirrors the elements still open in
 * the output, and CloseTo takes entries off it while writing their end tags, which keeps the
 * markup balanced. Limits either drop a piece or end the pass, and both set m_cut.
 */
#include "core/announcement_html.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace qelv {

namespace {

using Limits = AnnouncementLimits;

// Decides how an element is opened: Void ones are written without an entry on the stack, Inline
// ones are passed over when a new paragraph looks for an open one, and Table, Row and Cell make up
// the grid whose size is limited.
enum class Kind { Inline, Block, Void, Body, Table, Row, Cell };

struct ElementRule {
    std::string_view name;
    Kind kind;
};

// Each with the kind that the layout gives it: the markup this writes is laid out as the tree it
// keeps, with nothing moved by the layout's own rules for broken markup.
constexpr ElementRule kElements[] = {
    {"a", Kind::Inline},     {"address", Kind::Inline},   {"b", Kind::Inline},
    {"big", Kind::Inline},   {"blockquote", Kind::Block}, {"body", Kind::Body},
    {"br", Kind::Void},      {"center", Kind::Block},     {"cite", Kind::Inline},
    {"code", Kind::Inline},  {"div", Kind::Block},        {"em", Kind::Inline},
    {"font", Kind::Inline},  {"h1", Kind::Block},         {"h2", Kind::Block},
    {"h3", Kind::Block},     {"h4", Kind::Block},         {"h5", Kind::Block},
    {"h6", Kind::Block},     {"hr", Kind::Void},          {"i", Kind::Inline},
    {"img", Kind::Void},     {"kbd", Kind::Inline},       {"li", Kind::Block},
    {"nobr", Kind::Inline},  {"ol", Kind::Block},         {"p", Kind::Block},
    {"pre", Kind::Block},    {"s", Kind::Inline},         {"samp", Kind::Inline},
    {"small", Kind::Inline}, {"span", Kind::Inline},      {"strong", Kind::Inline},
    {"sub", Kind::Inline},   {"sup", Kind::Inline},       {"table", Kind::Table},
    {"td", Kind::Cell},      {"th", Kind::Cell},          {"tr", Kind::Row},
    {"tt", Kind::Inline},    {"u", Kind::Inline},         {"ul", Kind::Block},
    {"var", Kind::Inline},
};

// Elements whose content is never shown: it is skipped up to their end tag.
constexpr std::string_view kSkippedContent[] = {
    "applet", "iframe", "noembed",  "noframes", "object", "script",
    "select", "style",  "template", "textarea", "title",  "xmp",
};

// These tests cover ASCII alone and do not depend on the locale; bytes from 0x80 up match none of
// them.
bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerText(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = Lower(c);
    return out;
}

// Gives a view into the caller's text, which must outlive the result.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    return text;
}

bool OneOf(std::string_view value, std::initializer_list<std::string_view> allowed) {
    return std::find(allowed.begin(), allowed.end(), value) != allowed.end();
}

// The length of a character reference at the start of `text` ("&amp;", "&#20;", "&#x4e2d;"), or 0.
std::size_t EntityLength(std::string_view text) {
    // The caller has already seen the "&" at index 0. For "&#x4e2d;" the digits start at 3, the
    // ";" is at 7, and the result is 8.
    std::size_t i = 1;
    if (i < text.size() && text[i] == '#') {
        ++i;
        const bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
        if (hex) ++i;
        const std::size_t start = i;
        // After 7 digits the scan ends, so a longer number does not meet its ";" below and counts
        // as plain text.
        while (i < text.size() && i - start < 7 &&
               (IsDigit(text[i]) || (hex && ((text[i] >= 'a' && text[i] <= 'f') ||
                                             (text[i] >= 'A' && text[i] <= 'F')))))
            ++i;
        if (i == start) return 0;
    } else {
        const std::size_t start = i;
        while (i < text.size() && i - start < 32 && (IsAlpha(text[i]) || IsDigit(text[i]))) ++i;
        if (i == start || !IsAlpha(text[start])) return 0;
    }
    // Without the ";" it is no reference: "&copy" gives 0, and AppendText writes "&amp;copy".
    return i < text.size() && text[i] == ';' ? i + 1 : 0;
}

// Text as markup that can only be text: "<" and ">" escaped, and "&" unless it starts a character
// reference (which the layout turns into a character, never into markup).
void AppendText(std::string& out, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else if (c == '&') {
            const std::size_t length = EntityLength(text.substr(i));
            if (length == 0) {
                out += "&amp;";
            } else {
                out.append(text.substr(i, length));
                // The loop's own step takes the last character: "&amp;" has length 5, so i moves
                // by 4 here and by 1 there.
                i += length - 1;
            }
        } else {
            out += c;
        }
    }
}

std::optional<int> Number(std::string_view value, int max) {
    value = Trim(value);
    // Nine digits fit an int, so the sum below cannot overflow. A longer text is refused, not
    // clamped.
    if (value.empty() || value.size() > 9) return std::nullopt;
    int number = 0;
    for (const char c : value) {
        if (!IsDigit(c)) return std::nullopt;
        number = number * 10 + (c - '0');
    }
    // Too large a number is brought down to max, while a sign or a fraction has already been
    // refused as a non-digit.
    return std::min(number, max);
}

// Pixels, or a percentage with "%".
std::optional<std::string> Length(std::string_view value, int maxPixels) {
    // "150%" becomes "100%" and "12px" becomes "12"; another unit leaves letters behind that
    // Number refuses.
    value = Trim(value);
    if (!value.empty() && value.back() == '%') {
        const auto percent = Number(value.substr(0, value.size() - 1), 100);
        if (!percent) return std::nullopt;
        return std::to_string(*percent) + "%";
    }
    if (value.ends_with("px")) value.remove_suffix(2);
    const auto pixels = Number(value, maxPixels);
    if (!pixels) return std::nullopt;
    return std::to_string(*pixels);
}

// Takes "#" with 3 or 6 hex digits, or a word of up to 24 letters. The word is not looked up in a
// list of colours; letters alone cannot end the declaration or the attribute it is written into.
std::optional<std::string> Color(std::string_view value) {
    value = Trim(value);
    if (value.empty() || value.size() > 24) return std::nullopt;
    if (value.front() == '#') {
        if (value.size() != 4 && value.size() != 7) return std::nullopt;
        for (const char c : value.substr(1))
            if (!IsDigit(c) && !((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
                return std::nullopt;
        return std::string(value);
    }
    for (const char c : value)
        if (!IsAlpha(c)) return std::nullopt;
    return LowerText(value);
}

// A font family: letters, digits, blanks, commas, hyphens, quotes and any non-ASCII character.
std::optional<std::string> Family(std::string_view value) {
    value = Trim(value);
    if (value.empty() || value.size() > 64) return std::nullopt;
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        // Of the quotes only the single one passes, since Emit puts the value between double
        // quotes. A ";" is refused too, or the name could start another declaration in a style.
        if (byte < 0x80 && !IsAlpha(c) && !IsDigit(c) &&
            std::string_view(" ,-'_").find(c) == std::string_view::npos)
            return std::nullopt;
    }
    return std::string(value);
}

// An address as written: entities are left for the layout to read; nothing that could end the
// attribute or the tag.
std::optional<std::string> Address(std::string_view value) {
    value = Trim(value);
    if (value.empty() || value.size() > 2048) return std::nullopt;
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '"' || c == '<' || c == '>') return std::nullopt;
    }
    std::string out;
    // Only a "&" can still change here: "a?b=1&c=2" becomes "a?b=1&amp;c=2", so the result may be
    // longer than the 2048 bytes checked above.
    AppendText(out, value);
    return out;
}

std::optional<std::string> Keyword(std::string_view value,
                                   std::initializer_list<std::string_view> allowed) {
    // The lower-case form is what gets written, so the output holds exactly one of the allowed
    // words.
    const std::string lower = LowerText(Trim(value));
    if (!OneOf(lower, allowed)) return std::nullopt;
    return lower;
}

std::optional<std::string> FontSize(std::string_view value) {
    value = Trim(value);
    if (const auto keyword = Keyword(value, {"xx-small", "x-small", "small", "medium", "large",
                                             "x-large", "xx-large", "smaller", "larger"}))
        return keyword;
    std::string_view unit;
    int max = 0;
    if (value.ends_with("px")) {
        unit = "px";
        max = Limits::kMaxFontPixels;
    } else if (value.ends_with("pt")) {
        unit = "pt";
        // A point is 4/3 of a pixel, so the same height needs 3/4 of the number: 40 pixels are 30
        // points.
        max = Limits::kMaxFontPixels * 3 / 4;
    } else {
        return std::nullopt;
    }
    value.remove_suffix(2);
    // The fraction is dropped.
    if (const std::size_t dot = value.find('.'); dot != std::string_view::npos) {
        for (const char c : value.substr(dot + 1))
            if (!IsDigit(c)) return std::nullopt;
        value = value.substr(0, dot);
    }
    const auto size = Number(value, max);
    // With its fraction dropped "0.9px" comes to 0 and is refused here, while "13.9px" stands as
    // "13px".
    if (!size || *size == 0) return std::nullopt;
    return std::to_string(*size) + std::string(unit);
}

// The style properties that only colour and shape text; nothing that moves, sizes or fetches.
std::string Style(std::string_view style) {
    // Rebuilds the list from the declarations that pass: "Color:RED; left:5px" becomes "color:
    // red;". The result is empty when none does, and KeptValue then drops the whole attribute.
    std::string out;
    while (!style.empty()) {
        const std::size_t end = std::min(style.find(';'), style.size());
        const std::string_view declaration = style.substr(0, end);
        // The last declaration may have no ";" behind it; std::min keeps the removal within the
        // view, which remove_prefix requires.
        style.remove_prefix(std::min(end + 1, style.size()));
        const std::size_t colon = declaration.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string property = LowerText(Trim(declaration.substr(0, colon)));
        const std::string_view value = Trim(declaration.substr(colon + 1));
        std::optional<std::string> kept;
        if (property == "color" || property == "background-color") {
            kept = Color(value);
        } else if (property == "font-weight") {
            kept = Keyword(value, {"normal", "bold", "bolder", "lighter", "100", "200", "300",
                                   "400", "500", "600", "700", "800", "900"});
        } else if (property == "font-style") {
            kept = Keyword(value, {"normal", "italic", "oblique"});
        } else if (property == "text-decoration") {
            kept = Keyword(value, {"none", "underline", "overline", "line-through"});
        } else if (property == "text-align") {
            kept = Keyword(value, {"left", "right", "center", "justify"});
        } else if (property == "vertical-align") {
            kept = Keyword(value, {"baseline", "sub", "super", "middle", "top", "bottom"});
        } else if (property == "white-space") {
            kept = Keyword(value, {"normal", "nowrap", "pre", "pre-wrap"});
        } else if (property == "font-size") {
            kept = FontSize(value);
        } else if (property == "font-family") {
            kept = Family(value);
        }
        if (!kept) continue;
        if (!out.empty()) out += ' ';
        out += property + ": " + *kept + ";";
    }
    return out;
}

struct Attribute {
    std::string name;  // lower case
    // A view into the page as written, neither trimmed nor checked; empty for an attribute without
    // "=".
    std::string_view value;
};

// The attribute of the element as it may stand, or none.
std::optional<std::string> KeptValue(std::string_view element, const Attribute& attribute) {
    // Works as a list of what is allowed: a pair of element and attribute that no branch names
    // reaches the last line and is dropped. The value returned goes between double quotes
    // unchanged, so a new branch must not let a double quote through.
    const std::string& name = attribute.name;
    const std::string_view value = attribute.value;
    const bool cell = element == "td" || element == "th";
    const bool table = element == "table";
    if (name == "style") {
        std::string style = Style(value);
        if (style.empty()) return std::nullopt;
        return style;
    }
    if (name == "align") {
        if (element == "img") return Keyword(value, {"top", "middle", "bottom"});
        if (OneOf(element,
                  {"p", "div", "h1", "h2", "h3", "h4", "h5", "h6", "table", "tr", "td", "th"}))
            return Keyword(value, {"left", "right", "center", "justify"});
        return std::nullopt;
    }
    if (name == "valign" && (cell || element == "tr"))
        return Keyword(value, {"top", "middle", "bottom", "baseline"});
    if (name == "bgcolor" && (cell || table || element == "tr" || element == "body"))
        return Color(value);
    if (element == "a" && name == "href") return Address(value);
    if (element == "img") {
        if (name == "src") return Address(value);
        if (name == "width" || name == "height") {
            // A percentage is refused by Number, so a picture's sides stand in pixels or not at
            // all.
            const auto pixels =
                Number(value.ends_with("px") ? value.substr(0, value.size() - 2) : value,
                       Limits::kMaxPictureSide);
            if (!pixels) return std::nullopt;
            return std::to_string(*pixels);
        }
        return std::nullopt;
    }
    if (element == "font") {
        if (name == "color") return Color(value);
        if (name == "face") return Family(value);
        if (name == "size") {
            const std::string_view size = Trim(value);
            const bool sign = !size.empty() && (size.front() == '+' || size.front() == '-');
            const auto number = Number(sign ? size.substr(1) : size, 7);
            // A signed size is relative to the text around it, so "+0" may stand while a plain "0"
            // may not. Number brings "+9" down to "+7".
            if (!number || (!sign && *number == 0)) return std::nullopt;
            return (sign ? std::string(1, size.front()) : std::string()) + std::to_string(*number);
        }
        return std::nullopt;
    }
    if ((table || cell) && name == "width") return Length(value, Limits::kMaxWidth);
    if (table && name == "border") {
        const auto border = Number(value, Limits::kMaxBorder);
        if (!border) return std::nullopt;
        return std::to_string(*border);
    }
    if (table && (name == "cellpadding" || name == "cellspacing")) {
        const auto space = Number(value, Limits::kMaxCellSpace);
        if (!space) return std::nullopt;
        return std::to_string(*space);
    }
    if (cell && (name == "colspan" || name == "rowspan")) {
        const auto span = Number(value, Limits::kMaxSpan);
        if (!span || *span == 0) return std::nullopt;
        return std::to_string(*span);
    }
    // The value does not matter: the bare attribute is enough, and it is written as
    // nowrap="nowrap".
    if (cell && name == "nowrap") return std::string("nowrap");
    if (element == "ol" && name == "type") {
        const std::string_view type = Trim(value);
        // Compared without lowering the case, because "a" and "A" ask for different numbering.
        if (OneOf(type, {"1", "a", "A", "i", "I"})) return std::string(type);
        return std::nullopt;
    }
    if (element == "ul" && name == "type") return Keyword(value, {"disc", "circle", "square"});
    return std::nullopt;
}

struct Tag {
    std::string name;  // lower case
    bool closing = false;
    std::vector<Attribute> attributes;
};

// An entry of the stack m_open. The counts of rows and columns are used in table entries; in the
// others they stay 0.
struct Open {
    std::string name;
    Kind kind;
    // A table left out for a limit: its own markup is dropped, its text kept where text may
    // stand (`textAllowed`, fixed when it opened).
    bool suppressed = false;
    bool textAllowed = true;
    int suppressedTables = 1;  // tables within one another that one suppressed entry stands for
    // What the layout's grid may come to: no row has more columns than its own cells' colspans
    // and those of every cell above it that spans rows.
    int rows = 0;
    // An upper bound for the table's width, which AddCell may raise and nothing lowers.
    int columns = 0;
    // The sum of the colspans in the current row; AddRow sets it back to 0.
    int rowColumns = 0;
    // The colspans of all cells so far with a rowspan above 1. It is not reduced when such a cell
    // ends, which can make the bound too wide but not too narrow.
    int spannedColumns = 0;
    // Set when a row or cell found no room. From then on the table takes no further rows or cells,
    // and Close ignores the end tags of those it has.
    bool full = false;
};

// Holds a view of the page, which has to live until Run returns. Run moves the output away, so an
// object serves for one page.
class Sanitizer {
public:
    explicit Sanitizer(std::string_view html) : m_in(html) {}

    AnnouncementHtml Run() {
        while (m_pos < m_in.size() && !m_stopped) Step();
        // Also after a stop, so that elements still open get their end tags.
        CloseTo(0);
        return {std::move(m_out), m_cut};
    }

private:
    // Takes one piece at m_pos: text up to the next "<", a comment, a declaration, a lone "<" or a
    // tag. Each path moves m_pos on, without which Run would not end.
    void Step() {
        const std::size_t lt = m_in.find('<', m_pos);
        if (lt != m_pos) {
            Text(m_in.substr(m_pos, lt == std::string_view::npos ? lt : lt - m_pos));
            m_pos = lt == std::string_view::npos ? m_in.size() : lt;
            return;
        }
        const std::string_view rest = m_in.substr(m_pos);
        if (rest.starts_with("<!--")) {
            // The search starts behind "<!--", so the dashes of "<!-->" do not close the comment
            // they open. A comment without an end takes the rest of the page with it.
            const std::size_t end = m_in.find("-->", m_pos + 4);
            m_pos = end == std::string_view::npos ? m_in.size() : end + 3;
            return;
        }
        if (rest.size() >= 2 && (rest[1] == '!' || rest[1] == '?')) {
            const std::size_t end = m_in.find('>', m_pos);
            m_pos = end == std::string_view::npos ? m_in.size() : end + 1;
            return;
        }
        const bool closing = rest.size() >= 2 && rest[1] == '/';
        const std::size_t nameAt = closing ? 2 : 1;
        if (rest.size() <= nameAt || !IsAlpha(rest[nameAt])) {
            // No letter follows, so the "<" is text: "1 < 2" comes out as "1 &lt; 2".
            Text("<");
            ++m_pos;
            return;
        }
        Tag tag = ReadTag(closing, nameAt);
        if (tag.closing) {
            Close(tag.name);
        } else if (std::find(std::begin(kSkippedContent), std::end(kSkippedContent), tag.name) !=
                   std::end(kSkippedContent)) {
            SkipContent(tag.name);
        } else {
            Start(tag);
        }
    }

    // Reads the name and the attributes and leaves m_pos behind the ">", or at the end of the page
    // when there is none. End tags are read the same way, as an attribute in one could hold a ">"
    // within quotes.
    Tag ReadTag(bool closing, std::size_t nameAt) {
        Tag tag;
        tag.closing = closing;
        std::size_t i = m_pos + nameAt;
        while (i < m_in.size() && (IsAlpha(m_in[i]) || IsDigit(m_in[i])))
            tag.name += Lower(m_in[i++]);
        for (;;) {
            while (i < m_in.size() && (IsSpace(m_in[i]) || m_in[i] == '/')) ++i;
            if (i >= m_in.size() || m_in[i] == '>') break;
            const std::size_t keyStart = i;
            while (i < m_in.size() && !IsSpace(m_in[i]) && m_in[i] != '=' && m_in[i] != '>' &&
                   m_in[i] != '/')
                ++i;
            if (i == keyStart) {
                // Without this step the scan would stay at the same character for good.
                ++i;  // a stray "=" or quote
                continue;
            }
            // An attribute without "=" keeps the empty value, and i stays behind its name, where
            // the next round goes on.
            Attribute attribute{LowerText(m_in.substr(keyStart, i - keyStart)), {}};
            std::size_t j = i;
            while (j < m_in.size() && IsSpace(m_in[j])) ++j;
            if (j < m_in.size() && m_in[j] == '=') {
                ++j;
                while (j < m_in.size() && IsSpace(m_in[j])) ++j;
                if (j < m_in.size() && (m_in[j] == '"' || m_in[j] == '\'')) {
                    const char quote = m_in[j];
                    const std::size_t end = m_in.find(quote, j + 1);
                    // A value whose quote is not closed runs to the end of the page, and the tag
                    // ends there with it.
                    const std::size_t stop = end == std::string_view::npos ? m_in.size() : end;
                    attribute.value = m_in.substr(j + 1, stop - j - 1);
                    i = std::min(stop + 1, m_in.size());
                } else {
                    // A "/" does not end an unquoted value, so href=a/b stays whole.
                    const std::size_t start = j;
                    while (j < m_in.size() && !IsSpace(m_in[j]) && m_in[j] != '>') ++j;
                    attribute.value = m_in.substr(start, j - start);
                    i = j;
                }
            }
            // Attributes beyond the 32nd are read but not kept: the end of the tag must still be
            // found, and Emit compares each name with those before it.
            if (tag.attributes.size() < 32) tag.attributes.push_back(std::move(attribute));
        }
        m_pos = std::min(i + 1, m_in.size());
        return tag;
    }

    void SkipContent(const std::string& name) {
        // Up to "</name", in any case; its end, or the end of the page.
        const std::string close = "</" + name;
        // ReadTag has left m_pos behind the start tag. What follows is not read as markup, so tags
        // and comments within a script are passed over as well.
        std::size_t at = m_pos;
        for (;;) {
            at = m_in.find("</", at);
            if (at == std::string_view::npos) {
                // Without an end tag the rest of the page belongs to the skipped element.
                m_pos = m_in.size();
                return;
            }
            if (LowerText(m_in.substr(at, close.size())) == close) break;
            at += 2;
        }
        const std::size_t end = m_in.find('>', at);
        m_pos = end == std::string_view::npos ? m_in.size() : end + 1;
    }

    // The innermost table, row or cell, or -1.
    int Structure() const {
        for (int i = static_cast<int>(m_open.size()) - 1; i >= 0; --i) {
            const Kind kind = m_open[static_cast<std::size_t>(i)].kind;
            if (kind == Kind::Table || kind == Kind::Row || kind == Kind::Cell) return i;
        }
        return -1;
    }

    // When Structure finds a row or a cell there is a table too, because StartRow and StartCell
    // push nothing outside one. Callers that have checked Structure therefore use the result as an
    // index without testing for -1.
    int InnermostTable() const {
        for (int i = static_cast<int>(m_open.size()) - 1; i >= 0; --i)
            if (m_open[static_cast<std::size_t>(i)].kind == Kind::Table) return i;
        return -1;
    }

    // Text may stand outside tables and within a cell, but not directly in a table or a row. Start
    // asks the same for elements other than tables, rows and cells, so none of them comes between
    // a table and its row, or a row and its cell.
    bool TextAllowed() const {
        const int at = Structure();
        if (at < 0) return true;
        const Open& open = m_open[static_cast<std::size_t>(at)];
        if (open.suppressed) return open.textAllowed;
        return open.kind == Kind::Cell;
    }

    void Text(std::string_view text) {
        if (!TextAllowed()) return;
        // Counts the bytes read, before escaping: a ">" is one byte here and four in the output.
        // The sum does not pass the limit, so the subtraction below cannot wrap.
        if (m_textBytes + text.size() > Limits::kMaxTextBytes) {
            text = text.substr(0, Limits::kMaxTextBytes - m_textBytes);
            Stop();
        }
        m_textBytes += text.size();
        AppendText(m_out, text);
    }

    // Ends the pass after the current step. Limits that leave out a single piece set m_cut alone
    // and let the page go on.
    void Stop() {
        m_cut = true;
        m_stopped = true;
    }

    // Closes the element at `index` and every element within it.
    void CloseTo(std::size_t index) {
        while (m_open.size() > index) {
            const Open& open = m_open.back();
            // Gives back as many tables as the entry was counted for; otherwise later tables would
            // meet the nesting limit too early.
            if (open.kind == Kind::Table) m_tables -= open.suppressed ? open.suppressedTables : 1;
            // A suppressed table wrote no start tag, so it gets no end tag either.
            if (!open.suppressed) m_out += "</" + open.name + ">";
            m_open.pop_back();
        }
    }

    void Close(const std::string& name) {
        const int structure = Structure();
        if (name == "table") {
            const int table = InnermostTable();
            if (table < 0) return;
            Open& innermost = m_open[static_cast<std::size_t>(table)];
            // The entry stands for several tables, so this end tag only counts one of them off.
            // Elements opened within the entry are closed, and the entry itself goes with the last
            // end tag.
            if (innermost.suppressed && innermost.suppressedTables > 1) {
                --innermost.suppressedTables;
                --m_tables;
                CloseTo(static_cast<std::size_t>(table) + 1);
                return;
            }
            CloseTo(static_cast<std::size_t>(table));
            return;
        }
        const bool cell = name == "td" || name == "th";
        if (cell || name == "tr") {
            if (structure < 0 || m_open[static_cast<std::size_t>(structure)].suppressed) return;
            const auto table = static_cast<std::size_t>(InnermostTable());
            // A full table keeps its last cell open for the text that follows.
            if (m_open[table].full) return;
            // Either cell end tag closes either kind of cell; CloseTo writes the name the cell was
            // opened with.
            if (cell && m_open[static_cast<std::size_t>(structure)].kind == Kind::Cell)
                CloseTo(static_cast<std::size_t>(structure));
            // The entry above the table is its row, which goes together with the cell in it.
            if (!cell && m_open.size() > table + 1) CloseTo(table + 1);
            return;
        }
        // Looks no further out than the innermost table, row or cell, so a "</b>" in a cell cannot
        // close a "b" opened before the table. "<b><i>x</b>" closes both elements, and a later
        // "</i>" finds nothing and is dropped.
        for (int i = static_cast<int>(m_open.size()) - 1; i > structure; --i) {
            if (m_open[static_cast<std::size_t>(i)].name == name) {
                CloseTo(static_cast<std::size_t>(i));
                return;
            }
        }
    }

    // Counts an element about to be written. On false the pass is over, and the caller must not
    // write it.
    bool Room() {
        if (m_elements >= Limits::kMaxElements) {
            Stop();
            return false;
        }
        ++m_elements;
        return true;
    }

    bool Push(const Tag& tag, Kind kind) {
        if (!Room()) return false;
        Emit(tag);
        m_open.push_back(Open{.name = tag.name, .kind = kind});
        return true;
    }

    void Emit(const Tag& tag) {
        m_out += "<" + tag.name;
        std::vector<std::string> seen;
        for (const Attribute& attribute : tag.attributes) {
            // The first attribute of a name decides, even if its value is then refused; a later
            // one does not take its place.
            if (std::find(seen.begin(), seen.end(), attribute.name) != seen.end()) continue;
            seen.push_back(attribute.name);
            const auto value = KeptValue(tag.name, attribute);
            if (!value) continue;
            // The name needs no escaping: a value is returned only for names that KeptValue
            // compared with its own literals.
            m_out += " " + attribute.name + "=\"" + *value + "\"";
        }
        m_out += ">";
    }

    void Suppress(bool textAllowed) {
        m_cut = true;
        ++m_tables;
        // Suppressed tables directly within one another share an entry, so a long run of table
        // tags does not make the stack grow.
        if (!m_open.empty() && m_open.back().suppressed &&
            m_open.back().textAllowed == textAllowed) {
            ++m_open.back().suppressedTables;
            return;
        }
        m_open.push_back(Open{
            .name = "table", .kind = Kind::Table, .suppressed = true, .textAllowed = textAllowed});
    }

    // A new row of the innermost table, if it has room for one.
    bool AddRow(Open& table) {
        // Checked for the row about to come, with at least one column so that empty rows count
        // too. With 4 columns and a limit of 1000, row 250 still fits and row 251 would make 1004.
        if (table.full || (table.rows + 1) * std::max(table.columns, 1) > Limits::kMaxTableCells) {
            table.full = true;
            m_cut = true;
            return false;
        }
        ++table.rows;
        table.rowColumns = 0;
        return true;
    }

    bool AddCell(Open& table, const Tag& tag) {
        // Reads the span as it will be written: the first attribute of the name, brought down to
        // the same maximum. A missing, refused or zero value counts as 1.
        const auto span = [&tag](std::string_view name) {
            for (const Attribute& attribute : tag.attributes)
                if (attribute.name == name)
                    return std::max(1, Number(attribute.value, Limits::kMaxSpan).value_or(1));
            return 1;
        };
        const int colspan = span("colspan");
        const int spanned = span("rowspan") > 1 ? colspan : 0;
        // Assumes the worst, that no spanning cell shares a column with another. A first cell with
        // colspan 2 and rowspan 2 gives 0 + 2 + 0 + 2 = 4, and a plain cell after it 2 + 1 + 2 + 0
        // = 5.
        const int columns =
            std::max(table.columns, table.rowColumns + colspan + table.spannedColumns + spanned);
        // Tested before the counts change, so they describe only cells that were let in.
        if (table.full || table.rows * columns > Limits::kMaxTableCells ||
            m_cells >= Limits::kMaxCellsInAll) {
            table.full = true;
            m_cut = true;
            return false;
        }
        table.columns = columns;
        table.rowColumns += colspan;
        table.spannedColumns += spanned;
        ++m_cells;
        return true;
    }

    void StartTable(const Tag& tag) {
        if (!TextAllowed()) {
            // Directly in a table or a row, where no cell holds it.
            Suppress(false);
            return;
        }
        const int structure = Structure();
        if (structure >= 0 && m_open[static_cast<std::size_t>(structure)].suppressed) {
            Suppress(true);
            return;
        }
        if (m_tables >= Limits::kMaxTableNesting || m_open.size() >= Limits::kMaxDepth) {
            Suppress(true);
            return;
        }
        // Counted only when pushed, as CloseTo takes one off for each table entry it removes.
        if (Push(tag, Kind::Table)) ++m_tables;
    }

    void StartRow(const Tag& tag) {
        const int structure = Structure();
        if (structure < 0 || m_open[static_cast<std::size_t>(structure)].suppressed) return;
        const auto tableAt = static_cast<std::size_t>(InnermostTable());
        if (m_open[tableAt].full) return;
        // Asked before CloseTo: if the table is full, a cell that is open has to stay open for the
        // text that follows.
        if (!AddRow(m_open[tableAt])) return;
        CloseTo(tableAt + 1);
        Push(tag, Kind::Row);
    }

    void StartCell(const Tag& tag) {
        const int structure = Structure();
        if (structure < 0 || m_open[static_cast<std::size_t>(structure)].suppressed) return;
        const auto tableAt = static_cast<std::size_t>(InnermostTable());
        if (m_open[tableAt].full) return;
        // A row of its own where the cell stands in the table.
        if (m_open[static_cast<std::size_t>(structure)].kind == Kind::Table) {
            if (!AddRow(m_open[tableAt])) return;
            CloseTo(tableAt + 1);
            // The result needs no check: if the elements are used up here, the Push of the cell
            // below fails as well.
            Push(Tag{.name = "tr", .closing = false, .attributes = {}}, Kind::Row);
        }
        // The table is looked up anew, because the Push above may have moved the entries of m_open
        // and left an earlier reference dangling.
        if (!AddCell(m_open[tableAt], tag)) return;
        // Table, row and cell lie directly on one another in the stack, so this keeps the row and
        // closes the cell before, with what is open in it.
        CloseTo(tableAt + 2);
        Push(tag, Kind::Cell);
    }

    void Start(const Tag& tag) {
        const auto rule = std::find_if(std::begin(kElements), std::end(kElements),
                                       [&tag](const ElementRule& r) { return r.name == tag.name; });
        // The tag of an unknown element is dropped but its content stays, unlike that of the
        // elements in kSkippedContent.
        if (rule == std::end(kElements)) return;
        switch (rule->kind) {
            case Kind::Table:
                return StartTable(tag);
            case Kind::Row:
                return StartRow(tag);
            case Kind::Cell:
                return StartCell(tag);
            default:
                break;
        }
        if (!TextAllowed()) return;
        if (rule->kind == Kind::Void) {
            // Counts the pictures met, written or not; those over the limit are left out and the
            // page goes on.
            if (tag.name == "img" && ++m_pictures > Limits::kMaxPictures) {
                m_cut = true;
                return;
            }
            if (Room()) Emit(tag);
            return;
        }
        if (rule->kind == Kind::Body) {
            // Its colour stands for the whole page; it holds everything, so only as the first.
            if (m_body || !m_open.empty()) return;
            m_body = true;
        }
        // Too deep an element loses its tags, while its text still goes into the element around
        // it.
        if (m_open.size() >= Limits::kMaxDepth) {
            m_cut = true;
            return;
        }
        // As the layout would: a paragraph ends the paragraph it stands in (with the inline
        // elements open in it), and a list item the item it stands in.
        if (tag.name == "p") {
            // Passes over inline elements and stops at the first other one, so a paragraph outside
            // a list or a cell stays open. "<p><b>one<p>two" becomes
            // "<p><b>one</b></p><p>two</p>".
            for (std::size_t i = m_open.size(); i-- > 0;) {
                if (m_open[i].kind == Kind::Inline) continue;
                if (m_open[i].name == "p") CloseTo(i);
                break;
            }
        } else if (tag.name == "li" && !m_open.empty() && m_open.back().name == "li") {
            CloseTo(m_open.size() - 1);
        }
        Push(tag, rule->kind);
    }

    std::string_view m_in;
    // The next byte to read; it may reach the size of m_in but not pass it.
    std::size_t m_pos = 0;
    std::string m_out;
    // Outermost first. Apart from suppressed entries, each has its start tag in m_out and still
    // lacks its end tag.
    std::vector<Open> m_open;
    std::size_t m_textBytes = 0;
    int m_elements = 0;
    int m_pictures = 0;
    int m_tables = 0;  // open, suppressed ones included
    // Over all tables of the page, so many small tables are bounded as well as a large one.
    int m_cells = 0;
    bool m_body = false;
    bool m_cut = false;
    bool m_stopped = false;
};

}  // namespace

AnnouncementHtml SanitizeAnnouncementHtml(std::string_view html) { return Sanitizer(html).Run(); }

namespace {

// Knows no upper-case letters, as DeclaredCharset has lowered the text before.
bool IsCharsetByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' ||
           c == ':';
}

}  // namespace

// A byte order mark decides before a meta tag is looked at. The name found is returned in lower
// case without a check that such a character set exists, and the result is empty when the first
// 1024 bytes declare none.
std::string DeclaredCharset(std::string_view page) {
    if (page.starts_with("\xef\xbb\xbf")) return "utf-8";
    if (page.starts_with("\xff\xfe")) return "utf-16le";
    if (page.starts_with("\xfe\xff")) return "utf-16be";
    std::string head(page.substr(0, 1024));
    for (char& c : head) c = Lower(c);
    for (std::size_t meta = head.find("<meta"); meta != std::string::npos;
         meta = head.find("<meta", meta + 5)) {
        // A tag cut off by the end of the 1024 bytes is searched as far as it goes.
        const std::size_t end = std::min(head.find('>', meta), head.size());
        const std::string_view tag = std::string_view(head).substr(meta, end - meta);
        for (std::size_t at = tag.find("charset"); at != std::string_view::npos;
             at = tag.find("charset", at + 7)) {
            std::size_t value = at + 7;
            while (value < tag.size() && (tag[value] == ' ' || tag[value] == '\t')) ++value;
            // This "charset" was not followed by "=", so the search goes on behind it in the same
            // tag.
            if (value >= tag.size() || tag[value] != '=') continue;
            ++value;
            // Skipping quotes here serves both forms: charset="GBK" gives "gbk", and
            // content="text/html; charset=gb2312" gives "gb2312", ended by the quote behind it.
            while (value < tag.size() && (tag[value] == ' ' || tag[value] == '\t' ||
                                          tag[value] == '"' || tag[value] == '\''))
                ++value;
            std::size_t stop = value;
            while (stop < tag.size() && IsCharsetByte(tag[stop])) ++stop;
            if (stop > value) return std::string(tag.substr(value, stop - value));
        }
    }
    return {};
}

}  // namespace qelv
