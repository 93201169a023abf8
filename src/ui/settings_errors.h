#pragma once

#include <QString>

#include "core/ports/settings_store.h"
#include "core/settings.h"

namespace qelv {

// The wording of the settings' problems: the core and the store give codes and native paths.

// The error box's line for a problem met while loading or saving, from its code and cause.
QString SettingsErrorText(const SettingsError& error);

// "Unable to write to <path>", the path as the file system names it, with its separators.
QString SettingsWriteErrorText(const SettingsWriteError& error);

// The user name holds a character GBK cannot hold, so the stored one is kept.
QString UserNotSavedText();

// The password holds a character GBK cannot hold, so it is not remembered.
QString PasswordNotSavedText();

}  // namespace qelv
