#include "model/shortcuts/shortcut_tables.h"

#include "platform/input/key_codes.h"

#include <QHash>

namespace vantrel::shortcut_tables {

namespace {

constexpr std::uint64_t kHyper = modifier::kControl | modifier::kOption | modifier::kCommand; // ⌃⌥⌘
constexpr std::uint64_t kShiftCommand = modifier::kShift | modifier::kCommand;                // ⇧⌘
constexpr std::uint64_t kControlCommand = modifier::kControl | modifier::kCommand;            // ⌃⌘
constexpr std::uint64_t kControlOption = modifier::kControl | modifier::kOption;              // ⌃⌥
constexpr std::uint64_t kOptionOnly = modifier::kOption;                                      // ⌥

KeyCombo combo(std::uint32_t keyCode, std::uint64_t modifiers, const char* key) {
    return KeyCombo{keyCode, modifiers, QString::fromUtf8(key)};
}

using K = FixedStoreKind;
using S = SuspendScope;

FixedEntry entry(ToolID tool, K store, int slot, const char* id, const char* title, const char* clashName,
                 std::optional<KeyCombo> defaultCombo) {
    FixedEntry e{tool, store, slot, QString::fromUtf8(id), QString::fromUtf8(title), QString::fromUtf8(clashName),
                 std::move(defaultCombo)};
    return e;
}

FixedEntry with(FixedEntry e, S scope) {
    e.suspend = scope;
    return e;
}

std::vector<FixedEntry> makeFixedEntries() {
    using T = ToolID;
    namespace kc = keycode;
    std::vector<FixedEntry> out;

    auto bar = entry(T::capture, K::capture, 0, "capture.bar", "Open the capture bar", "Capture bar",
                     combo(kc::k5, kHyper, "5"));
    bar.keepsClearedFlag = true;
    out.push_back(bar);
    out.push_back(entry(T::capture, K::screenshots, 0, "screenshots.capture", "Screenshot of an area", "Capture: Area",
                        combo(kc::k2, kShiftCommand, "2")));
    out.push_back(with(entry(T::capture, K::screenRecorder, 0, "screenRecorder.record", "Record, then stop",
                             "Capture: Record", combo(kc::kR, kHyper, "R")),
                       S::storeSlots));
    auto pause = with(entry(T::capture, K::screenRecorder, 1, "screenRecorder.pause", "Pause or resume recording",
                            "Pause Recording", combo(kc::kP, kHyper, "P")),
                      S::storeSlots);
    // The recorder keeps one problem for both shortcuts; it shows on the record entry.
    pause.reportsProblem = false;
    pause.note = QStringLiteral("Only while recording");
    out.push_back(pause);

    out.push_back(with(entry(T::textFromScreen, K::textFromScreen, 0, "textFromScreen.text", "Copy text from screen",
                             "Text from Screen", combo(kc::k1, kShiftCommand, "1")),
                       S::storeSlots));
    out.push_back(with(entry(T::textFromScreen, K::textFromScreen, 1, "textFromScreen.code",
                             "Scan a QR code or barcode", "Scan Code", std::nullopt),
                       S::storeSlots));

    out.push_back(with(entry(T::colorPicker, K::colorPicker, 0, "colorPicker.0", "Pick a colour", "Color Picker",
                             combo(kc::kC, kHyper, "C")),
                       S::wholeStore));
    out.push_back(with(entry(T::colorPicker, K::colorPicker, 1, "colorPicker.1", "Pick and add to the palette",
                             "Color Picker (add to palette)", std::nullopt),
                       S::wholeStore));
    out.push_back(with(entry(T::colorPicker, K::colorPicker, 2, "colorPicker.2", "Pick several colours",
                             "Color Picker (several colours)", std::nullopt),
                       S::wholeStore));
    out.push_back(with(entry(T::colorPicker, K::colorPicker, 3, "colorPicker.3", "Show or hide the floating palette",
                             "Color Picker floating palette", std::nullopt),
                       S::wholeStore));

    out.push_back(entry(T::screenRuler, K::screenRuler, 0, "screenRuler.measure", "Measure the screen", "Screen Ruler",
                        combo(kc::kM, kHyper, "M")));
    out.push_back(entry(T::notchHub, K::notchHub, 0, "notchHub.open", "Open or close the hub", "Notch Hub",
                        combo(kc::kN, kHyper, "N")));
    out.push_back(entry(T::widgetDock, K::widgetDock, 0, "widgetDock.toggle", "Show or hide the dock", "Widget Dock",
                        std::nullopt));

    out.push_back(with(entry(T::menuBarOrganizer, K::menuBarOrganizer, 0, "menuBarOrganizer.0",
                             "Show or hide hidden items", "Menu Bar Organizer (show hidden items)",
                             combo(kc::kB, kHyper, "B")),
                       S::wholeStore));
    out.push_back(with(entry(T::menuBarOrganizer, K::menuBarOrganizer, 1, "menuBarOrganizer.1",
                             "Search menu bar items", "Menu Bar Organizer search", combo(kc::kO, kHyper, "O")),
                       S::wholeStore));
    out.push_back(with(entry(T::menuBarOrganizer, K::menuBarOrganizer, 2, "menuBarOrganizer.2",
                             "Show all items, Always Hidden too", "Menu Bar Organizer (show all)", std::nullopt),
                       S::wholeStore));

    out.push_back(with(entry(T::menuBarCalendar, K::menuBarCalendar, 0, "calendar.open", "Open the calendar",
                             "Menu Bar Calendar", combo(kc::kD, kHyper, "D")),
                       S::storeSlots));
    out.push_back(with(entry(T::menuBarCalendar, K::menuBarCalendar, 1, "calendar.join", "Join the next meeting",
                             "Join Next Meeting", combo(kc::kJ, kHyper, "J")),
                       S::storeSlots));

    out.push_back(with(entry(T::windowSwitcher, K::windowSwitcher, 0, "windowSwitcher.switch",
                             "Switch windows (add ⇧ to go back)", "Window Switcher",
                             combo(kc::kTab, kOptionOnly, "Tab")),
                       S::wholeStore));
    out.push_back(with(entry(T::windowSwitcher, K::windowSwitcher, 1, "windowSwitcher.search", "Search windows",
                             "Window Switcher search", combo(kc::kTab, kControlOption, "Tab")),
                       S::wholeStore));

    out.push_back(entry(T::commandBar, K::commandBar, 0, "commandBar.open", "Open the Command Bar", "Command Bar",
                        combo(kc::kSpace, kHyper, "Space")));
    auto clipboard = entry(T::clipboardHistory, K::clipboardHistory, 0, "clipboard.open", "Open Clipboard History",
                           "Clipboard History", combo(kc::kV, kControlCommand, "V"));
    clipboard.keepsClearedFlag = true;
    out.push_back(clipboard);
    out.push_back(entry(T::fileShelf, K::fileShelf, 0, "fileShelf.show", "Show or hide the shelf", "File Shelf",
                        combo(kc::kF, kHyper, "F")));
    out.push_back(with(entry(T::textSnippets, K::textSnippets, 0, "snippets.picker", "Insert a snippet",
                             "Text Snippets", combo(kc::kI, kHyper, "I")),
                       S::storeSlots));
    out.push_back(with(entry(T::textSnippets, K::textSnippets, 1, "snippets.pause", "Pause or resume",
                             "Text Snippets: Pause", std::nullopt),
                       S::storeSlots));
    out.push_back(entry(T::shortcutCheatSheet, K::shortcutCheatSheet, 0, "cheatSheet.open",
                        "Show the cheat sheet window", "Shortcut Cheat Sheet", combo(kc::kSlash, kHyper, "/")));
    out.push_back(entry(T::keyboardSounds, K::keyboardSounds, 0, "keyboardSounds.toggle", "Turn sounds on or off",
                        "Keyboard Sounds", combo(kc::kK, kHyper, "K")));
    out.push_back(entry(T::keyboardCleanMode, K::keyboardCleanMode, 0, "cleanMode.start", "Start cleaning",
                        "Keyboard Clean Mode", combo(kc::kL, kHyper, "L")));
    out.push_back(with(entry(T::cursorSpotlight, K::cursorSpotlight, 0, "spotlight.toggle",
                             "Turn the spotlight on or off", "Cursor Spotlight", combo(kc::kH, kHyper, "H")),
                       S::storeSlots));
    out.push_back(with(entry(T::cursorSpotlight, K::cursorSpotlight, 1, "spotlight.mode", "Next mode",
                             "Cursor Spotlight next mode", std::nullopt),
                       S::storeSlots));
    auto shieldPause = with(entry(T::screenShareShield, K::screenShareShield, 0, "shield.pause",
                                  "Pause or resume the share window", "Screen Share Shield pause",
                                  combo(kc::kS, kHyper, "S")),
                            S::storeSlots);
    shieldPause.note = QStringLiteral("Only while the share window is open");
    out.push_back(shieldPause);
    auto shieldHide = with(entry(T::screenShareShield, K::screenShareShield, 1, "shield.hideAgain",
                                 "Hide private apps again", "Screen Share Shield hide private apps",
                                 combo(kc::kE, kHyper, "E")),
                           S::storeSlots);
    shieldHide.note = QStringLiteral("Only while the desktop is prepared");
    out.push_back(shieldHide);
    out.push_back(entry(T::keepAwake, K::keepAwake, 0, "keepAwake.toggle", "Keep Awake on or off", "Keep Awake",
                        std::nullopt));
    return out;
}

SnapEntry snap(const char* action, const char* title, const char* group, std::optional<KeyCombo> defaultCombo) {
    return {QString::fromUtf8(action), QString::fromUtf8(title), QString::fromUtf8(group), std::move(defaultCombo)};
}

std::vector<SnapEntry> makeSnapEntries() {
    namespace kc = keycode;
    constexpr auto kLeft = kc::kLeftArrow, kRight = kc::kRightArrow, kDown = kc::kDownArrow, kUp = kc::kUpArrow;
    return {
        snap("leftHalf", "Left half", "Halves", combo(kLeft, kControlOption, "←")),
        snap("rightHalf", "Right half", "Halves", combo(kRight, kControlOption, "→")),
        snap("topHalf", "Top half", "Halves", combo(kUp, kControlOption, "↑")),
        snap("bottomHalf", "Bottom half", "Halves", combo(kDown, kControlOption, "↓")),
        snap("topLeft", "Top left", "Quarters", combo(kc::kU, kControlOption, "U")),
        snap("topRight", "Top right", "Quarters", combo(kc::kI, kControlOption, "I")),
        snap("bottomLeft", "Bottom left", "Quarters", combo(kc::kJ, kControlOption, "J")),
        snap("bottomRight", "Bottom right", "Quarters", combo(kc::kK, kControlOption, "K")),
        snap("firstThird", "First third", "Thirds", combo(kc::kD, kControlOption, "D")),
        snap("centerThird", "Centre third", "Thirds", combo(kc::kF, kControlOption, "F")),
        snap("lastThird", "Last third", "Thirds", combo(kc::kG, kControlOption, "G")),
        snap("firstTwoThirds", "First two-thirds", "Thirds", combo(kc::kE, kControlOption, "E")),
        snap("lastTwoThirds", "Last two-thirds", "Thirds", combo(kc::kT, kControlOption, "T")),
        snap("topLeftSixth", "Top left sixth", "Sixths", std::nullopt),
        snap("topCenterSixth", "Top centre sixth", "Sixths", std::nullopt),
        snap("topRightSixth", "Top right sixth", "Sixths", std::nullopt),
        snap("bottomLeftSixth", "Bottom left sixth", "Sixths", std::nullopt),
        snap("bottomCenterSixth", "Bottom centre sixth", "Sixths", std::nullopt),
        snap("bottomRightSixth", "Bottom right sixth", "Sixths", std::nullopt),
        snap("maximize", "Maximise", "Whole screen", combo(kc::kReturn, kControlOption, "↩")),
        snap("almostMaximize", "Almost maximise", "Whole screen", std::nullopt),
        snap("center", "Centre", "Whole screen", combo(kc::kC, kControlOption, "C")),
        snap("restore", "Restore", "Whole screen", combo(kc::kDelete, kControlOption, "⌫")),
        snap("previousDisplay", "Previous display", "Displays", combo(kLeft, kHyper, "←")),
        snap("nextDisplay", "Next display", "Displays", combo(kRight, kHyper, "→")),
    };
}

QHash<QString, QString> makeStripGroups() {
    // The strip actions in their order, grouped by their run in it.
    const std::vector<std::pair<const char*, std::vector<const char*>>> runs = {
        {"Move focus",
         {"focusLeft", "focusRight", "focusUp", "focusDown", "focusFirst", "focusLast", "focus1", "focus2", "focus3",
          "focus4", "focus5", "focus6", "focus7", "focus8", "focus9"}},
        {"Move windows", {"moveLeft", "moveRight", "moveUp", "moveDown", "moveFirst", "moveLast", "moveToNextDisplay"}},
        {"Widths",
         {"cycleWidth", "wider", "narrower", "fullWidth", "centerColumn", "width25", "width33", "width50", "width66",
          "width75"}},
        {"Fill the screen", {"fillOne", "fillTwo", "fillThree", "grid", "equalizeHeights"}},
        {"Stacks, tabs and pins", {"stackLeft", "stackRight", "popOut", "toggleTabbed", "togglePin", "toggleFloat"}},
        {"The strip", {"overview", "search", "togglePause"}},
    };
    QHash<QString, QString> out;
    for (const auto& [group, actions] : runs)
        for (const char* action : actions) out.insert(QString::fromUtf8(action), QString::fromUtf8(group));
    return out;
}

KeyedEntry keyed(const char* id, const char* title, const char* key, std::optional<KeyCombo> defaultCombo = {}) {
    return {QString::fromUtf8(id), QString::fromUtf8(title), QString::fromUtf8(key), std::move(defaultCombo)};
}

} // namespace

const std::vector<FixedEntry>& fixedEntries() {
    static const std::vector<FixedEntry> entries = makeFixedEntries();
    return entries;
}

const std::vector<SnapEntry>& snapEntries() {
    static const std::vector<SnapEntry> entries = makeSnapEntries();
    return entries;
}

std::optional<QString> stripActionGroup(const QString& action) {
    static const QHash<QString, QString> groups = makeStripGroups();
    const auto found = groups.constFind(action);
    if (found == groups.constEnd()) return std::nullopt;
    return *found;
}

const std::vector<KeyedEntry>& displayControlEntries() {
    static const std::vector<KeyedEntry> entries = {
        keyed("display.panel", "Show display controls", "panel"),
        keyed("display.brightnessUp", "Brightness up", "brightnessUp"),
        keyed("display.brightnessDown", "Brightness down", "brightnessDown"),
        keyed("display.volumeUp", "Monitor volume up", "volumeUp"),
        keyed("display.volumeDown", "Monitor volume down", "volumeDown"),
        keyed("display.mute", "Mute monitor speakers", "mute"),
    };
    return entries;
}

const std::vector<KeyedEntry>& audioControlEntries() {
    static const std::vector<KeyedEntry> entries = {
        keyed("audio.open", "Show Audio Switcher", "open", combo(keycode::kA, kHyper, "A")),
        keyed("audio.previous", "Switch to previous output", "previous"),
        keyed("audio.muteApps", "Mute all apps", "muteApps"),
        keyed("audio.night", "Night mode", "night"),
    };
    return entries;
}

} // namespace vantrel::shortcut_tables
