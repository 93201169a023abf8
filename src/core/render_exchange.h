#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qelv {

// What the window and the announcement's renderer process say to each other over the renderer's
// standard input and output: the page and its pictures as fetched, one way; a drawing of the laid
// out page, the other. Each message is an 8-byte header (a 4-byte tag and the body's length, little
// endian) and its body. Whatever comes from the renderer is checked here before the window touches
// it: the renderer handles what the service sent, so it may be anyone's.
struct RenderBounds {
    static constexpr std::size_t kMaxPageBytes = 1024 * 1024;
    static constexpr std::size_t kMaxPictureBytes = 4 * 1024 * 1024;
    // The page and its pictures together: pictures past this are left out.
    static constexpr std::size_t kMaxBytesInAll = 16 * 1024 * 1024;
    static constexpr std::size_t kMaxPictures = 32;
    static constexpr std::size_t kMaxUrlBytes = 2048;
    // What the window keeps of a drawing: 8 MiB of pixels; a longer page is cut at the bottom.
    static constexpr std::int64_t kMaxDrawingPixels = 2 * 1024 * 1024;
    static constexpr int kMaxDrawingWidth = 4096;
    static constexpr std::size_t kMaxLinks = 512;
    static constexpr std::size_t kMaxTextBytes = 256 * 1024;
    static constexpr std::size_t kMaxFontBytes = 256;
    // Hundredths of a device pixel per pixel: 100 % to 800 %.
    static constexpr int kMinScale = 100;
    static constexpr int kMaxScale = 800;
};

// The page to lay out, with what the pane looks like. Lengths are in the pane's pixels.
struct RenderPage {
    int width = 0;        // the pane's inner width
    int narrowWidth = 0;  // the same beside a scroll bar, for a page taller than the pane
    int height = 0;       // the pane's inner height
    int scale = 100;      // device pixels per pixel, in hundredths
    std::string font;     // the pane's font as the toolkit writes it
    std::uint32_t text = 0xff000000;  // colours, 0xAARRGGBB
    std::uint32_t background = 0xffffffff;
    std::uint32_t link = 0xff0000ff;
    std::string address;  // the page's own address, against which its links resolve
    std::string body;     // the page's bytes as they came
};

// The pictures the drawing asked for, each by its place in that list, as fetched.
struct RenderPictures {
    struct Picture {
        std::uint32_t index = 0;
        std::string bytes;
    };
    std::vector<Picture> pictures;
};

struct RenderLink {
    // In the drawing's pixels (not device pixels).
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::string address;  // absolute, http or https
};

// The page as laid out and drawn, at its device pixels, with what the window needs besides the
// picture: where its links are, its text (for a screen reader) and the pictures it names.
struct RenderDrawing {
    int width = 0;  // device pixels
    int height = 0;
    int scale = 100;
    // width * height premultiplied 32-bit ARGB pixels in the machine's byte order, row by row.
    std::string pixels;
    std::vector<RenderLink> links;
    std::string text;  // UTF-8
    // Absolute http or https addresses, each once, at most kMaxPictures.
    std::vector<std::string> pictures;
};

enum class RenderMessage : std::uint32_t {
    Page = 0x45474150,      // "PAGE"
    Pictures = 0x53434950,  // "PICS"
    Drawing = 0x57415244,   // "DRAW"
};

constexpr std::size_t kRenderHeaderBytes = 8;

struct RenderHeader {
    RenderMessage message;
    std::size_t bodyBytes;
};

// The header's message and length, when the message is one of `expected` and its body within
// that message's bounds; none otherwise.
std::optional<RenderHeader> ReadRenderHeader(std::string_view header, RenderMessage expected);

// A whole message, header included.
std::string WriteRenderMessage(const RenderPage& page);
std::string WriteRenderMessage(const RenderPictures& pictures);
std::string WriteRenderMessage(const RenderDrawing& drawing);

// The pictures' message in pieces, so that no picture is copied into it: the start, then for each
// picture its head followed by its bytes as they are.
std::string WriteRenderPicturesStart(const std::vector<std::size_t>& sizes);
std::string WriteRenderPictureHead(std::uint32_t index, std::size_t size);

// A body that breaks any bound, holds a field twice or misses one gives none.
std::optional<RenderPage> ReadRenderPage(std::string_view body);
std::optional<RenderPictures> ReadRenderPictures(std::string_view body, std::size_t asked);
// Besides the bounds: the pixels fill the size exactly, every link lies inside the drawing, every
// address is an absolute http or https one. The body's own buffer becomes the pixels: a drawing
// is read without a second copy of them.
std::optional<RenderDrawing> ReadRenderDrawing(std::string body);

// An absolute http or https address with a host, of printable ASCII, within kMaxUrlBytes.
bool IsRenderableAddress(std::string_view address);

}  // namespace qelv
