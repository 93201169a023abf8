// What the window reads from the announcement's renderer, and what the renderer reads from the
// window: the renderer handles whatever the service sent, so either side may be hostile.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/render_exchange.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (const auto drawing = qelv::ReadRenderDrawing(std::string(bytes))) {
        // What passed holds its bounds, and reads back the same once written again.
        if (drawing->pixels.size() !=
            static_cast<std::size_t>(drawing->width) * drawing->height * 4)
            __builtin_trap();
        for (const qelv::RenderLink& link : drawing->links)
            if (!qelv::IsRenderableAddress(link.address)) __builtin_trap();
        const std::string again = qelv::WriteRenderMessage(*drawing);
        if (again.substr(qelv::kRenderHeaderBytes) != bytes) __builtin_trap();
    }
    (void)qelv::ReadRenderPage(bytes);
    (void)qelv::ReadRenderPictures(bytes, qelv::RenderBounds::kMaxPictures);
    (void)qelv::ReadRenderHeader(bytes.substr(0, qelv::kRenderHeaderBytes),
                                 qelv::RenderMessage::Drawing);
    return 0;
}
