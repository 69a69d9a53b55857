#pragma once

// What the sidebar, the overview, Explore, All Tools and Favourites show,
// decided without a window.

#include "kit/catalog/tool_id.h"
#include "model/permissions/app_permission.h"
#include "model/directory/tool_reader.h"
#include "tools/keep_awake/keep_awake.h"

#include <QString>
#include <optional>
#include <vector>

namespace vantrel {

class AppSettingsStore;
struct QuickActionServices;

// Offered on this Mac and not shown inside another tool's page.
bool isListedTool(const ToolReader& directory, ToolID tool);
// A category's listed tools, in catalogue order.
std::vector<ToolID> listedTools(const ToolReader& directory, ToolCategory category);
// Categories with at least one listed tool, in declaration order.
std::vector<ToolCategory> listedCategories(const ToolReader& directory);
// The favourites in catalogue order, restricted to listed tools.
std::vector<ToolID> listedFavourites(const ToolReader& directory, const AppSettingsStore& settings);

// The help of a tool row's attention dot: the text of its first issue (a
// grouping page's parts count as its own). None: no dot.
std::optional<QString> attentionText(const ToolReader& directory, ToolID tool);
// The dot of a closed category: the first tool's issue in category order.
std::optional<QString> categoryAttentionText(const ToolReader& directory, const std::vector<ToolID>& tools);
// The Settings row's dot: the number of distinct missing permissions.
std::optional<QString> settingsAttentionText(const ToolReader& directory);

// Distinct tools among the issues.
int attentionToolCount(const std::vector<ToolIssue>& issues);
QString attentionHeaderText(int toolCount);

// The buttons an attention card offers before its link to the tool.
enum class IssueAction { reviewShortcuts, installHelper, openSystemSettings, quitAndReopen, allow };
std::vector<IssueAction> issueActions(const ToolIssue& issue, std::optional<PermissionState> state);
QString issueActionTitle(IssueAction action);
QString relaunchHelp(AppPermission permission);

// Quick actions.
struct QuickActionCard {
    enum class Kind { capture, copyText, pickColour, turnOffKeepAwake, keepAwake };
    Kind kind;
    QString symbol;
    QString title;
    QString detail;
};
// 1 (Keep Awake) plus each of capture, text from screen and colour picker offered.
int quickActionCardCount(const ToolReader& directory);
std::vector<QuickActionCard> quickActionCards(const ToolReader& directory, const QuickActionServices& services);

} // namespace vantrel
