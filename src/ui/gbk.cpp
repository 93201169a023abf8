#include "ui/gbk.h"

#include <stdexcept>
#include <utility>

namespace qelv {

namespace {

// Written once by the start-up, only read afterwards.
std::shared_ptr<const TextCodec> usedCodec;

const TextCodec& RequireCodec() {
    if (!usedCodec) throw std::logic_error("no text codec: UseTextCodec was not called");
    return *usedCodec;
}

}  // namespace

void UseTextCodec(std::shared_ptr<const TextCodec> codec) { usedCodec = std::move(codec); }

std::optional<std::string> ToGbk(const QString& text) {
    return RequireCodec().GbkFromUtf16(std::u16string_view(
        reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())));
}

QString FromGbk(std::string_view bytes) {
    const std::u16string text = RequireCodec().Utf16FromGbk(bytes);
    // Not fromUtf16, which would take a leading U+FEFF for a byte order mark.
    return QString(reinterpret_cast<const QChar*>(text.data()),
                   static_cast<qsizetype>(text.size()));
}

bool GbkAvailable() {
    // "汉" is one GBK character both ways.
    return usedCodec &&
           usedCodec->GbkFromUtf16(u"\u6C49") == std::optional<std::string>("\xBA\xBA") &&
           usedCodec->Utf16FromGbk("\xBA\xBA") == u"\u6C49";
}

}  // namespace qelv
