#include "model/directory/tool_directory.h"

#include "model/navigation/app_navigator.h"
#include "model/permissions/permission_center.h"
#include "model/settings/app_settings_store.h"
#include "kit/base/clock.h"

#include <QMetaMethod>
#include <algorithm>

namespace vantrel {

namespace {

template <class T>
T ask(const std::function<T()>& hook, T fallback = T{}) {
    return hook ? hook() : fallback;
}

bool isTrackpadTool(ToolID tool) { return tool == ToolID::middleClick || tool == ToolID::gestures; }

} // namespace

ToolDirectory::ToolDirectory(Members members, QObject* parent)
    : ToolReader(parent), m_members(std::move(members)) {
    if (m_members.permissions) {
        connect(m_members.permissions, &PermissionCenter::changed, this, &ToolDirectory::changed);
        QPointer<ToolDirectory> weak(this);
        PermissionCenter* center = m_members.permissions;
        // Battery Care's own reading once its store exists, else the system's.
        auto fallback = center->batteryHelperState;
        center->batteryHelperState = [weak, fallback] {
            if (weak) {
                if (const ToolHooks* h = weak->hooks(ToolID::batteryCare); h && h->helperState) return h->helperState();
            }
            return fallback ? fallback() : BatteryHelperInstallState::notInstalled;
        };
        center->openBatteryCare = [weak] {
            if (weak) weak->open(SidebarItem::tool(ToolID::batteryCare));
        };
    }
    if (m_members.appSettings)
        connect(m_members.appSettings, &AppSettingsStore::changed, this, &ToolDirectory::changed);
}

ToolDirectory::~ToolDirectory() = default;

// ---- registration ----

void ToolDirectory::registerTool(ToolID tool, ToolHooks hooks, QObject* store) {
    unregisterTool(tool);
    m_tools[tool] = std::move(hooks);
    if (store) {
        auto& connections = m_connections[tool];
        int index = store->metaObject()->indexOfSignal("changed()");
        if (index >= 0)
            connections.push_back(connect(store, store->metaObject()->method(index), this,
                                          metaObject()->method(metaObject()->indexOfSignal("changed()"))));
        connections.push_back(connect(store, &QObject::destroyed, this, [this, tool] { unregisterTool(tool); }));
    }
    Q_EMIT changed();
}

void ToolDirectory::unregisterTool(ToolID tool) {
    if (auto it = m_connections.find(tool); it != m_connections.end()) {
        for (const auto& c : it->second) disconnect(c);
        m_connections.erase(it);
    }
    if (m_tools.erase(tool)) Q_EMIT changed();
}

bool ToolDirectory::isRegistered(ToolID tool) const { return m_tools.count(tool) > 0; }

const ToolHooks* ToolDirectory::hooks(ToolID tool) const {
    auto it = m_tools.find(tool);
    return it == m_tools.end() ? nullptr : &it->second;
}

void ToolDirectory::setShortcutEntries(std::function<std::vector<ToolShortcutEntry>(ToolID)> provider) {
    m_shortcutEntries = std::move(provider);
    Q_EMIT changed();
}

std::vector<ToolShortcutEntry> ToolDirectory::shortcutEntries(ToolID tool) const {
    if (!m_shortcutEntries || !isRegistered(tool)) return {};
    return m_shortcutEntries(tool);
}

// ---- visibility and switching ----

bool ToolDirectory::batteryFlag() const {
    if (!m_battery) m_battery = ask(m_members.machine.readsBattery);
    return *m_battery;
}

bool ToolDirectory::hasTrackpad() const { return ask(m_members.machine.hasTrackpad); }

bool ToolDirectory::isAvailable(ToolID tool) const {
    const MachineFacts machine{[this] { return hasTrackpad(); }, [this] { return batteryFlag(); }};
    return isAvailable(tool, machine, [this](ToolID t) { return isRegistered(t); });
}

bool ToolDirectory::isAvailable(ToolID tool, const MachineFacts& machine,
                                const std::function<bool(ToolID)>& isRegistered) {
    if (isUnreleased(tool)) return false;
    if (isTrackpadTool(tool) && !(machine.hasTrackpad && machine.hasTrackpad())) return false;
    if (tool == ToolID::batteryCare && !(machine.readsBattery && machine.readsBattery())) return false;
    // A parent page has no store of its own: it is there while one of its parts is.
    auto partsOf = parts(tool);
    if (!partsOf.empty())
        return std::any_of(partsOf.begin(), partsOf.end(),
                           [&](ToolID part) { return isAvailable(part, machine, isRegistered); });
    return isRegistered && isRegistered(tool);
}

bool ToolDirectory::hasSwitch(ToolID tool) {
    switch (tool) {
    case ToolID::diskCleanup:
    case ToolID::fileConverter:
    case ToolID::capture:
    case ToolID::windowManager:
    case ToolID::keyboardCleanMode:
    case ToolID::mouseAndCursor:
    case ToolID::screenShareShield:
    case ToolID::batteryCare: return false;
    default: return true;
    }
}

std::optional<bool> ToolDirectory::isOn(ToolID tool) const {
    if (!hasSwitch(tool)) return std::nullopt;
    const ToolHooks* h = hooks(tool);
    return h ? ask(h->isOn) : false;
}

void ToolDirectory::setOn(bool on, ToolID tool) {
    auto current = isOn(tool);
    if (current && *current == on) return;
    if (!hasSwitch(tool)) return;
    if (const ToolHooks* h = hooks(tool); h && h->setOn) {
        auto setter = h->setOn; // the store may re-register while switching
        setter(on);
    }
}

void ToolDirectory::open(const SidebarItem& item) {
    SidebarItem target = item;
    if (auto tool = item.toolID(); tool && (isUnreleased(*tool) || !isAvailable(*tool))) {
        // Held back or not built: no page to show. Trackpad and battery tools
        // keep their page, which explains what is missing.
        bool unbuilt = !isUnreleased(*tool) && parts(*tool).empty() && !isRegistered(*tool);
        if (isUnreleased(*tool) || unbuilt) target = SidebarItem::overview();
    }
    if (m_members.navigator) m_members.navigator->post(target);
}

// ---- status, issues, notes ----

std::optional<QString> ToolDirectory::pauseLine(const std::optional<QDateTime>& until, const QDateTime& now,
                                                const QLocale& locale) {
    if (!until || !until->isValid() || *until <= now) return std::nullopt;
    if (now.secsTo(*until) >= 31'536'000) return QStringLiteral("Paused");
    QDateTime local = until->toLocalTime();
    QString when;
    if (local.date() == now.toLocalTime().date())
        when = locale.toString(local.time(), QLocale::ShortFormat);
    else
        when = locale.toString(local.date(), QStringLiteral("ddd")) + u' ' +
               locale.toString(local.time(), QLocale::ShortFormat);
    return QStringLiteral("Paused until ") + when;
}

std::optional<QString> ToolDirectory::pausedNote(ToolID tool) const {
    const ToolHooks* h = hooks(tool);
    if (!h) return std::nullopt;
    switch (tool) {
    case ToolID::clipboardHistory:
    case ToolID::textSnippets:
    case ToolID::mouseFixes:
    case ToolID::middleClick:
    case ToolID::autoQuit: {
        QDateTime now = m_members.clock ? m_members.clock->now() : QDateTime::currentDateTimeUtc();
        return pauseLine(ask(h->pausedUntil), now, locale());
    }
    case ToolID::hyperKey:
        if (ask(h->remapCondition).state == RemapCondition::State::pausedForCleaning)
            return QStringLiteral("Paused while the keyboard is being cleaned");
        return std::nullopt;
    default: return std::nullopt;
    }
}

std::optional<QString> ToolDirectory::activityNote(ToolID tool) const {
    const ToolHooks* h = hooks(tool);
    if (!h) return std::nullopt;
    switch (tool) {
    case ToolID::capture:
        if (ask(h->isRecording)) return QStringLiteral("Recording");
        break;
    case ToolID::notchHub:
        if (auto title = ask(h->runningTimerTitle)) return *title + QStringLiteral(" running");
        break;
    case ToolID::windowSnapping:
        if (ask(h->isOn) && ask(h->hasAccessibility) && ask(h->focusDimOn)) return QStringLiteral("Focus Dim on");
        break;
    case ToolID::keyboardCleanMode:
        if (ask(h->isCleaning)) return QStringLiteral("Cleaning");
        break;
    case ToolID::audioSwitcher:
        if (auto text = ask(h->micStatusText)) return *text;
        if (ask(h->allAppsMuted)) return QStringLiteral("Apps muted");
        if (ask(h->nightMode)) return QStringLiteral("Night mode");
        break;
    case ToolID::keepAwake:
        if (auto summary = ask(h->holdSummary)) {
            QString line = *summary;
            if (line.startsWith(QStringLiteral("Until "))) line.replace(0, 1, u'u');
            return line;
        }
        break;
    case ToolID::batteryCare:
        if (auto percent = ask(h->batteryPercent))
            return QString::number(*percent) + QStringLiteral("% · ") + ask(h->batteryStatusLine);
        break;
    default: break;
    }
    for (const auto& entry : shortcutEntries(tool)) {
        if (entry.hasNote) continue;
        if (auto combo = ask(entry.get)) return combo->displayString();
    }
    return std::nullopt;
}

void ToolDirectory::appendOwnIssues(ToolID tool, std::vector<ToolIssue>& out) const {
    const ToolHooks* h = hooks(tool);
    if (!h) return;
    using Kind = ToolIssue::Kind;
    switch (tool) {
    case ToolID::cursorSpotlight:
        if (ask(h->showsKeystrokes) && ask(h->keysNeedPermission))
            out.push_back({tool, Kind::permission(AppPermission::inputMonitoring),
                           QStringLiteral("Showing keys needs Input Monitoring")});
        break;
    case ToolID::hyperKey: {
        RemapCondition condition = ask(h->remapCondition);
        if (condition.state != RemapCondition::State::on) break;
        for (auto problem : condition.problems) {
            switch (problem) {
            case RemapCondition::Problem::cantRemap:
                out.push_back({tool, Kind::problem(), QStringLiteral("Can't remap keys on this macOS")});
                break;
            case RemapCondition::Problem::remapsRefused:
                out.push_back({tool, Kind::problem(), QStringLiteral("Remaps not accepted by macOS")});
                break;
            case RemapCondition::Problem::hyperNeedsAccess:
                out.push_back({tool, Kind::permission(AppPermission::accessibility),
                               QStringLiteral("Hyper needs Accessibility")});
                break;
            }
        }
        break;
    }
    case ToolID::keepAwake:
        if (h->holdProblem)
            if (std::optional<QString> problem = h->holdProblem()) out.push_back({tool, Kind::problem(), *problem});
        break;
    case ToolID::screenShareShield:
        if (ask(h->isSharing) && m_members.permissions &&
            m_members.permissions->state(AppPermission::screenRecording) != PermissionState::allowed)
            out.push_back({tool, Kind::permission(AppPermission::screenRecording),
                           QStringLiteral("Share Window needs Screen & System Audio Recording")});
        break;
    default: break;
    }
}

std::vector<ToolIssue> ToolDirectory::issues(ToolID tool) const {
    std::vector<ToolIssue> out;
    auto partsOf = parts(tool);
    if (!partsOf.empty()) {
        for (ToolID part : partsOf) {
            auto partIssues = issues(part);
            out.insert(out.end(), partIssues.begin(), partIssues.end());
        }
        return out;
    }
    if (!isAvailable(tool)) return out;
    if (isOn(tool) == false) return out;

    const ToolHooks* h = hooks(tool);
    for (const auto& need : permissionNeeds(tool)) {
        if (!need.isRequired) continue;
        PermissionState state =
            m_members.permissions ? m_members.permissions->state(need.permission) : PermissionState::unknown;
        if (state == PermissionState::allowed) continue;
        QString text;
        if (need.permission == AppPermission::batteryHelper) {
            auto helper = h ? ask(h->helperState, BatteryHelperInstallState::notInstalled)
                            : BatteryHelperInstallState::notInstalled;
            switch (helper) {
            case BatteryHelperInstallState::needsUpdate: text = QStringLiteral("Replace the old charging helper"); break;
            case BatteryHelperInstallState::needsApproval:
                text = QStringLiteral("Allow the charging helper in Login Items");
                break;
            case BatteryHelperInstallState::notInstalled:
            case BatteryHelperInstallState::installed:
                text = QStringLiteral("Install the helper to limit charging");
                break;
            }
        } else {
            text = QStringLiteral("Needs ") + title(need.permission);
        }
        out.push_back({tool, ToolIssue::Kind::permission(need.permission), text});
    }

    appendOwnIssues(tool, out);

    std::vector<QString> unusable;
    for (const auto& entry : shortcutEntries(tool))
        if (ask(entry.problem)) unusable.push_back(entry.title);
    if (unusable.size() == 1)
        out.push_back({tool, ToolIssue::Kind::shortcuts(),
                       QStringLiteral("“") + unusable.front() + QStringLiteral("” shortcut can't be used")});
    else if (unusable.size() > 1)
        out.push_back({tool, ToolIssue::Kind::shortcuts(),
                       QString::number(unusable.size()) + QStringLiteral(" shortcuts can't be used")});

    if (tool == ToolID::batteryCare && h && ask(h->hasLegacyHelper)) {
        auto helperKind = ToolIssue::Kind::permission(AppPermission::batteryHelper);
        bool listed = std::any_of(out.begin(), out.end(), [&](const ToolIssue& i) { return i.kind == helperKind; });
        if (!listed) out.push_back({tool, helperKind, QStringLiteral("Remove the old charging helper")});
    }
    return out;
}

// ---- quick actions ----

std::optional<QuickAction> ToolDirectory::makeQuickAction(const QString& id, ToolID tool, const QString& title,
                                                          const QString& symbol) const {
    const ToolHooks* h = hooks(tool);
    if (!h || !isAvailable(tool)) return std::nullopt;
    auto it = h->quickActions.find(id);
    if (it == h->quickActions.end()) return std::nullopt;
    const QuickActionHooks& q = it->second;
    std::optional<KeyCombo> shortcut;
    if (!ask(q.shortcutCleared)) shortcut = ask(q.shortcut);

    QPointer<const ToolDirectory> weak(this);
    auto run = [weak, tool, id] {
        if (!weak) return;
        const ToolHooks* now = weak->hooks(tool);
        if (!now) return;
        auto found = now->quickActions.find(id);
        if (found == now->quickActions.end()) return;
        const QuickActionHooks& hooksNow = found->second;
        // Clipboard history acts only while it is on.
        if (tool == ToolID::clipboardHistory && !weak->isOn(tool).value_or(false)) return;
        auto work = ask(hooksNow.isActive) ? hooksNow.stop : hooksNow.start;
        if (work) work();
    };
    return QuickAction{id, title, symbol, tool, shortcut, run};
}

std::vector<QuickAction> ToolDirectory::quickActions() const {
    std::vector<QuickAction> out;
    auto add = [&](std::optional<QuickAction> action) {
        if (action) out.push_back(std::move(*action));
    };
    auto active = [this](ToolID tool, const char* id) {
        const ToolHooks* h = hooks(tool);
        if (!h) return false;
        auto it = h->quickActions.find(QString::fromLatin1(id));
        return it != h->quickActions.end() && ask(it->second.isActive);
    };
    auto on = [this](ToolID tool) { return isOn(tool).value_or(false); };

    if (!isUnreleased(ToolID::capture)) {
        add(makeQuickAction("capture", ToolID::capture, "Capture Area", "camera.viewfinder"));
        add(makeQuickAction("record", ToolID::capture,
                            active(ToolID::capture, "record") ? "Stop Recording" : "Record Screen", "record.circle"));
    }
    if (!isUnreleased(ToolID::textFromScreen) && on(ToolID::textFromScreen))
        add(makeQuickAction("text", ToolID::textFromScreen, "Copy Text", "text.viewfinder"));
    if (!isUnreleased(ToolID::colorPicker) && on(ToolID::colorPicker))
        add(makeQuickAction("colour", ToolID::colorPicker, "Pick Colour", "eyedropper"));
    if (!isUnreleased(ToolID::screenRuler) && on(ToolID::screenRuler))
        add(makeQuickAction("ruler", ToolID::screenRuler, "Measure Screen", "ruler"));
    if (on(ToolID::clipboardHistory))
        add(makeQuickAction("clipboard", ToolID::clipboardHistory, "Clipboard History", "doc.on.clipboard"));
    if (on(ToolID::fileShelf))
        add(makeQuickAction("shelf", ToolID::fileShelf,
                            active(ToolID::fileShelf, "shelf") ? "Hide File Shelf" : "Show File Shelf", "tray.full"));
    if (const ToolHooks* h = hooks(ToolID::keepAwake); h && isAvailable(ToolID::keepAwake)) {
        bool awake = on(ToolID::keepAwake);
        QPointer<ToolDirectory> weak(const_cast<ToolDirectory*>(this));
        std::optional<KeyCombo> shortcut;
        if (auto it = h->quickActions.find(QStringLiteral("awake")); it != h->quickActions.end())
            shortcut = ask(it->second.shortcut);
        out.push_back(QuickAction{QStringLiteral("awake"), awake ? "Turn Off Keep Awake" : "Keep Awake",
                                  awake ? "cup.and.saucer.fill" : "cup.and.saucer", ToolID::keepAwake, shortcut,
                                  [weak] {
                                      if (!weak) return;
                                      bool nowOn = weak->isOn(ToolID::keepAwake).value_or(false);
                                      weak->setOn(!nowOn, ToolID::keepAwake);
                                  }});
    }
    add(makeQuickAction("clean", ToolID::keyboardCleanMode, "Clean Keyboard", "sparkles"));
    return out;
}

} // namespace vantrel
