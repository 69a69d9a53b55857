#include "shell/shell_model.h"

#include "model/settings/app_settings_store.h"
#include "shell/shell_environment.h"

#include <algorithm>
#include <set>

namespace vantrel {

bool isListedTool(const ToolReader& directory, ToolID tool) {
    return directory.isAvailable(tool) && !parent(tool).has_value();
}

std::vector<ToolID> listedTools(const ToolReader& directory, ToolCategory category) {
    std::vector<ToolID> out;
    for (ToolID tool : tools(category))
        if (isListedTool(directory, tool)) out.push_back(tool);
    return out;
}

std::vector<ToolCategory> listedCategories(const ToolReader& directory) {
    std::vector<ToolCategory> out;
    for (ToolCategory category : allCategories()) {
        const std::vector<ToolID> all = tools(category);
        if (std::any_of(all.begin(), all.end(), [&](ToolID t) { return directory.isAvailable(t); }))
            out.push_back(category);
    }
    return out;
}

std::vector<ToolID> listedFavourites(const ToolReader& directory, const AppSettingsStore& settings) {
    std::vector<ToolID> out;
    for (ToolID tool : settings.favouritesInCatalogueOrder())
        if (isListedTool(directory, tool)) out.push_back(tool);
    return out;
}

namespace {
std::optional<QString> firstIssueText(const ToolReader& directory, ToolID tool) {
    const std::vector<ToolIssue> list = directory.issues(tool);
    if (list.empty()) return std::nullopt;
    return list.front().text;
}
} // namespace

std::optional<QString> attentionText(const ToolReader& directory, ToolID tool) {
    if (auto text = firstIssueText(directory, tool)) return text;
    for (ToolID part : parts(tool))
        if (directory.isAvailable(part))
            if (auto text = firstIssueText(directory, part)) return text;
    return std::nullopt;
}

std::optional<QString> categoryAttentionText(const ToolReader& directory, const std::vector<ToolID>& tools) {
    for (ToolID tool : tools)
        if (auto text = attentionText(directory, tool)) return text;
    return std::nullopt;
}

std::optional<QString> settingsAttentionText(const ToolReader& directory) {
    std::set<AppPermission> missing;
    for (const ToolIssue& issue : directory.allIssues())
        if (auto permission = issue.kind.permissionValue()) missing.insert(*permission);
    if (missing.empty()) return std::nullopt;
    if (missing.size() == 1) return QStringLiteral("1 permission is missing");
    return QString::number(missing.size()) + QStringLiteral(" permissions are missing");
}

int attentionToolCount(const std::vector<ToolIssue>& issues) {
    std::set<ToolID> tools;
    for (const ToolIssue& issue : issues) tools.insert(issue.tool);
    return int(tools.size());
}

QString attentionHeaderText(int toolCount) {
    if (toolCount == 1) return QStringLiteral("1 tool needs your attention");
    return QStringLiteral("%1 tools need your attention").arg(toolCount);
}

std::vector<IssueAction> issueActions(const ToolIssue& issue, std::optional<PermissionState> state) {
    if (issue.kind == ToolIssue::Kind::shortcuts()) return {IssueAction::reviewShortcuts};
    const std::optional<AppPermission> permission = issue.kind.permissionValue();
    if (!permission) return {};
    const AppPermission p = *permission;
    if (p == AppPermission::batteryHelper) return {IssueAction::installHelper};
    if ((p == AppPermission::screenRecording || p == AppPermission::inputMonitoring) &&
        state == PermissionState::denied)
        return {IssueAction::openSystemSettings, IssueAction::quitAndReopen};
    return {IssueAction::allow};
}

QString issueActionTitle(IssueAction action) {
    switch (action) {
    case IssueAction::reviewShortcuts: return QStringLiteral("Review Shortcuts");
    case IssueAction::installHelper: return QStringLiteral("Install Helper…");
    case IssueAction::openSystemSettings: return QStringLiteral("Open System Settings");
    case IssueAction::quitAndReopen: return QStringLiteral("Quit & Reopen");
    case IssueAction::allow: return QStringLiteral("Allow…");
    }
    return {};
}

QString relaunchHelp(AppPermission permission) {
    return QStringLiteral("macOS applies ") + title(permission) + QStringLiteral(" after Vantrel starts again");
}

int quickActionCardCount(const ToolReader& directory) {
    int count = 1;
    for (ToolID tool : {ToolID::capture, ToolID::textFromScreen, ToolID::colorPicker})
        if (!isUnreleased(tool)) ++count;
    (void)directory;
    return count;
}

namespace {
QString shortcutText(const std::function<std::optional<KeyCombo>()>& get) {
    const std::optional<KeyCombo> combo = get ? get() : std::nullopt;
    return combo ? combo->displayString() : QStringLiteral("No shortcut");
}
bool ask(const std::function<bool()>& f) { return f && f(); }
} // namespace

std::vector<QuickActionCard> quickActionCards(const ToolReader& directory, const QuickActionServices& s) {
    (void)directory;
    std::vector<QuickActionCard> out;
    using K = QuickActionCard::Kind;
    if (!isUnreleased(ToolID::capture))
        out.push_back({K::capture, info(ToolID::capture).symbol, QStringLiteral("Capture screen"),
                       shortcutText(s.screenshotShortcut)});
    if (!isUnreleased(ToolID::textFromScreen))
        out.push_back({K::copyText, info(ToolID::textFromScreen).symbol, QStringLiteral("Copy screen text"),
                       ask(s.textFromScreenIsOn) ? shortcutText(s.textFromScreenShortcut)
                                                 : QStringLiteral("Turn on to use")});
    if (!isUnreleased(ToolID::colorPicker))
        out.push_back({K::pickColour, info(ToolID::colorPicker).symbol, QStringLiteral("Pick a colour"),
                       ask(s.colorPickerIsOn) ? shortcutText(s.colorPickerShortcut) : QStringLiteral("Turn on to use")});
    if (ask(s.keepAwakeIsOn)) {
        std::optional<QString> summary = s.keepAwakeHoldSummary ? s.keepAwakeHoldSummary() : std::nullopt;
        out.push_back({K::turnOffKeepAwake, QStringLiteral("cup.and.saucer.fill"), QStringLiteral("Turn off Keep Awake"),
                       summary.value_or(QStringLiteral("On"))});
    } else {
        out.push_back({K::keepAwake, info(ToolID::keepAwake).symbol, QStringLiteral("Keep Mac awake"),
                       QStringLiteral("Choose duration")});
    }
    return out;
}

} // namespace vantrel
