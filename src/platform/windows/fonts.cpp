#include "platform/fonts.h"

#include <windows.h>
// windows.h first
#include <dwrite.h>

namespace qelv {

// The first text measured opens DirectWrite's shared factory and its list of the system's fonts,
// which Wine (and a cold Windows) builds by reading every font file. Done here, the window's
// thread finds the list made. The factory and the list are kept for the process, as Qt keeps its
// own reference to the same shared factory.
void LoadFontConfiguration() {
    static IDWriteFactory* factory = nullptr;
    static IDWriteFontCollection* fonts = nullptr;
    if (factory) return;
    if (FAILED(DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                                   reinterpret_cast<IUnknown**>(&factory))))
        return;
    factory->GetSystemFontCollection(&fonts, FALSE);
}

}  // namespace qelv
