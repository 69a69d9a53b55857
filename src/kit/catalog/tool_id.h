#pragma once

// The fixed catalogue of the app's tools, their sidebar categories and the
// powers the About page groups them by. Constant data; nothing here changes
// while the app runs.

#include <QHashFunctions>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <set>
#include <vector>

namespace vantrel {

// Stored in one byte whose value is the position in catalogue order.
enum class ToolID : std::uint8_t {
    diskCleanup,
    fileConverter,
    capture,
    textFromScreen,
    colorPicker,
    screenRuler,
    notchHub,
    widgetDock,
    menuBarOrganizer,
    menuBarStats,
    menuBarCalendar,
    windowManager,
    windowSnapping,
    scrollingWindows,
    windowSwitcher,
    commandBar,
    clipboardHistory,
    fileShelf,
    textSnippets,
    appHotkeys,
    shortcutCheatSheet,
    keyboardSounds,
    keyboardCleanMode,
    mouseAndCursor,
    mouseFixes,
    middleClick,
    gestures,
    cursorSpotlight,
    hyperKey,
    displayControl,
    audioSwitcher,
    screenShareShield,
    keepAwake,
    batteryCare,
    autoQuit,
};

inline constexpr int kToolCount = 35;

enum class ToolCategory : std::uint8_t {
    storage,
    capture,
    notchAndMenuBar,
    windows,
    productivity,
    keyboardAndTrackpad,
    displayAndSound,
    privacyAndPower,
};

enum class ToolPower : std::uint8_t {
    doors,
    sees,
    moves,
    keeps,
    cares,
};

struct ToolInfo {
    QString name;
    QString summary;
    QString symbol;   // system symbol name
    std::uint32_t color = 0; // 0xRRGGBB, sRGB
    ToolCategory category = ToolCategory::storage;
};

// Tools, in catalogue order.
const std::vector<ToolID>& allTools();
QString rawValue(ToolID tool);
std::optional<ToolID> toolFromRawValue(const QString& raw);
const ToolInfo& info(ToolID tool);
QString tagline(ToolID tool);
const QStringList& keywords(ToolID tool);
ToolPower power(ToolID tool);
// The tool whose page holds this one; nothing for a tool that is no part.
std::optional<ToolID> parent(ToolID tool);
// The tools this one's page holds, in catalogue order; empty for most tools.
std::vector<ToolID> parts(ToolID tool);
// Reorders `tools` so that each part follows its parent (when the parent is in the list).
std::vector<ToolID> orderedWithParts(const std::vector<ToolID>& tools);
// Held-back tools: in the catalogue but offered nowhere.
const std::set<ToolID>& unreleasedTools();
bool isUnreleased(ToolID tool);
// The test-only all-tools build empties the held-back set at its very start, before anything reads it.
void releaseHeldBackTools();

// Categories, in sidebar order.
const std::vector<ToolCategory>& allCategories();
QString rawValue(ToolCategory category);
std::optional<ToolCategory> toolCategoryFromRawValue(const QString& raw);
QString title(ToolCategory category);
QString symbol(ToolCategory category);
std::uint32_t lightColor(ToolCategory category); // 0xRRGGBB
std::uint32_t darkColor(ToolCategory category);  // 0xRRGGBB
// The colour for the current appearance.
std::uint32_t color(ToolCategory category, bool darkAppearance);
// Every tool of the category in catalogue order (parents, parts and held-back tools included).
std::vector<ToolID> tools(ToolCategory category);

// Powers, in About-page order.
const std::vector<ToolPower>& allPowers();
QString rawValue(ToolPower power);
std::optional<ToolPower> toolPowerFromRawValue(const QString& raw);
// Every tool of the power in catalogue order (parents, parts and held-back tools included).
std::vector<ToolID> tools(ToolPower power);

// So tools and categories can key QSet/QHash.
inline size_t qHash(ToolID tool, size_t seed = 0) noexcept {
    return ::qHash(static_cast<unsigned>(tool), seed);
}
inline size_t qHash(ToolCategory category, size_t seed = 0) noexcept {
    return ::qHash(static_cast<unsigned>(category), seed);
}

// A tool is stored as its raw value; text that names no tool fails to decode
// (nlohmann type_error), so lenient lists drop it.
void to_json(nlohmann::json& j, ToolID tool);
void from_json(const nlohmann::json& j, ToolID& tool);

} // namespace vantrel
