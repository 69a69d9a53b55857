#pragma once

#include "kit/catalog/tool_id.h"
#include "kit/services/shortcuts/key_combo.h"

#include <QString>
#include <functional>
#include <optional>

namespace vantrel {

// One action that can be run from anywhere (the command catalogue and other
// launchers list them).
struct QuickAction {
    QString id;
    QString title;
    QString symbol; // system symbol name
    ToolID tool;
    // The tool's current global shortcut for the same thing.
    std::optional<KeyCombo> shortcut;
    // Holds the directory weakly; does nothing once it is gone.
    std::function<void()> run;
};

} // namespace vantrel
