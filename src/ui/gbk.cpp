#include "ui/gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include "core/ports/text_codec.h"

namespace qelv {

namespace {

// Debian's Qt finds GBK through ICU by name; a Qt built without ICU (Qt for Windows made here)
// has none, and the system's converter stands in.
bool QtHasGbk() {
    static const bool has = QStringEncoder("GBK").isValid() && QStringDecoder("GBK").isValid();
    return has;
}

}  // namespace

std::optional<std::string> ToGbk(const QString& text) {
    if (!QtHasGbk())
        return GbkFromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                                static_cast<std::size_t>(text.size())));
    QStringEncoder encoder("GBK", QStringConverter::Flag::Stateless);
    if (!encoder.isValid()) return std::nullopt;
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError()) return std::nullopt;
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QString FromGbk(std::string_view bytes) {
    if (!QtHasGbk()) {
        const std::u16string text = Utf16FromGbk(bytes);
        return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
    }
    QStringDecoder decoder("GBK", QStringConverter::Flag::Stateless);
    QString text =
        decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (!decoder.hasError()) return text;
    // The decoder drops a lead byte left unfinished at the end without a replacement character.
    // A blank is never a trail byte, so behind the text it makes the decoder show that byte too.
    std::string ended(bytes);
    ended.push_back(' ');
    QStringDecoder again("GBK", QStringConverter::Flag::Stateless);
    text = again.decode(QByteArrayView(ended.data(), static_cast<qsizetype>(ended.size())));
    text.chop(1);
    return text;
}

bool GbkAvailable() {
    // "汉" is one GBK character both ways.
    return QtHasGbk() || GbkFromUtf16(u"\u6C49") == std::optional<std::string>("\xBA\xBA");
}

}  // namespace qelv
