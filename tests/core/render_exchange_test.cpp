/*
 * Checks the messages exchanged with a renderer by writing each one, cutting off its header and
 * reading the body back. A page, a set of pictures and a drawing must survive this round trip,
 * zero bytes included. The other tests start from a valid message, change one aspect and expect
 * the reader to return nothing at all instead of a repaired value. ADrawing supplies the valid
 * drawing that these changes start from.
 */
#include "core/render_exchange.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace qelv {
namespace {

std::string BodyOf(const std::string& message) { return message.substr(kRenderHeaderBytes); }

// A drawing that just fits its limits. It needs 40 x 20 x 4 = 3200 bytes of pixels. Links are
// measured before scaling, so at scale 200 the drawing is 20 by 10 to them, and this link touches
// the lower edge exactly with 3 + 7 = 10. Changing the size or the scale here shifts which rows
// below are refused, and for what reason.
RenderDrawing ADrawing() {
    RenderDrawing drawing;
    drawing.width = 40;
    drawing.height = 20;
    drawing.scale = 200;
    drawing.pixels.assign(40 * 20 * 4, '\x7f');
    drawing.links = {
        {.x = 2, .y = 3, .width = 10, .height = 7, .address = "http://a.example/n?x=1"}};
    drawing.text = "网站公告";
    drawing.pictures = {"https://a.example/p.png", "http://127.0.0.1:8/q.gif"};
    return drawing;
}

TEST(RenderExchange, EachMessageComesBackAsItWasWritten) {
    RenderPage page;
    page.width = 503;
    page.narrowWidth = 486;
    page.height = 145;
    page.scale = 150;
    page.font = "WenQuanYi Micro Hei,-1,12,5,400,0,0,0,0,0,0,0,0,0,0,1";
    page.text = 0xff102030;
    page.address = "http://127.0.0.1:8/templates/user/login_ad2.html";
    // The length of 6 takes in the zero that ends the literal, so the body holds a zero byte in
    // the middle, a byte that is not valid UTF-8, and a zero at the end.
    page.body = std::string("<p>\0\xff", 6);
    const std::string written = WriteRenderMessage(page);
    const std::optional<RenderHeader> header =
        ReadRenderHeader(written.substr(0, kRenderHeaderBytes), RenderMessage::Page);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->bodyBytes, written.size() - kRenderHeaderBytes);
    const std::optional<RenderPage> read = ReadRenderPage(BodyOf(written));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->narrowWidth, 486);
    EXPECT_EQ(read->scale, 150);
    EXPECT_EQ(read->font, page.font);
    EXPECT_EQ(read->text, 0xff102030u);
    EXPECT_EQ(read->body, page.body);

    RenderPictures pictures;
    // Index 1 is sent before index 0, and the check below finds the zero bytes in second place:
    // the reader keeps the order of the message and does not sort by index.
    pictures.pictures = {{.index = 1, .bytes = "GIF89a"},
                         {.index = 0, .bytes = std::string(3, '\0')}};
    const std::optional<RenderPictures> readPictures =
        ReadRenderPictures(BodyOf(WriteRenderMessage(pictures)), 2);
    ASSERT_TRUE(readPictures);
    ASSERT_EQ(readPictures->pictures.size(), std::size_t{2});
    EXPECT_EQ(readPictures->pictures[1].bytes, std::string(3, '\0'));

    const std::optional<RenderDrawing> drawing =
        ReadRenderDrawing(BodyOf(WriteRenderMessage(ADrawing())));
    ASSERT_TRUE(drawing);
    EXPECT_EQ(drawing->pixels, ADrawing().pixels);
    ASSERT_EQ(drawing->links.size(), std::size_t{1});
    EXPECT_EQ(drawing->links[0].address, "http://a.example/n?x=1");
    EXPECT_EQ(drawing->text, "网站公告");
    EXPECT_EQ(drawing->pictures, ADrawing().pictures);
}

// What a renderer that is not ours any more could answer: each is refused whole.
TEST(RenderExchange, ADrawingOutOfBoundsIsRefused) {
    struct Row {
        const char* name;
        std::function<void(RenderDrawing&)> change;
    };
    // Most rows break a single rule of the valid drawing. LinkPastTheDrawing moves the link to 15,
    // so it ends at 15 + 10 = 25, beyond the unscaled width of 20 although still within the 40
    // pixels. PixelsLong adds one whole pixel, so a check for complete pixels alone would not
    // notice it.
    const Row rows[] = {
        {"PixelsShort", [](RenderDrawing& d) { d.pixels.pop_back(); }},
        {"PixelsLong", [](RenderDrawing& d) { d.pixels += "abcd"; }},
        {"TooWide",
         [](RenderDrawing& d) {
             d.width = RenderBounds::kMaxDrawingWidth + 1;
             d.height = 1;
             // The pixels are refilled to match the new size, so that their number is not the
             // reason for the refusal.
             d.pixels.assign(static_cast<std::size_t>(d.width) * 4, 'x');
         }},
        {"TooManyPixels",
         [](RenderDrawing& d) {
             d.width = 2048;
             // One row more than the limit divided by the width always exceeds the limit, whether
             // or not it divides evenly.
             d.height = static_cast<int>(RenderBounds::kMaxDrawingPixels / 2048) + 1;
             // The cast comes first so that the product is computed in std::size_t and not in int.
             d.pixels.assign(static_cast<std::size_t>(d.width) * d.height * 4, 'x');
         }},
        {"NoPixels",
         [](RenderDrawing& d) {
             d.width = 0;
             // No bytes are the right number for a width of 0, so the pixel count agrees and the
             // empty size itself has to be refused.
             d.pixels.clear();
         }},
        {"ScaleOutOfRange", [](RenderDrawing& d) { d.scale = 50; }},
        {"LinkPastTheDrawing", [](RenderDrawing& d) { d.links[0].x = 15; }},
        {"LinkOfNoArea", [](RenderDrawing& d) { d.links[0].width = 0; }},
        {"LinkToAFile", [](RenderDrawing& d) { d.links[0].address = "file:///etc/passwd"; }},
        {"LinkToAScript", [](RenderDrawing& d) { d.links[0].address = "javascript:alert(1)"; }},
        {"LinkWithoutAHost", [](RenderDrawing& d) { d.links[0].address = "http:///x"; }},
        {"LinkWithABlank", [](RenderDrawing& d) { d.links[0].address = "http://a b/"; }},
        {"TooManyLinks",
         [](RenderDrawing& d) { d.links.resize(RenderBounds::kMaxLinks + 1, d.links[0]); }},
        {"PictureTwice", [](RenderDrawing& d) { d.pictures.push_back(d.pictures[0]); }},
        {"PictureOnAShare", [](RenderDrawing& d) { d.pictures[0] = "\\\\host\\share\\a.png"; }},
        {"TextTooLong",
         [](RenderDrawing& d) { d.text.assign(RenderBounds::kMaxTextBytes + 1, 'x'); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RenderDrawing drawing = ADrawing();
        // The change is made before writing, so the lengths inside the message are consistent and
        // the reader has to judge the values themselves.
        row.change(drawing);
        EXPECT_FALSE(ReadRenderDrawing(BodyOf(WriteRenderMessage(drawing))));
    }
    // Here the message is damaged after writing: the body must be used up exactly, with no byte
    // left over or lacking.
    const std::string body = BodyOf(WriteRenderMessage(ADrawing()));
    EXPECT_FALSE(ReadRenderDrawing(body + "x")) << "trailing bytes";
    EXPECT_FALSE(ReadRenderDrawing(body.substr(0, body.size() - 1))) << "cut short";
}

TEST(RenderExchange, HeadersAreReadOnlyForTheMessageAwaitedWithinItsBound) {
    const std::string drawing = WriteRenderMessage(ADrawing()).substr(0, kRenderHeaderBytes);
    EXPECT_TRUE(ReadRenderHeader(drawing, RenderMessage::Drawing));
    EXPECT_FALSE(ReadRenderHeader(drawing, RenderMessage::Page));
    EXPECT_FALSE(ReadRenderHeader(drawing.substr(0, 7), RenderMessage::Drawing));
    std::string huge = drawing;
    // Bytes 4 to 7 of the header hold the size of the body. The new value is above two thousand
    // million, and the header must be refused on that number alone, before anyone waits for or
    // stores such a body.
    huge.replace(4, 4, "\xff\xff\xff\x7f");
    EXPECT_FALSE(ReadRenderHeader(huge, RenderMessage::Drawing));
}

TEST(RenderExchange, PicturesAreOnlyThoseAskedForEachOnce) {
    // The second argument is the number of pictures asked for, and valid indexes run from 0 to one
    // below it. With one asked for, index 0 is accepted and index 1 is not.
    const auto read = [](std::vector<RenderPictures::Picture> list, std::size_t asked) {
        RenderPictures pictures;
        pictures.pictures = std::move(list);
        return ReadRenderPictures(BodyOf(WriteRenderMessage(pictures)), asked).has_value();
    };
    EXPECT_TRUE(read({{.index = 0, .bytes = "a"}}, 1));
    EXPECT_FALSE(read({{.index = 1, .bytes = "a"}}, 1));
    EXPECT_FALSE(read({{.index = 0, .bytes = "a"}, {.index = 0, .bytes = "b"}}, 2));
    EXPECT_FALSE(
        read({{.index = 0, .bytes = std::string(RenderBounds::kMaxPictureBytes + 1, 'x')}}, 1));
}

TEST(RenderExchange, RenderableAddresses) {
    // The scheme may be in any case, and a port, a user part, a query and a fragment are allowed.
    for (const char* address : {"http://a.example", "HTTPS://a.example:8/x?y#z", "http://u@h/"}) {
        SCOPED_TRACE(address);
        EXPECT_TRUE(IsRenderableAddress(address));
    }
    // A host is required, so a port alone does not do, and neither does an address that leaves out
    // the scheme. Control characters are refused wherever they stand, 0x7f among them.
    for (const char* address : {"", "ftp://a/b", "file:///c:/x", "http://", "http://:80/",
                                "//host/x", "/relative", "http://a\tb", "http://a/\x7f"}) {
        SCOPED_TRACE(address);
        EXPECT_FALSE(IsRenderableAddress(address));
    }
}

}  // namespace
}  // namespace qelv
