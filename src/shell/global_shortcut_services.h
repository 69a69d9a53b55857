#pragma once

// The Keyboard Shortcuts page's entries from the app's global-shortcut catalogue.

#include "shell/shell_environment.h"

#include <memory>

namespace vantrel {

class ShortcutStores;

// A recorded combination is checked by the catalogue's clash rules.
ShortcutServices shortcutServices(std::shared_ptr<ShortcutStores> stores, const KeyboardLayouts* layouts,
                                  QObject* source);

} // namespace vantrel
