#pragma once

#include <QtPlugin>
#include <memory>

#include "qelv_version.h"
#include "ui/announcement_pane.h"

class QWidget;

namespace qelv {

// What the web-view module hands the program: the only link between the two, so that the program
// itself never links the web engine.
class PaneModule {
public:
    virtual ~PaneModule() = default;
    // The pane's widget is a child of `window`.
    virtual std::unique_ptr<AnnouncementPane> Create(QWidget& window) = 0;
};

}  // namespace qelv

// The module's name for the interface holds the program's version: a module left from another
// version, whose interface may differ, is refused instead of called. The number after it counts
// changes of the interface within one version.
#define QELV_PANE_MODULE_IID_PREFIX "org.qelv.PaneModule/"
#define QELV_PANE_MODULE_IID QELV_PANE_MODULE_IID_PREFIX QELV_VERSION "/1"
Q_DECLARE_INTERFACE(qelv::PaneModule, QELV_PANE_MODULE_IID)
