#include "ui/gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace qelv {

std::optional<std::string> ToGbk(const QString& text) {
    // The enum has no GBK; Debian's Qt finds it through ICU by name.
    QStringEncoder encoder("GBK", QStringConverter::Flag::Stateless);
    if (!encoder.isValid()) return std::nullopt;
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError()) return std::nullopt;
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QString FromGbk(std::string_view bytes) {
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

bool GbkAvailable() { return QStringEncoder("GBK").isValid() && QStringDecoder("GBK").isValid(); }

}  // namespace qelv
