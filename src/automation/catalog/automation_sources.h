#pragma once

// What the automation catalogue reads of and asks from the tool stores. A
// store fills its part when it is created; a part left unset means the tool
// is not there, and the catalogue entries that need it are left out, like
// those of held-back tools.

#include "automation/links/charge_origin.h"
#include "tools/audio_switcher/audio_switcher.h"
#include "tools/battery_care/battery_care.h"
#include "tools/command_bar/command_bar.h"
#include "tools/disk_cleanup/disk_cleanup.h"
#include "tools/keep_awake/keep_awake.h"
#include "tools/notch_hub/notch_hub.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace vantrel {

class WindowServer;
struct RunningApplication;

// AutomationCommand and CommandSource are the Command Bar's own types (tools/command_bar/command_bar.h).

// CleanupBasketSource is Disk Cleanup's own type (tools/disk_cleanup/disk_cleanup.h).

struct AIUsageSource {
    // The agent's latest reading; none without one.
    std::function<std::optional<AIServiceReading>(AIUsageAgent agent)> reading;
    // Refreshes in the background when the figures are missing or older than this.
    std::function<void(double olderThanSeconds)> refresh;
    // None while there is no Claude Code usage ledger.
    std::function<std::optional<ClaudeUsageLedger::Summary>(int days, const QDateTime& now)> claudeSummary;
    bool isSet() const { return bool(reading); }
};

struct AISessionSource {
    std::function<std::vector<AISession>()> sessions;
    bool isSet() const { return bool(sessions); }
};

struct AudioSource {
    std::function<bool()> isOn;
    std::function<AudioSnapshot()> snapshot;
    // The store's name for a device: its name, plus " · " and a label when
    // another device of the snapshot has the same name.
    std::function<QString(const AudioDeviceInfo&)> displayName;
    bool isSet() const { return isOn && snapshot && displayName; }
};

// BatterySource is Battery Care's own type (tools/battery_care/battery_care.h).

// The apps of the Mac and the polite quit request.
struct WorkspaceSource {
    WindowServer* windowServer = nullptr;
    // Asks the app to quit the ordinary way (it may ask to save); never forced.
    // True when the request was delivered.
    std::function<bool(const RunningApplication& app)> requestQuit;
    bool isSet() const { return windowServer && requestQuit; }
};

struct AutomationSources {
    CommandSource commands;
    CleanupBasketSource basket;
    AIUsageSource aiUsage;
    AISessionSource aiSessions;
    AudioSource audio;
    BatterySource battery;
    WorkspaceSource workspace;
    // Opens the notch hub expanded at a section.
    std::function<void(const QString& panel)> openNotchPanel;
};

} // namespace vantrel
