#pragma once

// What the command catalogue reads to build its lists: the tool directory
// (held weakly) and one port per tool. Filled afresh for every search.

#include "model/directory/tool_reader.h"
#include "tools/command_bar/command_bar.h"

#include <QDateTime>
#include <QPointer>
#include <functional>
#include <optional>

namespace vantrel {

struct CommandSources {
    QPointer<ToolReader> directory;
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };

    std::optional<NotchHubCommandPort> notchHub;
    std::optional<CaptureCommandPort> capture;
    std::optional<KeepAwakeSource> keepAwake;
    std::optional<AudioCommandPort> audio;
    std::optional<SnippetCommandPort> snippets;
    std::optional<ClipboardCommandPort> clipboard;
    std::optional<BatteryCommandPort> battery;
    std::optional<DisplayCommandPort> display;
    std::optional<ShieldCommandPort> shield;
    std::optional<WindowSnappingCommandPort> windowSnapping;
    std::optional<MenuBarOrganizerCommandPort> menuBarOrganizer;
    std::optional<DiskCleanupCommandPort> diskCleanup;
    std::optional<FileConverterCommandPort> fileConverter;
    std::optional<MenuBarStatsCommandPort> menuBarStats;
    std::optional<MenuBarCalendarCommandPort> menuBarCalendar;
    std::optional<CalendarServiceCommandPort> calendarService;
    std::optional<ScrollingWindowsCommandPort> scrollingWindows;
    std::optional<WindowSwitcherCommandPort> windowSwitcher;
    std::optional<AutoQuitCommandPort> autoQuit;
    std::optional<MouseFixesCommandPort> mouseFixes;
    std::optional<MiddleClickCommandPort> middleClick;
    std::optional<CheatSheetCommandPort> cheatSheet;
    std::optional<CursorSpotlightCommandPort> cursorSpotlight;
    std::optional<WidgetDockCommandPort> widgetDock;
    std::optional<AppHotkeysCommandPort> appHotkeys;

    // The directory is there and offers the tool (built, not held back).
    bool offers(ToolID tool) const { return directory && directory->isAvailable(tool); }
};

} // namespace vantrel
