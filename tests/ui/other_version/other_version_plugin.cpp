// The web plugin as another version of the program would have built it: the same source of the
// interface, that version's number in its name. Its Create must never be reached; here it gives
// nothing, where a changed interface would take the program down.
#include <QObject>
#include <QWidget>
#include <memory>

#include "ui/panes/web_plugin.h"

namespace {

class OtherVersionPlugin final : public QObject, public qelv::WebPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QELV_WEB_PLUGIN_IID)
    Q_INTERFACES(qelv::WebPlugin)

public:
    std::unique_ptr<qelv::AnnouncementPane> Create(QWidget&) override { return nullptr; }
};

}  // namespace

#include "other_version_plugin.moc"
