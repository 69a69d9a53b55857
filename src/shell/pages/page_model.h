#pragma once

// What the app's settings-style pages and the welcome tour show, decided
// without a window.

#include "kit/catalog/tool_id.h"
#include "model/permissions/app_permission.h"
#include "model/directory/tool_reader.h"
#include "shell/shell_environment.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <map>
#include <optional>
#include <vector>

namespace vantrel {

struct AppSettings;

// The locale's list formatting: "a", "a and b", "a, b and c".
QString joinedList(const QStringList& items);

// ---- Permissions page
std::vector<AppPermission> listedPermissions(const ToolReader& directory);
struct PermissionUser {
    ToolID tool;
    PermissionNeed need;
};
std::vector<PermissionUser> permissionUsers(const ToolReader& directory, AppPermission permission);
int allowedCount(const std::vector<AppPermission>& listed, const std::map<AppPermission, PermissionState>& states);
QString permissionsSummary(int allowed, int listed);
struct PermissionBadge {
    QString symbol;
    QString text;
};
PermissionBadge permissionBadge(AppPermission permission, PermissionState state);
// The note on a tool chip: the tool's qualifier, or "optional" for an optional need.
std::optional<QString> chipNote(const PermissionUser& user, AppPermission permission);
enum class PermissionAction { openAutomationSettings, installInBatteryCare, allow, openSystemSettings, quitAndReopen };
std::vector<PermissionAction> permissionActions(AppPermission permission, PermissionState state);

// ---- Keyboard Shortcuts page
bool shortcutMatches(const ShortcutEntry& entry, const QString& search);
struct ShortcutBlockModel {
    ToolID tool;
    std::vector<ShortcutEntry> entries;
};
// All entries of the visible tools, in order.
std::vector<ShortcutEntry> allShortcutEntries(const ToolReader& directory, const ShortcutServices& services);
std::vector<ShortcutBlockModel> shownShortcutBlocks(const std::vector<ShortcutEntry>& all, const QString& search,
                                                    bool problemsOnly);
struct ShortcutSummary {
    QString text;
    bool isWarning = false;
};
ShortcutSummary shortcutSummary(const std::vector<ShortcutEntry>& all);
// Heading (the group) or separator before the entry at `index`.
struct ShortcutDivider {
    std::optional<QString> heading;
    bool separator = false;
};
ShortcutDivider shortcutDivider(const std::vector<ShortcutEntry>& entries, std::size_t index);
// Sets every entry of `tool` that has a setter back to its default.
void restoreShortcutDefaults(const std::vector<ShortcutEntry>& entries);
// A recorded combination's check: the entry's own, another shortcut of the
// same tool, then the app-wide check.
std::optional<QString> checkShortcut(const KeyCombo& combo, const ShortcutEntry& entry,
                                     const std::vector<ShortcutEntry>& toolEntries, const ShortcutServices& services);

// ---- General page
QString toolsOnDetail(const std::vector<ToolID>& on);
QString turnOffAllTitle(int count);
// Tools of the More-menu block: visible tools without the menu-bar calendar and without grouping pages.
std::vector<ToolID> moreMenuTools(const ToolReader& directory);
const std::vector<ToolID>& ownMenuItemTools();
// The menu-bar panel's tiles: stored or default list, filtered, at most 6.
inline constexpr int kMenuTileLimit = 6;
const std::vector<ToolID>& defaultMenuTiles();
std::vector<ToolID> currentMenuTiles(const AppSettings& settings, const ToolReader& directory);
std::vector<ToolID> menuTileCandidates(const ToolReader& directory);
std::vector<ToolID> toggledMenuTiles(std::vector<ToolID> current, ToolID tool, bool on);
QString loginDetail(const std::optional<QString>& problem, bool needsApproval);
QString dataRowDetail(std::optional<qint64> size);
QString lastCheckText(const std::optional<QDateTime>& lastCheck, const QDateTime& now);

// ---- About page
std::vector<ToolID> powerRowTools(ToolPower power);
QString powerTitle(ToolPower power);
QString powerSymbol(ToolPower power);
QString powerCaption(ToolPower power);
QString versionLine(const QVariantMap& infoDictionary);
struct CreditsFile {
    QString title;
    QString text;
};
enum class CreditsKind { notices, keyboardSounds };
CreditsFile loadCredits(CreditsKind kind, const QString& resourcesDir);
inline const char* const kCreditsMissingText = "The credits file isn't in this copy of Vantrel.";

// ---- AI agents page
QString agentClientDescription(MCPInstaller::Client client);
QString agentOutcomeText(const MCPInstaller::Outcome& outcome);

// ---- Welcome tour
enum class WelcomeStep { tools = 0, permissions = 1, startup = 2 };
const std::vector<ToolID>& welcomeToolList();
std::vector<ToolID> welcomeOfferedTools(const ToolReader& directory);
std::vector<AppPermission> welcomeNeededPermissions(const ToolReader& directory, const std::set<ToolID>& chosen);
QString welcomePermissionLine(const ToolReader& directory, const std::set<ToolID>& chosen,
                              AppPermission permission);
bool welcomeShowsRestartNote(const std::vector<AppPermission>& listed,
                             const std::function<PermissionState(AppPermission)>& state);
QString commandBarCardText(const std::optional<KeyCombo>& shortcut);
QString notchCardText(bool notchHubIsOn);

} // namespace vantrel
