/*
 * Feeds arbitrary bytes to SanitizeAnnouncementHtml and traps when the opening and closing tags in
 * its output differ in number. Totals are compared, not nesting.
 */
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/announcement_html.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view page(reinterpret_cast<const char*>(data), size);
    const qelv::AnnouncementHtml result = qelv::SanitizeAnnouncementHtml(page);
    // Every element written is closed again: as many "</" as elements that are not void.
    int opened = 0;
    int closed = 0;
    for (std::size_t at = 0; (at = result.html.find('<', at)) != std::string_view::npos; ++at) {
        // A '<' at the very end gives an empty view, since substr accepts a start equal to the
        // size.
        const std::string_view tag = std::string_view(result.html).substr(at + 1, 4);
        if (tag.starts_with('/')) {
            ++closed;
        } else if (!tag.starts_with("br>") && !tag.starts_with("hr>") && !tag.starts_with("img")) {
            ++opened;
        }
    }
    if (opened != closed) __builtin_trap();
    return 0;
}
