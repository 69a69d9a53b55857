#pragma once

// The Keep Awake items of the menu: on and off, the hold's summary, ending a
// sleep countdown or one kind of hold, durations, and watching AI sessions.

#include "model/seam/menu_entry.h"
#include "tools/keep_awake/keep_awake.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace vantrel {

struct KeepAwakeMenuInput {
    enum class Hold : std::uint8_t { manual, ai, apps };
    bool isOn = false;
    std::optional<QString> holdSummary;
    bool pendingSleep = false;
    std::vector<Hold> activeHolds;
    std::vector<AISession> aiSessions;
    int aiWatches = 0;
    std::optional<KeyCombo> shortcut;
    std::optional<int> defaultMinutes; // none: no end

    std::function<void()> turnOff;
    std::function<void(std::optional<int> minutes)> startManual;
    // Cancels the countdown as the user's doing, when it is still pending.
    std::function<void()> cancelPendingSleep;
    // Ends the manual hold and keeps the others.
    std::function<void()> stopManualSession;
    // Stops watching every AI session.
    std::function<void()> stopAIWatching;
    std::function<void()> dismissApps;
    // An AI watch with the session's id exists.
    std::function<bool(const QString& id)> isWatching;
    std::function<void(const AISession&)> watch;
    std::function<void(const QString& id)> stopWatching;
};

std::vector<MenuEntry> keepAwakeItems(const KeepAwakeMenuInput& input);

} // namespace vantrel
