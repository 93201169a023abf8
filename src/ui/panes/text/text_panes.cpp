/*
 * Builds rich-text announcement panes behind the AnnouncementPanes interface.
 * CreateAnnouncementPanes keeps the services in a factory, and Create draws on them for each pane.
 */
#include "ui/announcement_pane.h"
#include "ui/panes/text_pane.h"

namespace qelv {

namespace {

class TextPanes final : public AnnouncementPanes {
public:
    explicit TextPanes(PaneServices services) : m_services(std::move(services)) {}

    // Services are copied, not moved, so that Create can run again. The window is the pane's
    // parent, yet the caller owns the pane and must let go of it before the window deletes its
    // children.
    std::unique_ptr<AnnouncementPane> Create(
        QWidget& window, std::function<void(const QUrl& link)> openLink) override {
        return std::make_unique<TextPane>(&window,
                                          TextPane::Ports{.http = m_services.http,
                                                          .threads = m_services.threads,
                                                          .openLink = std::move(openLink)});
    }

private:
    PaneServices m_services;
};

}  // namespace

std::shared_ptr<AnnouncementPanes> CreateAnnouncementPanes(PaneServices services) {
    return std::make_shared<TextPanes>(std::move(services));
}

// The rich text draws on the window's own raster surface and needs nothing up front.
void PrepareAnnouncementPanes() {}

}  // namespace qelv
