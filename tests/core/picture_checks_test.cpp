/*
 * Builds small PNG, JPEG and GIF byte strings by hand and checks what CheckPicture reads from
 * them: the format, the size, whether a JPEG is progressive, and whether the work of decoding
 * counts as bounded. The helpers stack up: Big16 and Little16 give the byte order of JPEG and GIF
 * numbers, Segment wraps a JPEG payload, and Jpeg and Gif put whole files together. The table then
 * spoils some of these by cutting, lengthening or inserting.
 */
#include "core/picture_checks.h"

#include <gtest/gtest.h>

#include <string>

namespace qelv {
namespace {

std::string Big16(unsigned value) {
    return {static_cast<char>(value >> 8), static_cast<char>(value & 0xff)};
}

std::string Little16(unsigned value) {
    return {static_cast<char>(value & 0xff), static_cast<char>(value >> 8)};
}

// The length field of a JPEG segment counts its own two bytes but not the marker, hence the + 2: a
// payload of 65 bytes is written with length 67. A payload may have at most 65533 bytes, since
// Big16 keeps only the low 16 bits.
std::string Segment(unsigned char marker, const std::string& payload) {
    return std::string("\xff") + static_cast<char>(marker) + Big16(payload.size() + 2) + payload;
}

// A JPEG's structure (not its coded data): the frame of `marker` at `width` x `height` with one
// component, then `scans` scans of a few coded bytes each, stuffed zeros and a restart included.
std::string Jpeg(unsigned char frame, unsigned width, unsigned height, int scans) {
    std::string jpeg = "\xff\xd8";
    jpeg += Segment(0xdb, std::string(65, '\x01'));
    // JPEG puts the height before the width. Literals that hold a zero byte are passed with their
    // length, as a plain C string would end at the zero.
    jpeg += Segment(frame, std::string("\x08") + Big16(height) + Big16(width) +
                               std::string("\x01\x01\x11\x00", 4));
    for (int i = 0; i < scans; ++i) {
        jpeg += Segment(0xda, std::string("\x01\x01\x00\x00\x3f\x00", 6));
        jpeg += std::string("\x12\xff\x00\x34\xff\xd0\x56", 7);
    }
    return jpeg + "\xff\xd9";
}

// A GIF of one frame whose image data is `data` bytes long.
std::string Gif(unsigned width, unsigned height, std::size_t data) {
    std::string gif =
        "GIF89a" + Little16(width) + Little16(height) + std::string("\x80\x00\x00", 3);
    gif += std::string(6, '\0');  // two colours
    gif += std::string("\x21\xf9\x04\x01\x00\x00\x00\x00", 8);
    gif += "," + Little16(0) + Little16(0) + Little16(width) + Little16(height) + '\0';
    gif += '\x02';
    while (data > 0) {
        // A GIF data block has a one-byte length, so 300 bytes go out as blocks of 255 and 45. The
        // zero block after the loop ends the data.
        const std::size_t block = std::min<std::size_t>(data, 255);
        gif += static_cast<char>(block);
        gif += std::string(block, '\x44');
        data -= block;
    }
    return gif + '\0' + ';';
}

TEST(CheckPicture, ReadsWhatEachFormatDeclares) {
    struct Row {
        const char* name;
        std::string bytes;
        PictureCheck::Format format;
        int width;
        int height;
        bool progressive = false;
        bool workBounded = true;
    };
    // The PNG row stops right after the size, where 0x7530 is 30000. JpegOfTwoFrames inserts a
    // second frame at offset 2, just behind the start marker. GifCutShort keeps 30 bytes and so
    // ends three bytes into the image descriptor, which starts at offset 27.
    const Row rows[] = {
        {"Png", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\x00\x00\x75\x30\x00\x00\x00\x02", 24),
         PictureCheck::Format::Png, 30000, 2},
        {"BaselineJpeg", Jpeg(0xc0, 640, 480, 1), PictureCheck::Format::Jpeg, 640, 480},
        {"ProgressiveJpeg", Jpeg(0xc2, 8000, 8000, 10), PictureCheck::Format::Jpeg, 8000, 8000,
         true},
        {"JpegOfAsManyScansAsAllowed", Jpeg(0xc2, 16, 16, PictureCheckLimits::kMaxJpegScans),
         PictureCheck::Format::Jpeg, 16, 16, true},
        {"JpegOfEndlessRefinementScans", Jpeg(0xc2, 16, 16, PictureCheckLimits::kMaxJpegScans + 1),
         PictureCheck::Format::Jpeg, 16, 16, true, false},
        {"JpegWithoutAScan", Jpeg(0xc0, 16, 16, 0), PictureCheck::Format::Jpeg, 16, 16, false,
         false},
        {"JpegOfTwoFrames", Jpeg(0xc0, 16, 16, 1).insert(2, Segment(0xc0, std::string(9, '\x01'))),
         PictureCheck::Format::Jpeg, 0, 0, false, false},
        {"JpegSegmentPastTheEnd", std::string("\xff\xd8\xff\xdb\x7f\xff", 6),
         PictureCheck::Format::Jpeg, 0, 0, false, false},
        {"Gif", Gif(16, 16, 300), PictureCheck::Format::Gif, 16, 16},
        {"GifOfMoreDataThanItsPixelsCanNeed", Gif(16, 16, 4 * 1024 * 1024),
         PictureCheck::Format::Gif, 16, 16, false, false},
        {"GifCutShort", Gif(16, 16, 300).substr(0, 30), PictureCheck::Format::Gif, 16, 16, false,
         false},
        {"Bmp", "BM\x36\x00\x00\x00", PictureCheck::Format::None, 0, 0, false, false},
        {"Empty", "", PictureCheck::Format::None, 0, 0, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const PictureCheck check = CheckPicture(row.bytes);
        EXPECT_EQ(check.format, row.format);
        EXPECT_EQ(check.workBounded, row.workBounded);
        // The size and the progressive flag are compared only for bounded pictures, so those
        // values in the other rows are not checked.
        if (!row.workBounded) continue;
        EXPECT_EQ(check.width, row.width);
        EXPECT_EQ(check.height, row.height);
        EXPECT_EQ(check.progressive, row.progressive);
    }
}

}  // namespace
}  // namespace qelv
