/*
 * Turns pages, pictures and drawings into framed byte messages and back. A message is a header of
 * kind and body length, then fields written as 32-bit numbers or as bytes behind their length. The
 * receiver passes the header to ReadRenderHeader with the kind it expects, then the body to the
 * matching read function. The writers check no bounds; the readers check them and refuse the whole
 * body on the first breach. Each writer and its reader must keep the same field order.
 */
#include "core/render_exchange.h"

#include <algorithm>

namespace qelv {

namespace {

// The largest body of each message: what its fields may hold at most, with room for the lengths.
constexpr std::size_t kFieldsRoom = 64 * 1024;
constexpr std::size_t kMaxPageBody = RenderBounds::kMaxPageBytes + RenderBounds::kMaxUrlBytes +
                                     RenderBounds::kMaxFontBytes + kFieldsRoom;
constexpr std::size_t kMaxPicturesBody = RenderBounds::kMaxBytesInAll + kFieldsRoom;
// Four bytes a pixel; a link takes 20 bytes besides its address (four numbers and a length), and a
// picture's address 4 for its length.
constexpr std::size_t kMaxDrawingBody =
    static_cast<std::size_t>(RenderBounds::kMaxDrawingPixels) * 4 +
    RenderBounds::kMaxLinks * (RenderBounds::kMaxUrlBytes + 20) + RenderBounds::kMaxTextBytes +
    RenderBounds::kMaxPictures * (RenderBounds::kMaxUrlBytes + 4) + kFieldsRoom;

std::size_t MaxBody(RenderMessage message) {
    switch (message) {
        case RenderMessage::Page:
            return kMaxPageBody;
        case RenderMessage::Pictures:
            return kMaxPicturesBody;
        case RenderMessage::Drawing:
            return kMaxDrawingBody;
    }
    // A kind not listed above is allowed no body.
    return 0;
}

// Lowest byte first whatever the machine's own order: 0x01020304 goes out as 04 03 02 01.
void AppendNumber(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// Collects one message. The constructor writes the kind and a zero in place of the length, which
// Done fills in once the body is complete. Done moves the buffer out, so it is called once, last.
class Writer {
public:
    explicit Writer(RenderMessage message) {
        Number(static_cast<std::uint32_t>(message));
        Number(0);
    }
    void Number(std::uint32_t value) { AppendNumber(m_out, value); }
    // A negative value travels as its two's complement, and Reader::Within turns it back.
    void Signed(int value) { Number(static_cast<std::uint32_t>(value)); }
    void Bytes(std::string_view bytes) {
        Number(static_cast<std::uint32_t>(bytes.size()));
        m_out.append(bytes);
    }
    std::string Done() {
        // The length counts what follows the header, not the header itself.
        const auto body = static_cast<std::uint32_t>(m_out.size() - kRenderHeaderBytes);
        for (int i = 0; i < 4; ++i) m_out[4 + i] = static_cast<char>((body >> (8 * i)) & 0xff);
        return std::move(m_out);
    }

private:
    std::string m_out;
};

// The caller makes sure that four bytes are there. Without the cast to unsigned char, a byte such
// as 0x80 could be sign-extended and overwrite the higher bytes already read.
std::uint32_t NumberAt(std::string_view bytes) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    return value;
}

// Reads fields in order; the first that breaks a bound fails the whole body.
class Reader {
public:
    explicit Reader(std::string_view body) : m_rest(body), m_size(body.size()) {}

    std::uint32_t Number() {
        if (m_rest.size() < 4) return Fail();
        const std::uint32_t value = NumberAt(m_rest);
        m_rest.remove_prefix(4);
        return value;
    }
    // The value comes back even when it is out of range, so it may be used only after Ok or Fine
    // has been asked. Numbers from 2^31 up turn negative and fail any lower bound of 0 or more.
    int Within(int low, int high) {
        const auto value = static_cast<std::int32_t>(Number());
        if (value < low || value > high) Fail();
        return value;
    }
    std::string Bytes(std::size_t maxBytes) {
        const std::uint32_t size = Number();
        // A failed Number returns 0, which would pass for an empty field if m_ok were not tested.
        // The size is checked before the copy, so a false length allocates nothing.
        if (!m_ok || size > maxBytes || size > m_rest.size()) {
            Fail();
            return {};
        }
        std::string bytes(m_rest.substr(0, size));
        m_rest.remove_prefix(size);
        return bytes;
    }
    // A field of exactly `size` bytes, left where it is: its offset in the body.
    std::size_t Skip(std::size_t size) {
        const std::uint32_t length = Number();
        if (!m_ok || length != size || size > m_rest.size()) {
            Fail();
            return 0;
        }
        // With a body of 100 bytes and 80 left, the field starts at offset 20.
        const std::size_t at = m_size - m_rest.size();
        m_rest.remove_prefix(size);
        return at;
    }
    std::string Address() {
        std::string address = Bytes(RenderBounds::kMaxUrlBytes);
        if (m_ok && !IsRenderableAddress(address)) Fail();
        return address;
    }
    std::size_t Count(std::size_t maxCount) {
        const std::uint32_t count = Number();
        if (count > maxCount) Fail();
        // A refused count comes back as 0, so loops and allocations built on it do nothing.
        return m_ok ? count : 0;
    }
    // Bytes left over after the last field fail the body too.
    bool Fine() const { return m_ok && m_rest.empty(); }
    bool Ok() const { return m_ok; }

private:
    // Emptying m_rest makes each later read fail as well, so a caller can read a run of fields and
    // ask once at the end. The 0 lets Number return the failure directly.
    std::uint32_t Fail() {
        m_ok = false;
        m_rest = {};
        return 0;
    }

    std::string_view m_rest;
    std::size_t m_size;
    bool m_ok = true;
};

// 1,048,576: the upper bound for a page's height and for a link's position and sides.
constexpr int kMaxLength = 1 << 20;

}  // namespace

bool IsRenderableAddress(std::string_view address) {
    if (address.empty() || address.size() > RenderBounds::kMaxUrlBytes) return false;
    // Printable ASCII without the space. Bytes from 0x80 up fail whether char is signed or not.
    if (!std::all_of(address.begin(), address.end(), [](char c) { return c > 0x20 && c < 0x7f; }))
        return false;
    std::string lower(address.substr(0, 8));
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    std::size_t rest = 0;
    if (lower.starts_with("http://")) {
        rest = 7;
    } else if (lower.starts_with("https://")) {
        rest = 8;
    } else {
        return false;
    }
    // With no "/", "?" or "#", the count is still far past the end, and substr stops at the end of
    // the address.
    const std::string_view authority =
        address.substr(rest, address.find_first_of("/?#", rest) - rest);
    // Without "@", rfind gives npos and adding 1 wraps to 0, which keeps the whole authority.
    // "u:p@h:80" leaves "h:80", while ":80" has no host and is refused.
    const std::string_view host = authority.substr(authority.rfind('@') + 1);
    return !host.empty() && host.front() != ':';
}

std::optional<RenderHeader> ReadRenderHeader(std::string_view header, RenderMessage expected) {
    if (header.size() != kRenderHeaderBytes) return std::nullopt;
    if (static_cast<RenderMessage>(NumberAt(header)) != expected) return std::nullopt;
    const std::size_t body = NumberAt(header.substr(4));
    // The length is held to the kind's maximum before the body is looked at.
    if (body > MaxBody(expected)) return std::nullopt;
    return RenderHeader{expected, body};
}

std::string WriteRenderMessage(const RenderPage& page) {
    Writer out(RenderMessage::Page);
    out.Signed(page.width);
    out.Signed(page.narrowWidth);
    out.Signed(page.height);
    out.Signed(page.scale);
    out.Bytes(page.font);
    out.Number(page.text);
    out.Number(page.background);
    out.Number(page.link);
    out.Bytes(page.address);
    out.Bytes(page.body);
    return out.Done();
}

// Gives the header and the picture count alone, so that the pictures can follow without being
// gathered in one string. For each size, in this order, the sender must then write
// WriteRenderPictureHead and exactly that many bytes, or the body length is wrong.
std::string WriteRenderPicturesStart(const std::vector<std::size_t>& sizes) {
    std::size_t body = 4;
    // Each picture adds its index and length, 8 bytes: sizes 10 and 20 give 4 + 18 + 28 = 50.
    for (const std::size_t size : sizes) body += 8 + size;
    std::string out;
    AppendNumber(out, static_cast<std::uint32_t>(RenderMessage::Pictures));
    AppendNumber(out, static_cast<std::uint32_t>(body));
    AppendNumber(out, static_cast<std::uint32_t>(sizes.size()));
    return out;
}

std::string WriteRenderPictureHead(std::uint32_t index, std::size_t size) {
    std::string out;
    AppendNumber(out, index);
    AppendNumber(out, static_cast<std::uint32_t>(size));
    return out;
}

std::string WriteRenderMessage(const RenderPictures& pictures) {
    std::vector<std::size_t> sizes;
    for (const RenderPictures::Picture& picture : pictures.pictures)
        sizes.push_back(picture.bytes.size());
    std::string out = WriteRenderPicturesStart(sizes);
    for (const RenderPictures::Picture& picture : pictures.pictures) {
        out += WriteRenderPictureHead(picture.index, picture.bytes.size());
        out += picture.bytes;
    }
    return out;
}

std::string WriteRenderMessage(const RenderDrawing& drawing) {
    Writer out(RenderMessage::Drawing);
    out.Signed(drawing.width);
    out.Signed(drawing.height);
    out.Signed(drawing.scale);
    // Must hold exactly width * height * 4 bytes, since ReadRenderDrawing refuses any other
    // length.
    out.Bytes(drawing.pixels);
    out.Number(static_cast<std::uint32_t>(drawing.links.size()));
    for (const RenderLink& link : drawing.links) {
        out.Signed(link.x);
        out.Signed(link.y);
        out.Signed(link.width);
        out.Signed(link.height);
        out.Bytes(link.address);
    }
    out.Bytes(drawing.text);
    out.Number(static_cast<std::uint32_t>(drawing.pictures.size()));
    for (const std::string& address : drawing.pictures) out.Bytes(address);
    return out.Done();
}

std::optional<RenderPage> ReadRenderPage(std::string_view body) {
    Reader in(body);
    RenderPage page;
    page.width = in.Within(1, RenderBounds::kMaxDrawingWidth);
    // The bound is the width just read, so the narrow width never exceeds it in an accepted page.
    page.narrowWidth = in.Within(1, page.width);
    page.height = in.Within(1, kMaxLength);
    page.scale = in.Within(RenderBounds::kMinScale, RenderBounds::kMaxScale);
    page.font = in.Bytes(RenderBounds::kMaxFontBytes);
    page.text = in.Number();
    page.background = in.Number();
    page.link = in.Number();
    page.address = in.Address();
    page.body = in.Bytes(RenderBounds::kMaxPageBytes);
    if (!in.Fine()) return std::nullopt;
    return page;
}

// `asked` is the number of pictures requested; each index must be below it and may come once.
// Fewer pictures than asked are accepted.
std::optional<RenderPictures> ReadRenderPictures(std::string_view body, std::size_t asked) {
    Reader in(body);
    RenderPictures pictures;
    const std::size_t count = in.Count(std::min(asked, RenderBounds::kMaxPictures));
    std::size_t bytes = 0;
    // Sized by `asked` because it is looked up by index, not by position in the message.
    std::vector<bool> seen(count > 0 ? asked : 0, false);
    for (std::size_t i = 0; i < count && in.Ok(); ++i) {
        RenderPictures::Picture picture;
        picture.index = in.Number();
        picture.bytes = in.Bytes(RenderBounds::kMaxPictureBytes);
        bytes += picture.bytes.size();
        // The index is compared with `asked` before seen is read with it; the other order would
        // read past the vector.
        if (!in.Ok() || picture.index >= asked || seen[picture.index] ||
            bytes > RenderBounds::kMaxBytesInAll)
            return std::nullopt;
        seen[picture.index] = true;
        pictures.pictures.push_back(std::move(picture));
    }
    if (!in.Fine()) return std::nullopt;
    return pictures;
}

// Takes the body by value because its buffer becomes the pixels at the end, which spares a second
// copy of the largest field.
std::optional<RenderDrawing> ReadRenderDrawing(std::string body) {
    Reader in(body);
    RenderDrawing drawing;
    drawing.width = in.Within(1, RenderBounds::kMaxDrawingWidth);
    // A drawing one pixel wide may use the whole pixel allowance as height; the product is checked
    // below.
    drawing.height = in.Within(1, static_cast<int>(RenderBounds::kMaxDrawingPixels));
    drawing.scale = in.Within(RenderBounds::kMinScale, RenderBounds::kMaxScale);
    // Checked before the byte count is worked out, so that count comes from a bounded, positive
    // size.
    if (!in.Ok() ||
        static_cast<std::int64_t>(drawing.width) * drawing.height > RenderBounds::kMaxDrawingPixels)
        return std::nullopt;
    const auto pixelBytes = static_cast<std::size_t>(drawing.width) * drawing.height * 4;
    const std::size_t pixelsAt = in.Skip(pixelBytes);
    if (!in.Ok() || pixelsAt + pixelBytes > body.size()) return std::nullopt;
    // Links are in the drawing's own pixels, which the scale makes fewer than device pixels.
    const std::int64_t right = static_cast<std::int64_t>(drawing.width) * 100 / drawing.scale;
    const std::int64_t bottom = static_cast<std::int64_t>(drawing.height) * 100 / drawing.scale;
    const std::size_t links = in.Count(RenderBounds::kMaxLinks);
    for (std::size_t i = 0; i < links && in.Ok(); ++i) {
        RenderLink link;
        link.x = in.Within(0, kMaxLength);
        link.y = in.Within(0, kMaxLength);
        link.width = in.Within(1, kMaxLength);
        link.height = in.Within(1, kMaxLength);
        link.address = in.Address();
        // One pixel of tolerance, as the division above rounds down: with right at 1000, a link
        // may end at 1001 but not at 1002.
        if (!in.Ok() || link.x + static_cast<std::int64_t>(link.width) > right + 1 ||
            link.y + static_cast<std::int64_t>(link.height) > bottom + 1)
            return std::nullopt;
        drawing.links.push_back(std::move(link));
    }
    drawing.text = in.Bytes(RenderBounds::kMaxTextBytes);
    const std::size_t pictures = in.Count(RenderBounds::kMaxPictures);
    for (std::size_t i = 0; i < pictures && in.Ok(); ++i) {
        std::string address = in.Address();
        // An address listed twice refuses the drawing, so each position in the list stands for a
        // different picture.
        if (std::find(drawing.pictures.begin(), drawing.pictures.end(), address) !=
            drawing.pictures.end())
            return std::nullopt;
        drawing.pictures.push_back(std::move(address));
    }
    if (!in.Fine()) return std::nullopt;
    // The Reader looks into this same buffer, so the cut comes after its last read. Dropping the
    // tail first leaves only the pixels to be moved to the front.
    body.resize(pixelsAt + pixelBytes);
    body.erase(0, pixelsAt);
    drawing.pixels = std::move(body);
    return drawing;
}

}  // namespace qelv
