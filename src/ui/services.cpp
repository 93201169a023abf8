#include "ui/services.h"

#include "ui/message_box_dialogs.h"

namespace qelv {

Services DefaultServices() {
    Services services;
    services.dialogs = std::make_shared<MessageBoxDialogs>();
    return services;
}

}  // namespace qelv
