#pragma once

// The Command Bar's public types: the automation's view of the command
// catalogue, and the narrow ports through which the catalogue reads the other
// tools. A tool fills its own port with `seam.provide(tool, port)`; a port
// left unset, or a tool the directory does not offer, adds no commands.

#include "kit/services/shortcuts/key_combo.h"
#include "tools/command_bar/catalogue/vantrel_command.h"
#include "tools/keep_awake/keep_awake.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QByteArray>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace vantrel {

class ToolSeam;

// One command of the command catalogue, as agents may run it.
struct AutomationCommand {
    QString id;
    QString title;
    std::optional<QString> subtitle;
    QStringList keywords;
    std::optional<QString> notchPanel; // a notch hub section to open instead of `run`
    std::function<void()> run;
};

struct CommandSource {
    // The command catalogue's commands, in its order.
    std::function<std::vector<AutomationCommand>()> commands;
    // The command catalogue's match score; none when the title does not match.
    std::function<std::optional<double>(const QString& title, const QStringList& keywords, const QString& query)>
        matchScore;
    bool isSet() const { return bool(commands); }
};

// ---- ports, one per tool, with only what the catalogue reads and calls ----

struct NotchHubCommandPort {
    struct Running {
        QString title;
        bool isPaused = false;
    };
    struct ReminderDraft {
        QString title;
        QString dueLabel;
    };
    std::function<bool()> isOn;
    std::function<std::vector<HubSection>()> availableSections;
    std::function<std::set<HubSection>()> enabledSections;
    std::function<void(HubSection)> open;
    // Timers.
    std::function<std::optional<Running>()> running;
    std::function<bool()> stopwatchIsRunning;
    std::function<bool()> hydration;
    std::function<int()> focusMinutes;
    std::function<void(double minutes)> startPomodoro;
    std::function<void(double minutes)> startCountdown;
    std::function<void()> toggleStopwatch;
    std::function<void(bool on)> setHydration;
    std::function<void()> togglePause;
    std::function<void()> stopTimer;
    std::function<void(const QString& task)> startFocus;
    // Reminders.
    std::function<bool()> remindersFullAccess;
    std::function<std::optional<ReminderDraft>(const QString& text)> parseReminder;
    std::function<void(const QString& text)> addReminder;
    // Counts kept by the hub from an earlier release.
    std::function<std::map<QString, qint64>()> commandUsage;
};

struct CaptureCommandPort {
    std::function<void()> captureWindow;
    std::function<void()> captureScreen;
    std::function<void()> scrolling;
    std::function<void()> webpage;
    std::function<void()> bar;
    std::function<void()> library;
};

struct AudioCommandPort {
    enum class Route : std::uint8_t { output, input };
    struct Device {
        QString uid;
        QString name;
    };
    struct Preset {
        QUuid id;
        QString name;
    };
    std::function<bool()> isOn;
    std::function<bool()> micsAreMuted;
    std::function<std::optional<KeyCombo>()> muteAllShortcut;
    std::function<void()> toggleMicrophones;
    std::function<std::vector<VantrelCommand>()> ownCommands;
    std::function<std::vector<VantrelCommand>(const QString& query)> typedCommands;
    std::function<std::vector<Device>(Route)> devices;
    std::function<std::optional<QString>(Route)> defaultUID;
    std::function<std::optional<QString>(const QString& uid)> duplicateLabel;
    std::function<void(const QString& uid, Route)> select;
    std::function<std::vector<Preset>()> presets;
    std::function<void(const QUuid& preset)> applySetup;
};

struct SnippetCommandPort {
    struct Snippet {
        QUuid id;
        QString title;
        QString abbreviation;
        QString body;
        QString group;
        bool isEnabled = true;
    };
    struct Rendered {
        QString plain;
        std::optional<QByteArray> rtf;
        std::optional<QString> html;
    };
    std::function<std::vector<Snippet>()> snippets;
    // The body has fill-in fields or template errors.
    std::function<bool(const Snippet&)> needsPicker;
    std::function<bool(const Snippet&)> usesClipboard;
    std::function<Rendered(const Snippet&, const std::optional<QString>& clipboard)> render;
    std::function<void()> openPicker;
    std::function<void(const QUuid&)> markUsed;
    // Writes one pasteboard item (plain, and rich forms when present).
    std::function<void(const Rendered&)> write;
    std::function<std::optional<QString>()> readClipboard;
};

struct ClipboardCommandPort {
    struct Item {
        QUuid id;
        QString preview;
    };
    std::function<bool()> isOn;
    std::function<std::vector<Item>(int limit)> items;
    std::function<void(const QUuid&)> copy;
};

struct BatteryCommandPort {
    std::function<bool()> topUpSet;
    std::function<void()> topUp;
    std::function<void()> cancelTopUp;
};

struct DisplayCommandPort {
    std::function<void()> identifyDisplays;
};

struct ShieldCommandPort {
    // "shareWindow" or "prepareDesktop".
    std::function<void(const QString& section)> setSection;
};

struct WindowSnappingCommandPort {
    struct Layout {
        QUuid id;
        QString name;
    };
    std::function<bool()> isOn;
    std::function<bool()> hasAccess;
    std::function<bool()> focusDimOn;
    std::function<std::optional<KeyCombo>()> focusDimShortcut;
    std::function<void()> toggleFocusDim;
    std::function<std::vector<Layout>()> layouts;
    std::function<void(const QUuid&)> applyLayout;
    std::function<void()> showDisplaysSection;
};

struct MenuBarOrganizerCommandPort {
    std::function<bool()> isOn;
    std::function<void()> showAll;
};

struct DiskCleanupCommandPort {
    std::function<void()> forceScan;
};

struct FileConverterCommandPort {
    std::function<void()> chooseFiles;
};

struct MenuBarStatsCommandPort {
    std::function<bool()> isOn;
    std::function<void()> showPopover;
};

struct MenuBarCalendarCommandPort {
    std::function<bool()> isOn;
    std::function<void()> togglePopover;
    std::function<void()> joinNextMeeting;
};

struct CalendarServiceCommandPort {
    std::function<bool()> hasFullAccess;
    std::function<bool()> hasGoogleAccount;
    std::function<void()> openInternetAccounts;
};

struct ScrollingWindowsCommandPort {
    std::function<bool()> isOn;
    std::function<bool()> isActive;
    std::function<void()> toggleOverview;
    std::function<void()> toggleSearch;
};

struct WindowSwitcherCommandPort {
    std::function<bool()> isOn;
    std::function<bool()> isOpen;
    std::function<void()> openPicker;
};

struct AutoQuitCommandPort {
    std::function<bool()> isOn;
    // A pause end is stored, whatever its date.
    std::function<bool()> isPaused;
    std::function<void(int minutes)> pause;
    std::function<void()> resume;
};

struct MouseFixesCommandPort {
    std::function<bool()> isOn;
    std::function<std::optional<QDateTime>()> pausedUntil;
    std::function<void(int minutes)> pause;
    std::function<void()> resume;
    std::function<void()> showScrollingSection;
};

struct MiddleClickCommandPort {
    std::function<bool()> isOn;
    std::function<std::optional<QDateTime>()> pausedUntil;
    std::function<void(int minutes)> pause;
    std::function<void()> resume;
};

struct CheatSheetCommandPort {
    std::function<void()> openPinnedSheet;
};

struct CursorSpotlightCommandPort {
    std::function<bool()> isOn;
    std::function<void()> nextMode;
};

struct WidgetDockCommandPort {
    std::function<bool()> isOn;
    std::function<std::optional<KeyCombo>()> shortcut;
    std::function<QStringList()> widgets;
    // Switches the dock on and brings its bars up.
    std::function<void()> show;
    std::function<void()> openNotes;
    std::function<void()> takeBreakNow;
    std::function<void(const QString& text)> addNote;
};

struct AppHotkeysCommandPort {
    struct Binding {
        QUuid id;
        QString name;
        std::optional<KeyCombo> shortcut;
        bool isEnabled = true;
    };
    std::function<std::vector<Binding>()> bindings;
    std::function<void(const QUuid& binding)> perform;
};

std::unique_ptr<QObject> joinCommandBar(ToolSeam& seam);

} // namespace vantrel
