#pragma once

#include <QtPlugin>
#include <memory>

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

#define QELV_PANE_MODULE_IID "org.qelv.PaneModule/1"
Q_DECLARE_INTERFACE(qelv::PaneModule, QELV_PANE_MODULE_IID)
