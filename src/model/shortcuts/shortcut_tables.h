#pragma once

// The fixed data of the shortcut catalogue: every tool's entries with their
// titles, owner names, defaults and the store slot they reach.

#include "kit/catalog/tool_id.h"
#include "model/shortcuts/shortcut_stores.h"
#include "kit/services/shortcuts/key_combo.h"

#include <QString>
#include <optional>
#include <vector>

namespace vantrel::shortcut_tables {

// Which hot keys an entry releases while a new combination is recorded.
enum class SuspendScope {
    slot,       // the entry's own hot key
    storeSlots, // the hot keys of every slot of its store (one registration step covers them)
    wholeStore, // every hot key of the store, through its own suspension
};

struct FixedEntry {
    ToolID tool;
    FixedStoreKind store;
    int slot;
    QString id;
    QString title;
    QString clashName;
    std::optional<KeyCombo> defaultCombo;
    std::optional<QString> note;
    // `get` gives nothing while the cleared flag is set; `set` writes the flag.
    bool keepsClearedFlag = false;
    // False where the store's problem belongs to a sibling entry.
    bool reportsProblem = true;
    SuspendScope suspend = SuspendScope::slot;
};

// Every fixed entry, tools in catalogue order, each tool's entries in order.
const std::vector<FixedEntry>& fixedEntries();

struct SnapEntry {
    QString action; // case name
    QString title;
    QString group;
    std::optional<KeyCombo> defaultCombo;
};

// The snap actions in their order.
const std::vector<SnapEntry>& snapEntries();

// The heading of a strip action by its case name; nothing for a name the table does not know.
std::optional<QString> stripActionGroup(const QString& action);

struct KeyedEntry {
    QString id;
    QString title;
    QString key;
    std::optional<KeyCombo> defaultCombo;
};

const std::vector<KeyedEntry>& displayControlEntries();
const std::vector<KeyedEntry>& audioControlEntries();

} // namespace vantrel::shortcut_tables
