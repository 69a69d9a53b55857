#include "shell/pages/page_model.h"

#include "model/settings/app_settings.h"
#include "kit/base/relative_date.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <algorithm>
#include <set>

namespace vantrel {

QString joinedList(const QStringList& items) { return QLocale().createSeparatedList(items); }

// ---- Permissions page

std::vector<AppPermission> listedPermissions(const ToolReader& directory) {
    std::set<AppPermission> used;
    for (ToolID tool : directory.visibleTools())
        for (const PermissionNeed& need : permissionNeeds(tool)) used.insert(need.permission);
    std::vector<AppPermission> out;
    for (AppPermission p : allAppPermissions())
        if (used.count(p)) out.push_back(p);
    return out;
}

std::vector<PermissionUser> permissionUsers(const ToolReader& directory, AppPermission permission) {
    std::vector<PermissionUser> out;
    for (ToolID tool : directory.visibleTools())
        for (const PermissionNeed& need : permissionNeeds(tool))
            if (need.permission == permission) {
                out.push_back({tool, need});
                break;
            }
    return out;
}

int allowedCount(const std::vector<AppPermission>& listed, const std::map<AppPermission, PermissionState>& states) {
    int n = 0;
    for (AppPermission p : listed) {
        auto it = states.find(p);
        if (it != states.end() && it->second == PermissionState::allowed) ++n;
    }
    return n;
}

QString permissionsSummary(int allowed, int listed) {
    return QStringLiteral("%1 of %2 allowed. Each tool asks only for what it needs, the first time you use it. "
                          "Nothing leaves your Mac.")
        .arg(allowed)
        .arg(listed);
}

PermissionBadge permissionBadge(AppPermission permission, PermissionState state) {
    const bool helper = permission == AppPermission::batteryHelper;
    switch (state) {
    case PermissionState::allowed:
        return {QStringLiteral("checkmark.circle.fill"), helper ? QStringLiteral("Installed") : QStringLiteral("Allowed")};
    case PermissionState::denied:
        return {QStringLiteral("xmark.circle.fill"), helper ? QStringLiteral("Not installed") : QStringLiteral("Not allowed")};
    case PermissionState::notAsked:
        return {QStringLiteral("circle.dashed"), helper ? QStringLiteral("Not installed") : QStringLiteral("Not asked yet")};
    case PermissionState::unknown:
        return {QStringLiteral("questionmark.circle"),
                helper ? QStringLiteral("Not installed") : QStringLiteral("Asked when first used")};
    }
    return {};
}

std::optional<QString> chipNote(const PermissionUser& user, AppPermission permission) {
    if (auto note = permissionScope(user.tool, permission)) return note;
    if (user.need.isRequired) return std::nullopt;
    return QStringLiteral("optional");
}

std::vector<PermissionAction> permissionActions(AppPermission permission, PermissionState state) {
    if (state == PermissionState::allowed) return {};
    if (permission == AppPermission::automation) return {PermissionAction::openAutomationSettings};
    if (permission == AppPermission::batteryHelper) return {PermissionAction::installInBatteryCare};
    std::vector<PermissionAction> out;
    out.push_back(state == PermissionState::notAsked ? PermissionAction::allow : PermissionAction::openSystemSettings);
    if (permission == AppPermission::screenRecording || permission == AppPermission::inputMonitoring)
        out.push_back(PermissionAction::quitAndReopen);
    return out;
}

// ---- Keyboard Shortcuts page

namespace {
std::optional<KeyCombo> current(const ShortcutEntry& e) { return e.get ? e.get() : std::nullopt; }
std::optional<QString> problemOf(const ShortcutEntry& e) { return e.problem ? e.problem() : std::nullopt; }
} // namespace

bool shortcutMatches(const ShortcutEntry& entry, const QString& search) {
    QStringList pieces;
    QString piece;
    for (QChar c : search.toLower()) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('+')) {
            if (!piece.isEmpty()) pieces.append(piece);
            piece.clear();
        } else {
            piece.append(c);
        }
    }
    if (!piece.isEmpty()) pieces.append(piece);
    if (pieces.isEmpty()) return true;

    const std::optional<KeyCombo> combo = current(entry);
    const QString keyText = combo ? combo->displayString().toLower() : QString();
    const QString haystack =
        QStringList{info(entry.tool).name, entry.title, entry.group.value_or(QString()), keyText}.join(QLatin1Char(' ')).toLower();

    static const std::map<QString, QString> modifierWords{
        {QStringLiteral("cmd"), QStringLiteral("⌘")},     {QStringLiteral("command"), QStringLiteral("⌘")},
        {QStringLiteral("shift"), QStringLiteral("⇧")},   {QStringLiteral("opt"), QStringLiteral("⌥")},
        {QStringLiteral("option"), QStringLiteral("⌥")},  {QStringLiteral("alt"), QStringLiteral("⌥")},
        {QStringLiteral("ctrl"), QStringLiteral("⌃")},    {QStringLiteral("control"), QStringLiteral("⌃")}};
    for (const QString& p : pieces) {
        auto word = modifierWords.find(p);
        if (word != modifierWords.end()) {
            if (!keyText.contains(word->second)) return false;
            continue;
        }
        if (haystack.contains(p)) continue;
        if (p.size() > 5 || keyText.isEmpty()) return false;
        for (QChar c : p)
            if (!keyText.contains(c)) return false;
    }
    return true;
}

std::vector<ShortcutEntry> allShortcutEntries(const ToolReader& directory, const ShortcutServices& services) {
    std::vector<ShortcutEntry> out;
    if (!services.catalogue) return out;
    for (ToolID tool : directory.visibleTools())
        for (ShortcutEntry& e : services.catalogue(tool)) out.push_back(std::move(e));
    return out;
}

std::vector<ShortcutBlockModel> shownShortcutBlocks(const std::vector<ShortcutEntry>& all, const QString& search,
                                                    bool problemsOnly) {
    std::vector<ShortcutBlockModel> blocks;
    for (const ShortcutEntry& e : all) {
        if (!shortcutMatches(e, search)) continue;
        if (problemsOnly && !problemOf(e)) continue;
        if (blocks.empty() || blocks.back().tool != e.tool) blocks.push_back({e.tool, {}});
        blocks.back().entries.push_back(e);
    }
    return blocks;
}

ShortcutSummary shortcutSummary(const std::vector<ShortcutEntry>& all) {
    int set = 0;
    int problems = 0;
    for (const ShortcutEntry& e : all) {
        if (current(e)) ++set;
        if (problemOf(e)) ++problems;
    }
    if (problems > 0)
        return {QStringLiteral("%1 shortcuts set. %2 can't be used: macOS or another app has the keys.").arg(set).arg(problems),
                true};
    return {QStringLiteral("%1 shortcuts set, and all of them work.").arg(set), false};
}

ShortcutDivider shortcutDivider(const std::vector<ShortcutEntry>& entries, std::size_t index) {
    const ShortcutEntry& e = entries[index];
    if (index == 0) {
        if (!e.group) return {};
        for (const ShortcutEntry& other : entries)
            if (other.group != e.group) return {e.group, false};
        return {};
    }
    const ShortcutEntry& previous = entries[index - 1];
    if (!e.group || previous.group == e.group) return {std::nullopt, true};
    return {e.group, false};
}

void restoreShortcutDefaults(const std::vector<ShortcutEntry>& entries) {
    for (const ShortcutEntry& e : entries) {
        if (!e.set) continue;
        const std::optional<KeyCombo> now = current(e);
        const bool differ = now.has_value() != e.defaultCombo.has_value() ||
                            (now && e.defaultCombo && !now->sameKeys(*e.defaultCombo));
        if (differ) e.set(e.defaultCombo);
    }
}

std::optional<QString> checkShortcut(const KeyCombo& combo, const ShortcutEntry& entry,
                                     const std::vector<ShortcutEntry>& toolEntries, const ShortcutServices& services) {
    if (entry.validate) return entry.validate(combo);
    for (const ShortcutEntry& other : toolEntries) {
        if (other.tool != entry.tool || other.id == entry.id) continue;
        const std::optional<KeyCombo> theirs = current(other);
        if (theirs && theirs->sameKeys(combo))
            return combo.displayString() + QStringLiteral(" is already ") + info(entry.tool).name +
                   QStringLiteral("'s “") + other.title + QStringLiteral("” shortcut. Try a different one.");
    }
    if (services.recorderProblem) return services.recorderProblem(combo, entry.clashName);
    return std::nullopt;
}

// ---- General page

QString toolsOnDetail(const std::vector<ToolID>& on) {
    if (on.empty()) return QStringLiteral("No tools are on.");
    QStringList names;
    for (std::size_t i = 0; i < on.size() && i < 6; ++i) names.append(info(on[i]).name);
    QString text = QString::number(on.size()) + QStringLiteral(" on: ") + joinedList(names);
    if (on.size() >= 7) text += QStringLiteral(" and more");
    return text + QStringLiteral(". Each can be turned on again on the Overview or its page.");
}

QString turnOffAllTitle(int count) { return QStringLiteral("Turn off all ") + QString::number(count) + QStringLiteral(" tools?"); }

std::vector<ToolID> moreMenuTools(const ToolReader& directory) {
    std::vector<ToolID> out;
    for (ToolID tool : directory.visibleTools())
        if (tool != ToolID::menuBarCalendar && parts(tool).empty()) out.push_back(tool);
    return out;
}

const std::vector<ToolID>& ownMenuItemTools() {
    static const std::vector<ToolID> list{ToolID::menuBarCalendar, ToolID::menuBarStats, ToolID::audioSwitcher,
                                          ToolID::displayControl};
    return list;
}

const std::vector<ToolID>& defaultMenuTiles() {
    static const std::vector<ToolID> list{ToolID::keepAwake,      ToolID::windowSnapping,  ToolID::clipboardHistory,
                                          ToolID::keyboardSounds, ToolID::cursorSpotlight, ToolID::notchHub,
                                          ToolID::textSnippets,   ToolID::audioSwitcher};
    return list;
}

std::vector<ToolID> currentMenuTiles(const AppSettings& settings, const ToolReader& directory) {
    const std::vector<ToolID>& source = settings.menuTiles ? *settings.menuTiles : defaultMenuTiles();
    std::vector<ToolID> out;
    for (ToolID tool : source) {
        if (!directory.isAvailable(tool) || !directory.isOn(tool).has_value()) continue;
        out.push_back(tool);
        if (int(out.size()) == kMenuTileLimit) break;
    }
    return out;
}

std::vector<ToolID> menuTileCandidates(const ToolReader& directory) {
    std::vector<ToolID> out;
    for (ToolID tool : directory.visibleTools())
        if (directory.isOn(tool).has_value()) out.push_back(tool);
    return out;
}

std::vector<ToolID> toggledMenuTiles(std::vector<ToolID> current, ToolID tool, bool on) {
    if (on) current.push_back(tool);
    else std::erase(current, tool);
    if (int(current.size()) > kMenuTileLimit) current.resize(kMenuTileLimit);
    return current;
}

QString loginDetail(const std::optional<QString>& problem, bool needsApproval) {
    if (problem) return *problem;
    if (needsApproval) return QStringLiteral("Waiting for you to allow Vantrel in System Settings › General › Login Items.");
    return QStringLiteral("Shortcuts, the menu bar and tools that run in the background are ready as soon as you log in.");
}

QString dataRowDetail(std::optional<qint64> size) {
    const QString amount = size ? QLocale().formattedDataSize(*size, 1, QLocale::DataSizeTraditionalFormat)
                                : QStringLiteral("…");
    return QStringLiteral("History, captures, snippets, palettes and recordings: ") + amount +
           QStringLiteral(" in Application Support › Vantrel.");
}

QString lastCheckText(const std::optional<QDateTime>& lastCheck, const QDateTime& now) {
    if (!lastCheck) return QStringLiteral("Not checked yet.");
    return QStringLiteral("Last checked ") + relativeDateText(*lastCheck, now) + QLatin1Char('.');
}

// ---- About page

std::vector<ToolID> powerRowTools(ToolPower power) {
    std::vector<ToolID> released;
    for (ToolID tool : tools(power))
        if (!isUnreleased(tool)) released.push_back(tool);
    std::vector<ToolID> pages;
    for (ToolID tool : released)
        if (!parent(tool)) pages.push_back(tool);
    return pages.empty() ? released : pages;
}

QString powerTitle(ToolPower power) {
    switch (power) {
    case ToolPower::doors: return QStringLiteral("The Ways In");
    case ToolPower::sees: return QStringLiteral("It Sees");
    case ToolPower::moves: return QStringLiteral("It Moves");
    case ToolPower::keeps: return QStringLiteral("It Keeps");
    case ToolPower::cares: return QStringLiteral("It Cares");
    }
    return {};
}

QString powerSymbol(ToolPower power) {
    switch (power) {
    case ToolPower::doors: return QStringLiteral("door.left.hand.open");
    case ToolPower::sees: return QStringLiteral("eye");
    case ToolPower::moves: return QStringLiteral("hand.point.up.left");
    case ToolPower::keeps: return QStringLiteral("tray.2");
    case ToolPower::cares: return QStringLiteral("heart");
    }
    return {};
}

QString powerCaption(ToolPower power) {
    switch (power) {
    case ToolPower::doors: return QStringLiteral("One shortcut, the notch and the menu bar reach everything.");
    case ToolPower::sees: return QStringLiteral("Captures, copies text and colours, and measures what's on screen.");
    case ToolPower::moves: return QStringLiteral("Windows, keys, the pointer, sound and displays do what you mean.");
    case ToolPower::keeps: return QStringLiteral("What you copy, type again and drag around is there when you need it.");
    case ToolPower::cares: return QStringLiteral("Looks after your disk, battery, privacy and focus without being asked.");
    }
    return {};
}

QString versionLine(const QVariantMap& infoDictionary) {
    auto text = [&](const char* key, const char* fallback) -> QString {
        const QVariant v = infoDictionary.value(QString::fromLatin1(key));
        return v.typeId() == QMetaType::QString ? v.toString() : QString::fromLatin1(fallback);
    };
    return QStringLiteral("Version ") + text("CFBundleShortVersionString", "1.0") + QStringLiteral(" (") +
           text("CFBundleVersion", "1") + QLatin1Char(')');
}

CreditsFile loadCredits(CreditsKind kind, const QString& resourcesDir) {
    const bool notices = kind == CreditsKind::notices;
    CreditsFile file{notices ? QStringLiteral("Open Source Notices") : QStringLiteral("Keyboard Sound Credits"),
                     QString::fromUtf8(kCreditsMissingText)};
    if (resourcesDir.isEmpty()) return file;
    const QDir root(resourcesDir);
    QStringList candidates;
    if (notices) candidates << root.filePath(QStringLiteral("Bundled/THIRD_PARTY_NOTICES.md"))
                            << root.filePath(QStringLiteral("THIRD_PARTY_NOTICES.md"));
    else candidates << root.filePath(QStringLiteral("CREDITS.md"));
    for (const QString& path : candidates) {
        if (!QFileInfo(path).isFile()) continue;
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) file.text = QString::fromUtf8(f.readAll());
        break; // the first found is the one; a failed read keeps the missing text
    }
    return file;
}

// ---- AI agents page

QString agentClientDescription(MCPInstaller::Client client) {
    switch (client) {
    case MCPInstaller::Client::claude: return QStringLiteral("Adds Vantrel's MCP server for every project. Restart Claude Code after.");
    case MCPInstaller::Client::codex: return QStringLiteral("Adds it to Codex's config.toml (backed up first).");
    case MCPInstaller::Client::cursor: return QStringLiteral("Adds it to Cursor's global mcp.json (backed up first).");
    }
    return {};
}

QString agentOutcomeText(const MCPInstaller::Outcome& outcome) {
    return outcome.ok ? QStringLiteral("Connected: ") + outcome.message : outcome.message;
}

// ---- Welcome tour

const std::vector<ToolID>& welcomeToolList() {
    static const std::vector<ToolID> list{
        ToolID::commandBar,     ToolID::notchHub,     ToolID::textFromScreen, ToolID::colorPicker,
        ToolID::windowSnapping, ToolID::windowSwitcher, ToolID::appHotkeys,   ToolID::mouseFixes,
        ToolID::gestures,       ToolID::keyboardSounds, ToolID::clipboardHistory, ToolID::textSnippets,
        ToolID::fileShelf,      ToolID::menuBarStats, ToolID::keepAwake};
    return list;
}

std::vector<ToolID> welcomeOfferedTools(const ToolReader& directory) {
    std::vector<ToolID> out;
    for (ToolID tool : welcomeToolList())
        if (directory.isAvailable(tool) && directory.isOn(tool).has_value()) out.push_back(tool);
    return out;
}

namespace {
std::vector<ToolID> permissionTools(const ToolReader& directory, const std::set<ToolID>& chosen) {
    std::vector<ToolID> out;
    for (ToolID tool : chosen)
        if (directory.isAvailable(tool)) out.push_back(tool);
    if (!chosen.count(ToolID::capture) && directory.isAvailable(ToolID::capture)) out.push_back(ToolID::capture);
    return out;
}
} // namespace

std::vector<AppPermission> welcomeNeededPermissions(const ToolReader& directory, const std::set<ToolID>& chosen) {
    std::set<AppPermission> needed;
    for (ToolID tool : permissionTools(directory, chosen))
        for (const PermissionNeed& need : permissionNeeds(tool))
            if (need.isRequired && need.permission != AppPermission::batteryHelper) needed.insert(need.permission);
    return {needed.begin(), needed.end()};
}

QString welcomePermissionLine(const ToolReader& directory, const std::set<ToolID>& chosen,
                              AppPermission permission) {
    QStringList names;
    for (ToolID tool : permissionTools(directory, chosen)) {
        const auto& needs = permissionNeeds(tool);
        if (std::any_of(needs.begin(), needs.end(),
                        [&](const PermissionNeed& n) { return n.isRequired && n.permission == permission; }))
            names.append(info(tool).name);
    }
    names.sort(Qt::CaseInsensitive);
    return QStringLiteral("For ") + joinedList(names);
}

bool welcomeShowsRestartNote(const std::vector<AppPermission>& listed,
                             const std::function<PermissionState(AppPermission)>& state) {
    for (AppPermission p : listed)
        if ((p == AppPermission::screenRecording || p == AppPermission::inputMonitoring) &&
            state(p) != PermissionState::allowed)
            return true;
    return false;
}

QString commandBarCardText(const std::optional<KeyCombo>& shortcut) {
    if (!shortcut) return QStringLiteral("Open it from the menu bar and type what you want.");
    return QStringLiteral("Press ") + shortcut->displayString() +
           QStringLiteral(" in any app and type: an app, \"timer 25\", \"awake 1h\"…");
}

QString notchCardText(bool notchHubIsOn) {
    return notchHubIsOn ? QStringLiteral("Point at the notch for what's happening now: timers, music, agents, files.")
                        : QStringLiteral("Turn on Notch Hub to see what's happening now at the top of the screen.");
}

} // namespace vantrel
