#pragma once

// One runnable command that a tool contributes, as the command catalogue
// ranks it and the Command Bar, the notch hub's field and the automation
// catalogue show it. Commands are rebuilt for every search.

#include "kit/services/shortcuts/key_combo.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

namespace vantrel {

// The notch hub's panels, in the hub's order.
enum class HubSection : std::uint8_t {
    music,
    files,
    calendar,
    timers,
    ai,
    screenTime,
    clipboard,
    snippets,
    colours,
    stats,
    sound,
    displays,
    battery,
    devices,
    reminders,
    mirror,
};

// The case name ("screenTime").
QString rawValue(HubSection section);
std::optional<HubSection> hubSectionFromRawValue(const QString& raw);
// The panel's system symbol.
QString symbol(HubSection section);

struct VantrelCommand {
    QString id;
    QString title;
    std::optional<QString> subtitle;
    QString symbol;
    QStringList keywords;
    std::optional<KeyCombo> shortcut;
    // Never listed for an empty query; considered from two typed characters on.
    bool onlyWhenSearched = false;
    // Opens the notch hub on this panel instead of running.
    std::optional<HubSection> notchPanel;
    // A file or app bundle path whose icon the row shows.
    std::optional<QString> appURL;
    std::function<void()> run;
};

} // namespace vantrel
