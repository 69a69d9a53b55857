#pragma once

#include "kit/catalog/tool_id.h"
#include "kit/services/shortcuts/key_combo.h"

#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vantrel {

class ShortcutRegistry;
class ShortcutStores;

// One tool's global shortcut seen uniformly. Entries are built afresh on
// every call of `catalogue` and keep no state: each operation reads the live
// store through the providers (held weakly), and falls back to no shortcut,
// no problem and no effect while the store is not built or has gone.
struct GlobalShortcut {
    // Unique in the whole catalogue: tool prefix and name, with an index or id for list items.
    QString id;
    ToolID tool = ToolID::diskCleanup;
    QString title;
    std::optional<QString> group;
    // The owner's name in clash messages and the shortcut owner registries.
    QString clashName;
    std::function<std::optional<KeyCombo>()> get;
    // Empty for entries edited elsewhere (the app shortcuts).
    std::function<void(const std::optional<KeyCombo>&)> set;
    std::optional<KeyCombo> defaultCombo;
    // Releases the live hot key(s) while a new combination is recorded.
    std::function<void()> suspend;
    // Registers the tool's hot keys again from its settings.
    std::function<void()> resume;
    std::function<std::optional<QString>()> problem;
    // The tool's own check of a candidate; empty where the standard check applies.
    std::function<std::optional<QString>(const KeyCombo&)> validate;
    std::optional<QString> note;

    // The entries of one tool in their fixed order; empty for tools without global shortcuts.
    static std::vector<GlobalShortcut> catalogue(ToolID tool, const std::shared_ptr<ShortcutStores>& stores);
    // Nothing when the candidate may become the entry's shortcut, else the refusal.
    static std::optional<QString> clashProblem(const KeyCombo& candidate, const GlobalShortcut& entry,
                                               const std::shared_ptr<ShortcutStores>& stores);
    // Puts every editable entry of the tool back to its default; entries already there are not written.
    static void restoreDefaults(ToolID tool, const std::shared_ptr<ShortcutStores>& stores);
};

// Adds the app-level owners (seven single, two with several shortcuts) to the
// registry. Each owner reads its store through `stores` every time and
// answers nothing (or an empty list) once the stores are gone.
void registerShortcutOwners(ShortcutRegistry& registry, const std::weak_ptr<ShortcutStores>& stores);

// The clash names of every entry of the held-back tools.
QSet<QString> heldBackOwnerNames(const std::shared_ptr<ShortcutStores>& stores);

// Makes the registry skip the held-back tools' owners when it looks for clashes.
void ignoreHeldBackOwners(ShortcutRegistry& registry, const std::shared_ptr<ShortcutStores>& stores);

} // namespace vantrel
