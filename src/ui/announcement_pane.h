#pragma once

#include <QString>

class QWidget;

namespace qelv {

// The window's announcement pane (WebBrowser1): a web view where Qt WebEngine is built, a rich-text
// view elsewhere. Either is made after the window's first frame, shows the page it is pointed at
// and never takes the focus by Tab.
class AnnouncementPane {
public:
    virtual ~AnnouncementPane() = default;
    virtual QWidget* Widget() = 0;
    // The address is the text the window built; a page that cannot be had leaves the pane empty.
    virtual void Load(const QString& url) = 0;
};

}  // namespace qelv
