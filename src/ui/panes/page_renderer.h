#pragma once

#include <QTextDocument>
#include <QUrl>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/render_exchange.h"
#include "ui/panes/pane_pictures.h"

namespace qelv {

// The announcement's renderer, which runs in a process of its own (RunPageRenderer): it reads the
// page in the character set it names (GBK where it names none), cuts it down to the elements of
// rich text within bounds, decodes its pictures within their budget, lays it out and draws it.
// What it gets is whatever the service, or anyone on a plain-http path, sent; what it answers is
// checked by the window.
class PageRenderer {
public:
    PageRenderer();

    // The page without its pictures, with the addresses of those it names.
    RenderDrawing Draw(const RenderPage& page);
    // The same page again with the pictures that came for it.
    RenderDrawing AddPictures(const RenderPictures& pictures);

private:
    RenderDrawing Drawn();

    std::unique_ptr<QTextDocument> m_document;
    PictureObjects* m_pictureObjects;
    RenderPage m_page;
    QUrl m_address;
    std::vector<QUrl> m_pictures;
};

// The renderer's side of its exchange with the window: a page, its drawing; then, if the window
// sends them, the pictures and the drawing with them. The exit code: 0 when the window ended the
// exchange, 1 when what came was not a page or its pictures.
int RunPageRenderer(const std::function<bool(std::size_t count, std::string& into)>& read,
                    const std::function<bool(std::string_view bytes)>& write);

// The page's bytes as text, in the character set the page names, else GBK.
QString PageText(const std::string& body);

}  // namespace qelv
