#pragma once

#include <QtPlugin>
#include <memory>

#include "qelv_version.h"
#include "ui/announcement_pane.h"

class QWidget;

namespace qelv {

// What the web plugin hands the program: the only link between the two, so that the program
// itself never links the web engine.
class WebPlugin {
public:
    virtual ~WebPlugin() = default;
    // The web view; its widget is a child of `window`.
    virtual std::unique_ptr<AnnouncementPane> Create(QWidget& window) = 0;
};

}  // namespace qelv

// The plugin's name for the interface holds the program's version: a plugin left from another
// version, whose interface may differ, is refused instead of called. The number after it counts
// changes of the interface within one version.
#define QELV_WEB_PLUGIN_IID_PREFIX "org.qelv.WebPlugin/"
#define QELV_WEB_PLUGIN_IID QELV_WEB_PLUGIN_IID_PREFIX QELV_VERSION "/1"
Q_DECLARE_INTERFACE(qelv::WebPlugin, QELV_WEB_PLUGIN_IID)
