#include "kit/catalog/tool_id.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <nlohmann/json.hpp>

namespace vantrel {
namespace {

struct ToolRow {
    ToolID id;
    const char* raw;
    const char* name;
    const char* summary;
    const char* symbol;
    std::uint32_t color;
    ToolCategory category;
    const char* tagline;
    ToolPower power;
    const char* keywords[20]; // unused slots stay null
};

struct CategoryRow {
    ToolCategory id;
    const char* title;
    const char* symbol;
    std::uint32_t light;
    std::uint32_t dark;
};

const char* const kPowerNames[] = {"doors", "sees", "moves", "keeps", "cares"};

const char* const kCategoryNames[] = {
    "storage",      "capture",   "notchAndMenuBar", "windows",
    "productivity", "keyboardAndTrackpad", "displayAndSound", "privacyAndPower",
};

struct ToolEntry {
    QString raw;
    ToolInfo info;
    QString tagline;
    ToolPower power;
    QStringList keywords;
};

// Built once from the rows below; every accessor reads it.
struct Catalogue {
    std::array<ToolEntry, kToolCount> tools;
    std::vector<ToolID> order;
    std::vector<ToolCategory> categories;
    std::vector<ToolPower> powers;
};

constexpr ToolRow kToolRows[] = {
    {ToolID::diskCleanup, "diskCleanup", "Disk Cleanup",
     "See what fills your disk and clear what's safe to remove.",
     "trash", 0x248A3D, ToolCategory::storage, "Free up space", ToolPower::cares,
     {"storage", "space", "clean", "cache", "junk", "duplicates", "uninstall", "large files", "trash"}},
    {ToolID::fileConverter, "fileConverter", "File Converter",
     "Convert images, video, audio, documents and archives on your Mac.",
     "arrow.triangle.2.circlepath", 0xB4530F, ToolCategory::storage, "Convert files", ToolPower::keeps,
     {"convert", "image", "video", "audio", "pdf", "compress", "shrink", "smaller", "format", "heic", "mp4", "gif"}},
    {ToolID::capture, "screenshots", "Capture",
     "Take screenshots and recordings, edit them and keep them in one library.",
     "camera.viewfinder", 0x1A68EA, ToolCategory::capture, "Screenshots and recordings", ToolPower::sees,
     {"screenshot", "screen shot", "screen recording", "record", "snip", "grab", "annotate", "gif"}},
    {ToolID::textFromScreen, "textFromScreen", "Text from Screen",
     "Copy the text in any part of the screen, or scan a code.",
     "text.viewfinder", 0x0D3F9E, ToolCategory::capture, "Copy text from anywhere", ToolPower::sees,
     {"ocr", "text recognition", "copy text", "scan", "qr", "barcode"}},
    {ToolID::colorPicker, "colorPicker", "Color Picker",
     "Pick any colour on screen and copy it in the format you need.",
     "eyedropper", 0xC2306A, ToolCategory::capture, "Pick and save colours", ToolPower::sees,
     {"color", "colour", "eyedropper", "hex", "rgb", "palette", "swatch"}},
    {ToolID::screenRuler, "screenRuler", "Screen Ruler",
     "Measure anything on screen to the pixel.",
     "ruler", 0x765900, ToolCategory::capture, "Measure on screen", ToolPower::sees,
     {"measure", "pixels", "dimensions", "distance", "size"}},
    {ToolID::notchHub, "notchHub", "Notch Hub",
     "See what's happening now in the notch: timers, music, agents and more.",
     "macbook", 0x0B1430, ToolCategory::notchAndMenuBar, "Live activities and controls", ToolPower::doors,
     {"notch", "island", "music", "now playing", "timer", "live activities"}},
    {ToolID::widgetDock, "widgetDock", "Widget Dock",
     "See what's live and reach your widgets from the bottom of the screen.",
     "dock.rectangle", 0x5856D6, ToolCategory::notchAndMenuBar, "Widgets at the screen edge", ToolPower::doors,
     {"widgets", "dock", "bottom"}},
    {ToolID::menuBarOrganizer, "menuBarOrganizer", "Menu Bar Organizer",
     "Hide and rearrange your menu bar icons.",
     "menubar.rectangle", 0x2C2F35, ToolCategory::notchAndMenuBar, "Organise menu bar icons", ToolPower::cares,
     {"menu bar", "hide icons", "status items", "tidy"}},
    {ToolID::menuBarStats, "menuBarStats", "Menu Bar Stats",
     "See processor, memory, network and temperature in the menu bar.",
     "gauge.with.dots.needle.33percent", 0x00707F, ToolCategory::notchAndMenuBar, "Monitor your Mac", ToolPower::cares,
     {"monitor", "cpu", "processor", "memory", "ram", "network", "temperature", "fan", "performance", "stats"}},
    {ToolID::menuBarCalendar, "menuBarCalendar", "Menu Bar Calendar",
     "See your month, meetings and world clocks from the menu bar.",
     "calendar", 0xC4161C, ToolCategory::notchAndMenuBar, "Events and world clocks", ToolPower::keeps,
     {"calendar", "meetings", "events", "date", "world clock", "time zone"}},
    {ToolID::windowManager, "windowManager", "Window Manager",
     "Arrange your windows your way: snap them into place, or scroll through them side by side.",
     "macwindow.on.rectangle", 0x0D3F9E, ToolCategory::windows, "Snapping and scrolling windows", ToolPower::moves,
     {"windows", "tile", "tiling", "snap", "arrange", "layout", "resize", "scrolling", "strip", "displays"}},
    {ToolID::windowSnapping, "windowSnapping", "Window Snapping",
     "Snap windows into halves, thirds and saved layouts.",
     "rectangle.split.2x1", 0x0D3F9E, ToolCategory::windows, "Arrange windows", ToolPower::moves,
     {"snap", "snapping", "halves", "quarters", "thirds", "layout", "rectangle", "magnet", "pin to side", "focus dim", "gaps"}},
    {ToolID::scrollingWindows, "scrollingWindows", "Scrolling Windows",
     "Line every window up side by side and swipe between them.",
     "rectangle.split.3x1", 0x00707F, ToolCategory::windows, "Browse windows in a strip", ToolPower::moves,
     {"strip", "scrolling", "swipe", "columns", "stack", "tabs", "saved strips"}},
    {ToolID::windowSwitcher, "windowSwitcher", "Window Switcher",
     "Switch to any window, not just any app, with a preview.",
     "rectangle.stack", 0x5856D6, ToolCategory::windows, "Switch between windows", ToolPower::moves,
     {"windows", "alt tab", "switch", "preview"}},
    {ToolID::commandBar, "commandBar", "Command Bar",
     "Open any app or run anything Vantrel does, from one shortcut.",
     "command.square", 0x1A68EA, ToolCategory::productivity, "Find and launch anything", ToolPower::doors,
     {"launcher", "spotlight", "search", "open apps", "commands", "find files"}},
    {ToolID::clipboardHistory, "clipboardHistory", "Clipboard History",
     "Find anything you copied and paste it again, from one shortcut.",
     "doc.on.clipboard", 0x2C2F35, ToolCategory::productivity, "Find what you copied", ToolPower::keeps,
     {"clipboard", "copy", "paste", "pasteboard", "history"}},
    {ToolID::fileShelf, "fileShelf", "File Shelf",
     "Park files mid-drag and drop them where you need them.",
     "tray.full", 0x00707F, ToolCategory::productivity, "Park files while dragging", ToolPower::keeps,
     {"drag", "drop", "shelf", "tray", "stash", "files"}},
    {ToolID::textSnippets, "textSnippets", "Text Snippets",
     "Type a short abbreviation and get the full text.",
     "text.insert", 0x7D4CDB, ToolCategory::productivity, "Expand abbreviations", ToolPower::keeps,
     {"snippets", "text expansion", "abbreviation", "templates", "typing"}},
    {ToolID::appHotkeys, "appHotkeys", "App Shortcuts",
     "Open or switch to any app with its own shortcut.",
     "arrow.up.forward.app", 0xC4161C, ToolCategory::productivity, "Launch apps with keys", ToolPower::moves,
     {"hotkeys", "shortcuts", "launch", "open apps", "keys"}},
    {ToolID::shortcutCheatSheet, "shortcutCheatSheet", "Shortcut Cheat Sheet",
     "Hold ⌘ to see every shortcut in the app you're using.",
     "list.bullet.rectangle", 0x765900, ToolCategory::productivity, "Find keyboard shortcuts", ToolPower::moves,
     {"shortcuts", "cheat sheet", "hotkeys", "keys", "command key"}},
    {ToolID::keyboardSounds, "keyboardSounds", "Keyboard Sounds",
     "Hear mechanical keyboard sounds as you type.",
     "keyboard", 0x765900, ToolCategory::keyboardAndTrackpad, "Customise typing sounds", ToolPower::moves,
     {"typing", "mechanical", "click", "sound", "keys"}},
    {ToolID::keyboardCleanMode, "keyboardCleanMode", "Keyboard Clean Mode",
     "Lock the keyboard and trackpad while you wipe them.",
     "sparkles", 0x00707F, ToolCategory::keyboardAndTrackpad, "Clean your keyboard safely", ToolPower::cares,
     {"clean", "lock keyboard", "wipe", "disable keys"}},
    {ToolID::mouseAndCursor, "mouseAndCursor", "Mouse & Cursor",
     "Smooth your mouse's scrolling and highlight the pointer for demos.",
     "computermouse", 0x2C2F35, ToolCategory::keyboardAndTrackpad, "Scrolling and pointer effects", ToolPower::moves,
     {"mouse", "cursor", "pointer", "scroll", "scrolling", "smooth scrolling", "scroll direction", "natural scrolling", "wheel", "halo", "spotlight", "highlight", "clicks", "presentation", "demo"}},
    {ToolID::mouseFixes, "mouseFixes", "Mouse Fixes",
     "Smooth your mouse's scrolling and give it its own direction.",
     "computermouse", 0x2C2F35, ToolCategory::keyboardAndTrackpad, "Customise scrolling", ToolPower::moves,
     {"mouse", "scroll", "scrolling", "smooth", "direction", "wheel"}},
    {ToolID::middleClick, "middleClick", "Middle Click",
     "Tap with three fingers to middle-click.",
     "hand.tap", 0x5856D6, ToolCategory::keyboardAndTrackpad, "Three-finger middle click", ToolPower::moves,
     {"trackpad", "tap", "three fingers", "mouse", "middle button"}},
    {ToolID::gestures, "gestures", "Trackpad Gestures",
     "Slide along the trackpad's edges and tap its corners for actions.",
     "rectangle.and.hand.point.up.left", 0x7D4CDB, ToolCategory::keyboardAndTrackpad, "Customise gestures", ToolPower::moves,
     {"trackpad", "gestures", "swipe", "corners", "edges", "tap"}},
    {ToolID::cursorSpotlight, "cursorSpotlight", "Cursor Spotlight",
     "Highlight the pointer, clicks and keys for demos.",
     "cursorarrow.rays", 0xB4530F, ToolCategory::keyboardAndTrackpad, "Highlight your pointer", ToolPower::sees,
     {"cursor", "pointer", "mouse", "highlight", "clicks", "presentation", "demo"}},
    {ToolID::hyperKey, "hyperKey", "Keyboard Remapping",
     "Turn Caps Lock into a Hyper key for your own shortcuts, and change what any key does.",
     "capslock", 0xC2306A, ToolCategory::keyboardAndTrackpad, "Hyper Key and key remapping", ToolPower::moves,
     {"hyper key", "caps lock", "modifier", "remap", "remapping", "key mapping", "keys", "hyper", "swap keys", "escape", "control"}},
    {ToolID::displayControl, "displayControl", "Display Control",
     "Set external displays' brightness, volume and resolution.",
     "sun.max", 0x0D3F9E, ToolCategory::displayAndSound, "Adjust your displays", ToolPower::moves,
     {"monitor", "display", "screen", "brightness", "resolution", "external", "volume"}},
    {ToolID::audioSwitcher, "audioSwitcher", "Audio Control",
     "Manage your devices and every app's sound.",
     "speaker.wave.2", 0xC2306A, ToolCategory::displayAndSound, "Manage devices and app sound", ToolPower::moves,
     {"audio switcher", "switcher", "audio mixer", "mixer", "app volume", "sound", "volume", "microphone", "mic", "mute", "headphones", "speakers", "output", "input", "airpods", "equaliser", "equalizer", "eq", "night mode", "setups"}},
    {ToolID::screenShareShield, "screenShareShield", "Screen Share Shield",
     "Share only the windows you choose, and hide the rest.",
     "eye.slash", 0x00707F, ToolCategory::privacyAndPower, "Choose what to share", ToolPower::cares,
     {"privacy", "screen sharing", "hide windows", "meeting", "zoom", "presentation"}},
    {ToolID::keepAwake, "keepAwake", "Keep Awake",
     "Keep your Mac awake while it works.",
     "cup.and.saucer", 0x765900, ToolCategory::privacyAndPower, "Prevent sleep", ToolPower::cares,
     {"sleep", "caffeinate", "awake", "prevent sleep", "lid", "screen saver"}},
    {ToolID::batteryCare, "batteryCare", "Battery Care",
     "Look after your battery: charge limit, health and alerts.",
     "battery.75percent", 0x248A3D, ToolCategory::privacyAndPower, "Manage charging", ToolPower::cares,
     {"battery", "charging", "charge limit", "health", "power"}},
    {ToolID::autoQuit, "autoQuit", "Auto Quit",
     "Hide or quit apps you haven't used for a while.",
     "moon.zzz", 0xB4530F, ToolCategory::privacyAndPower, "Manage idle apps", ToolPower::cares,
     {"quit", "close apps", "hide apps", "idle", "unused", "memory"}},
};
constexpr CategoryRow kCategoryRows[] = {
    {ToolCategory::storage, "Storage", "internaldrive", 0x78869A, 0x9AA7B8},
    {ToolCategory::capture, "Capture", "camera", 0x377CDA, 0x5C9BEF},
    {ToolCategory::notchAndMenuBar, "Notch & Widgets", "menubar.rectangle", 0x9271CE, 0xAD92E0},
    {ToolCategory::windows, "Windows", "macwindow", 0x407DD5, 0x6A9CE6},
    {ToolCategory::productivity, "Productivity", "bolt", 0xD18A30, 0xE3A552},
    {ToolCategory::keyboardAndTrackpad, "Keyboard & Trackpad", "keyboard", 0x7B879A, 0x9CA8BA},
    {ToolCategory::displayAndSound, "Display & Sound", "display", 0x388F9D, 0x5CB0BD},
    {ToolCategory::privacyAndPower, "Privacy & Power", "checkmark.shield", 0x29936A, 0x4DB88E},
};

const Catalogue& catalogue() {
    static const Catalogue c = [] {
        Catalogue out;
        static_assert(std::size(kToolRows) == kToolCount);
        for (std::size_t i = 0; i < std::size(kToolRows); ++i) {
            const ToolRow& row = kToolRows[i];
            Q_ASSERT(static_cast<std::size_t>(row.id) == i);
            ToolEntry& e = out.tools[i];
            e.raw = QString::fromUtf8(row.raw);
            e.info = ToolInfo{QString::fromUtf8(row.name), QString::fromUtf8(row.summary),
                              QString::fromUtf8(row.symbol), row.color, row.category};
            e.tagline = QString::fromUtf8(row.tagline);
            e.power = row.power;
            for (const char* k : row.keywords)
                if (k) e.keywords.append(QString::fromUtf8(k));
            out.order.push_back(row.id);
        }
        for (const CategoryRow& row : kCategoryRows) out.categories.push_back(row.id);
        for (int p = 0; p < static_cast<int>(std::size(kPowerNames)); ++p)
            out.powers.push_back(static_cast<ToolPower>(p));
        return out;
    }();
    return c;
}

const ToolEntry& entry(ToolID tool) {
    return catalogue().tools[static_cast<std::size_t>(tool)];
}

const CategoryRow& categoryRow(ToolCategory category) {
    return kCategoryRows[static_cast<std::size_t>(category)];
}

} // namespace

const std::vector<ToolID>& allTools() { return catalogue().order; }

QString rawValue(ToolID tool) { return entry(tool).raw; }

std::optional<ToolID> toolFromRawValue(const QString& raw) {
    for (ToolID tool : allTools())
        if (entry(tool).raw == raw) return tool;
    return std::nullopt;
}

const ToolInfo& info(ToolID tool) { return entry(tool).info; }
QString tagline(ToolID tool) { return entry(tool).tagline; }
const QStringList& keywords(ToolID tool) { return entry(tool).keywords; }
ToolPower power(ToolID tool) { return entry(tool).power; }

std::optional<ToolID> parent(ToolID tool) {
    switch (tool) {
    case ToolID::windowSnapping:
    case ToolID::scrollingWindows:
        return ToolID::windowManager;
    case ToolID::mouseFixes:
    case ToolID::cursorSpotlight:
        return ToolID::mouseAndCursor;
    default:
        return std::nullopt;
    }
}

std::vector<ToolID> parts(ToolID tool) {
    std::vector<ToolID> out;
    for (ToolID candidate : allTools())
        if (parent(candidate) == tool) out.push_back(candidate);
    return out;
}

std::vector<ToolID> orderedWithParts(const std::vector<ToolID>& input) {
    auto contains = [&](ToolID t) { return std::find(input.begin(), input.end(), t) != input.end(); };
    std::vector<ToolID> out;
    out.reserve(input.size());
    for (ToolID tool : input) {
        if (auto p = parent(tool); p && contains(*p)) continue;
        out.push_back(tool);
        for (ToolID part : parts(tool))
            if (contains(part)) out.push_back(part);
    }
    return out;
}

namespace {
std::set<ToolID>& heldBackSet() {
    static std::set<ToolID> held{
        ToolID::capture,          ToolID::textFromScreen, ToolID::colorPicker,
        ToolID::screenRuler,      ToolID::menuBarOrganizer, ToolID::menuBarStats,
        ToolID::menuBarCalendar,
    };
    return held;
}
} // namespace

const std::set<ToolID>& unreleasedTools() { return heldBackSet(); }

void releaseHeldBackTools() { heldBackSet().clear(); }

bool isUnreleased(ToolID tool) { return unreleasedTools().count(tool) != 0; }

const std::vector<ToolCategory>& allCategories() { return catalogue().categories; }

QString rawValue(ToolCategory category) {
    return QString::fromLatin1(kCategoryNames[static_cast<std::size_t>(category)]);
}

std::optional<ToolCategory> toolCategoryFromRawValue(const QString& raw) {
    for (ToolCategory c : allCategories())
        if (rawValue(c) == raw) return c;
    return std::nullopt;
}

QString title(ToolCategory category) { return QString::fromUtf8(categoryRow(category).title); }
QString symbol(ToolCategory category) { return QString::fromUtf8(categoryRow(category).symbol); }
std::uint32_t lightColor(ToolCategory category) { return categoryRow(category).light; }
std::uint32_t darkColor(ToolCategory category) { return categoryRow(category).dark; }

std::uint32_t color(ToolCategory category, bool darkAppearance) {
    return darkAppearance ? darkColor(category) : lightColor(category);
}

std::vector<ToolID> tools(ToolCategory category) {
    std::vector<ToolID> out;
    for (ToolID tool : allTools())
        if (info(tool).category == category) out.push_back(tool);
    return out;
}

const std::vector<ToolPower>& allPowers() { return catalogue().powers; }

QString rawValue(ToolPower power) {
    return QString::fromLatin1(kPowerNames[static_cast<std::size_t>(power)]);
}

std::optional<ToolPower> toolPowerFromRawValue(const QString& raw) {
    for (ToolPower p : allPowers())
        if (rawValue(p) == raw) return p;
    return std::nullopt;
}

std::vector<ToolID> tools(ToolPower p) {
    std::vector<ToolID> out;
    for (ToolID tool : allTools())
        if (power(tool) == p) out.push_back(tool);
    return out;
}

void to_json(nlohmann::json& j, ToolID tool) { j = rawValue(tool).toStdString(); }

void from_json(const nlohmann::json& j, ToolID& tool) {
    if (!j.is_string())
        throw nlohmann::json::type_error::create(302, "a tool is stored as its raw value", &j);
    auto found = toolFromRawValue(QString::fromStdString(j.get_ref<const std::string&>()));
    if (!found) throw nlohmann::json::type_error::create(302, "no tool has this raw value", &j);
    tool = *found;
}

} // namespace vantrel
