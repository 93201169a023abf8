#pragma once

#include <cstdint>
#include <string_view>

namespace qelv {

// What a picture's own bytes say of it, read from its structure without decoding it, so that a
// decoder is given only what it can finish in bounded work: a picture whose structure asks for
// more is refused before any decoder sees it.
struct PictureCheck {
    enum class Format { None, Png, Jpeg, Gif };
    Format format = Format::None;
    // The size the picture declares (a GIF's screen, else its first frame); 0 where unreadable.
    int width = 0;
    int height = 0;
    // A progressive JPEG, which its decoder holds whole in coefficients however small it draws it.
    bool progressive = false;
    // False for a picture whose decoding work is out of proportion to its size: a JPEG of more
    // scans than any encoder writes, a GIF frame whose compressed data is longer than its pixels
    // can need, or a structure that ends before the picture does.
    bool workBounded = false;

    std::int64_t Pixels() const { return static_cast<std::int64_t>(width) * height; }
};

struct PictureCheckLimits {
    // Encoders write up to about a dozen scans; a decoder reads each over the whole picture.
    static constexpr int kMaxJpegScans = 64;
};

// By the file's signature, never by its name or by what the server says it is.
PictureCheck CheckPicture(std::string_view bytes);

}  // namespace qelv
