#pragma once

// What the tool directory asks of a tool's store. A store that exists
// registers one ToolHooks with the directory; a tool without a registered
// store is unavailable and every answer about it is its fallback. Each hook
// reads the store's current state; unset hooks read as their fallback
// (false, none, empty).

#include "kit/services/shortcuts/key_combo.h"
#include "platform/permissions/system_permissions.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace vantrel {

// The state of the Hyper Key remapping.
struct RemapCondition {
    enum class State : std::uint8_t { off, pausedForCleaning, on };
    enum class Problem : std::uint8_t { cantRemap, remapsRefused, hyperNeedsAccess };

    State state = State::off;
    std::vector<Problem> problems; // meaningful while on
};

// One quick action's link to its store.
struct QuickActionHooks {
    std::function<std::optional<KeyCombo>()> shortcut;
    // True when the user removed the shortcut on purpose (none is shown then).
    std::function<bool()> shortcutCleared;
    // The thing the action toggles is running or shown (recording, picker,
    // shelf panel, measuring session).
    std::function<bool()> isActive;
    std::function<void()> start;
    std::function<void()> stop;
};

struct ToolHooks {
    // On/off switch: unset for a tool that has none.
    std::function<bool()> isOn;
    // The store's own way to switch (a settings assignment, turnOn, a manual hold…).
    std::function<void(bool on)> setOn;
    // Tools that pause until a time.
    std::function<std::optional<QDateTime>()> pausedUntil;

    // Hyper Key.
    std::function<RemapCondition()> remapCondition;
    // Cursor Spotlight: showing keys is on / wanted but Input Monitoring is missing.
    std::function<bool()> showsKeystrokes;
    std::function<bool()> keysNeedPermission;
    // Screen Share Shield: the sharing phase is anything but off.
    std::function<bool()> isSharing;
    // Battery Care.
    std::function<BatteryHelperInstallState()> helperState;
    std::function<bool()> hasLegacyHelper;
    std::function<std::optional<int>()> batteryPercent; // the latest reading, 0…100
    std::function<QString()> batteryStatusLine;

    // What the tool is doing.
    std::function<bool()> isRecording;                          // capture: recording or paused
    std::function<std::optional<QString>()> runningTimerTitle;  // notch hub
    std::function<bool()> hasAccessibility;                     // window snapping
    std::function<bool()> focusDimOn;                           // window snapping
    std::function<bool()> isCleaning;                           // keyboard clean mode
    std::function<std::optional<QString>()> micStatusText;      // audio
    std::function<bool()> allAppsMuted;                         // audio
    std::function<bool()> nightMode;                            // audio
    std::function<std::optional<QString>()> holdSummary;        // keep awake
    std::function<std::optional<QString>()> holdProblem;        // keep awake: the system refused to hold

    // Quick actions this tool's stores serve, by action id ("capture",
    // "record", "text", "colour", "ruler", "clipboard", "shelf", "clean").
    std::map<QString, QuickActionHooks> quickActions;
};

// The common switch: a store whose settings record carries `isOn`, read
// with settings() and assigned with setSettings() (which saves and applies).
template <class Store>
void switchBySettings(ToolHooks& hooks, Store* store) {
    hooks.isOn = [store] { return bool(store->settings().isOn); };
    hooks.setOn = [store](bool on) {
        auto settings = store->settings();
        settings.isOn = on;
        store->setSettings(settings);
    };
}

// One of a tool's entries in the global-shortcut catalogue, as the
// directory reads it.
struct ToolShortcutEntry {
    QString title;
    bool hasNote = false; // entries with a note name no shortcut of their own
    std::function<std::optional<KeyCombo>()> get;
    std::function<std::optional<QString>()> problem;
};

// What the directory reads of the machine.
struct MachineFacts {
    // At least one trackpad is connected.
    std::function<bool()> hasTrackpad;
    // Reading the Mac's battery gives a reading. Asked once.
    std::function<bool()> readsBattery;
};

} // namespace vantrel
