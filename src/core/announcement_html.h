#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qelv {

// What the rich-text pane lays out at most. Its layout runs on the window's thread and costs time
// exponential in the nesting of tables, and a tall enough document never finishes: whatever the
// service (or anyone on a plain-http path) sends is cut down to these before it is laid out.
struct AnnouncementLimits {
    // Tables within tables.
    static constexpr int kMaxTableNesting = 3;
    // Rows times columns of one table, and cells of all tables.
    static constexpr int kMaxTableCells = 1024;
    static constexpr int kMaxCellsInAll = 512;
    static constexpr int kMaxSpan = 32;
    // Elements open within one another.
    static constexpr int kMaxDepth = 48;
    static constexpr int kMaxElements = 8192;
    static constexpr int kMaxPictures = 64;
    static constexpr std::size_t kMaxTextBytes = 65536;
    // Lengths in pixels, so that no document grows taller than the layout can hold.
    static constexpr int kMaxPictureSide = 2048;
    static constexpr int kMaxWidth = 4096;
    static constexpr int kMaxBorder = 8;
    static constexpr int kMaxCellSpace = 16;
    static constexpr int kMaxFontPixels = 48;
};

struct AnnouncementHtml {
    // Well-formed markup of the allowed elements and attributes only, every element closed.
    std::string html;
    // Something was left out for a limit (not for being unsafe or unknown).
    bool cut = false;
};

// The announcement page's HTML (UTF-8) as the pane may lay it out: the elements of rich text
// (paragraphs, fonts, links, pictures, lists, tables) with their plain attributes and a few
// style properties; no scripts, style sheets, forms, frames or background pictures; tables
// explicit and bounded as above. Text stays text. A table over a limit loses its structure but
// not its text.
AnnouncementHtml SanitizeAnnouncementHtml(std::string_view html);

// The character set a page names for itself, lower case: "utf-8" or "utf-16le"/"utf-16be" for a
// byte-order mark, else the charset of a meta tag within its first 1024 bytes; empty where it
// names none (the service's pages are then GBK, as the system's browser control reads them).
std::string DeclaredCharset(std::string_view page);

}  // namespace qelv
