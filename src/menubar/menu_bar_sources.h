#pragma once

// What the menu-bar label, panel and menu read from the tool stores and what
// they ask of them. The app fills an entry when the store behind it exists;
// an unset entry reads as nothing (no take, no reading, no items) and an
// unset action does nothing, so with no store the surfaces show their empty
// states.

#include "kit/services/shortcuts/key_combo.h"
#include "model/seam/menu_entry.h"
#include "kit/catalog/tool_id.h"
#include "platform/permissions/system_permissions.h"
#include "tools/battery_care/battery_care.h"
#include "tools/capture/capture.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace vantrel {

// A capture's name in the menu: its title, or for a screenshot without one
// its file name without extension.
QString captureItemName(const CaptureItem& item);
// The kind label, " · " and the name.
QString captureItemLabel(const CaptureItem& item);

struct MenuBarSources {
    // Screenshots.
    std::function<bool()> isCapturing;
    std::function<void(CaptureMode)> capture;
    std::function<std::optional<KeyCombo>()> screenshotShortcut;

    // Screen recorder: the take while the recorder has a session.
    std::function<std::optional<RecordingSession>()> take;
    std::function<void()> togglePause;
    std::function<void()> stopTake; // the session's stop
    // Opens the recorder set-up with its own default preset, in record mode.
    std::function<void()> startRecordingSetup;

    // Capture hub.
    std::function<std::vector<CaptureItem>(int limit)> recentItems;
    std::function<void(const CaptureItem&)> openCapture;
    std::function<void()> openCapturePage;
    std::function<void(std::optional<CaptureBarMode>)> toggleRecording;
    std::function<void()> openWebpageCapture;
    std::function<std::optional<KeyCombo>()> barShortcut;
    std::function<bool()> barShortcutCleared;

    // Keep Awake.
    std::function<bool()> keepAwakeOn;

    // Battery Care.
    std::function<std::optional<BatteryState>()> batteryState;
    std::function<QString()> batteryStatusLine;
    std::function<BatteryHelperInstallState()> helperState;
    // The helper's last status says charging is stopped; none while no status is known.
    std::function<std::optional<bool>()> helperChargingStopped;
    std::function<MenuBarShows()> menuBarShows;
    std::function<bool()> chargeLimitOn;
    std::function<bool()> topUpOn;
    std::function<void()> topUp;
    // Writes the settings back with the top-up off and everything else kept.
    std::function<void()> cancelTopUp;

    // Disk Cleanup and File Converter.
    std::function<bool()> isScanning;
    std::function<void()> forceScan;
    std::function<void()> chooseFilesToConvert;

    // Each tool's own items of the menu, by tool; the screen recorder's are
    // `recorderItems`. A tool without an entry contributes nothing.
    std::map<ToolID, std::function<std::vector<MenuEntry>()>> toolItems;
    std::function<std::vector<MenuEntry>()> recorderItems;

    // Stores whose changed() signal means the label, panel and menu read again.
    std::vector<QPointer<QObject>> observed;
};

} // namespace vantrel
