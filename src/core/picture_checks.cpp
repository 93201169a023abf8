#include "core/picture_checks.h"

#include <cstddef>

namespace qelv {

namespace {

unsigned Byte(std::string_view bytes, std::size_t at) {
    return at < bytes.size() ? static_cast<unsigned char>(bytes[at]) : 0u;
}

unsigned BigEndian16(std::string_view bytes, std::size_t at) {
    return (Byte(bytes, at) << 8) | Byte(bytes, at + 1);
}

unsigned LittleEndian16(std::string_view bytes, std::size_t at) {
    return Byte(bytes, at) | (Byte(bytes, at + 1) << 8);
}

void CheckPng(std::string_view bytes, PictureCheck& check) {
    // The signature, then IHDR: length, type, width, height (each 4 bytes, big endian).
    if (bytes.size() < 24 || bytes.substr(12, 4) != "IHDR") return;
    const auto number = [&](std::size_t at) {
        return (std::uint32_t{Byte(bytes, at)} << 24) | (Byte(bytes, at + 1) << 16) |
               (Byte(bytes, at + 2) << 8) | Byte(bytes, at + 3);
    };
    const std::uint32_t width = number(16);
    const std::uint32_t height = number(20);
    if (width == 0 || height == 0 || width > 0x7fffffff || height > 0x7fffffff) return;
    check.width = static_cast<int>(width);
    check.height = static_cast<int>(height);
    // Its decoder's work follows the pixels and the bytes, whatever the chunks.
    check.workBounded = true;
}

bool IsFrameStart(unsigned marker) {
    return marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
}

void CheckJpeg(std::string_view bytes, PictureCheck& check) {
    std::size_t at = 2;
    int scans = 0;
    bool framed = false;
    while (at + 4 <= bytes.size()) {
        if (Byte(bytes, at) != 0xff) return;
        const unsigned marker = Byte(bytes, at + 1);
        if (marker == 0xff) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0xd9) break;  // end of image
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8)) {
            at += 2;
            continue;
        }
        const std::size_t length = BigEndian16(bytes, at + 2);
        if (length < 2 || at + 2 + length > bytes.size()) return;
        if (IsFrameStart(marker)) {
            if (framed || length < 8) return;
            framed = true;
            check.height = static_cast<int>(BigEndian16(bytes, at + 5));
            check.width = static_cast<int>(BigEndian16(bytes, at + 7));
            check.progressive =
                marker == 0xc2 || marker == 0xc6 || marker == 0xca || marker == 0xce;
        }
        at += 2 + length;
        if (marker != 0xda) continue;
        // A scan: its coded data runs to the next marker that is neither a stuffed zero nor a
        // restart.
        if (!framed || ++scans > PictureCheckLimits::kMaxJpegScans) return;
        while (at + 1 < bytes.size()) {
            if (Byte(bytes, at) == 0xff) {
                const unsigned next = Byte(bytes, at + 1);
                if (next != 0x00 && next != 0xff && !(next >= 0xd0 && next <= 0xd7)) break;
                // Fill bytes before a marker are skipped by the loop above.
                if (next == 0xff) {
                    ++at;
                    continue;
                }
            }
            ++at;
        }
    }
    // A file cut short still decodes what it holds, within the same bounds.
    check.workBounded = framed && scans > 0 && check.width > 0 && check.height > 0;
}

// Skips a run of sub-blocks from `at`; the sum of their lengths in `data`. False where they end
// before their terminator.
bool SkipSubBlocks(std::string_view bytes, std::size_t& at, std::int64_t& data) {
    while (at < bytes.size()) {
        const unsigned size = Byte(bytes, at);
        ++at;
        if (size == 0) return true;
        data += size;
        at += size;
    }
    return false;
}

void CheckGif(std::string_view bytes, PictureCheck& check) {
    if (bytes.size() < 13) return;
    check.width = static_cast<int>(LittleEndian16(bytes, 6));
    check.height = static_cast<int>(LittleEndian16(bytes, 8));
    std::size_t at = 13;
    const unsigned screenFlags = Byte(bytes, 10);
    if (screenFlags & 0x80) at += 3u << ((screenFlags & 7) + 1);
    while (at < bytes.size()) {
        const unsigned block = Byte(bytes, at);
        if (block == 0x21) {  // an extension: label, then sub-blocks
            at += 2;
            std::int64_t ignored = 0;
            if (!SkipSubBlocks(bytes, at, ignored)) return;
            continue;
        }
        if (block != 0x2c || at + 10 > bytes.size()) return;
        const std::int64_t frameWidth = LittleEndian16(bytes, at + 5);
        const std::int64_t frameHeight = LittleEndian16(bytes, at + 7);
        const unsigned imageFlags = Byte(bytes, at + 9);
        at += 10;
        if (imageFlags & 0x80) at += 3u << ((imageFlags & 7) + 1);
        ++at;  // the LZW code size
        std::int64_t data = 0;
        SkipSubBlocks(bytes, at, data);
        // Codes are at most 12 bits, and even an encoder that clears its table after every code
        // writes no more than two codes a pixel.
        const std::int64_t most = frameWidth * frameHeight * 2 * 12 / 8 + 1024;
        if (check.width == 0 || check.height == 0) {
            check.width = static_cast<int>(frameWidth);
            check.height = static_cast<int>(frameHeight);
        }
        check.workBounded = frameWidth > 0 && frameHeight > 0 && check.width > 0 &&
                            check.height > 0 && data <= most;
        return;
    }
}

}  // namespace

PictureCheck CheckPicture(std::string_view bytes) {
    PictureCheck check;
    if (bytes.starts_with("\x89PNG\r\n\x1a\n")) {
        check.format = PictureCheck::Format::Png;
        CheckPng(bytes, check);
    } else if (bytes.starts_with("\xff\xd8\xff")) {
        check.format = PictureCheck::Format::Jpeg;
        CheckJpeg(bytes, check);
    } else if (bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a")) {
        check.format = PictureCheck::Format::Gif;
        CheckGif(bytes, check);
    }
    return check;
}

}  // namespace qelv
