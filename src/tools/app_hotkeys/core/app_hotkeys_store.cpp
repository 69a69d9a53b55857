#include "tools/app_hotkeys/core/app_hotkeys_store.h"

#include "kit/base/clock.h"
#include "kit/base/main_loop.h"
#include "kit/base/work_gate.h"
#include "kit/services/shortcuts/hot_key.h"
#include "platform/apps/app_bundles.h"
#include "platform/apps/launch_services.h"
#include "platform/core/user_defaults.h"
#include "platform/windows/workspace.h"
#include "kit/services/shortcuts/key_texts.h"

#include <QDir>
#include <QFileInfo>
#include <QMultiHash>
#include <QPointer>
#include <QThreadPool>

namespace vantrel {

namespace {
const QString kWarningSymbol = QStringLiteral("exclamationmark.triangle.fill");
} // namespace

AppHotkeysStore::AppHotkeysStore(Dependencies deps, QObject* parent)
    : QObject(parent), m_deps(std::move(deps)), m_gate(std::make_unique<WorkGate>()) {
    if (!m_deps.background) {
        m_deps.background = [gate = m_gate.get()](std::function<void()> job) {
            QThreadPool::globalInstance()->start(gate->guard(std::move(job)));
        };
    }
    m_settings = m_deps.defaults ? AppHotkeysSettings::load(*m_deps.defaults, &m_unreadable) : AppHotkeysSettings();

    QPointer<AppHotkeysStore> self(this);
    AppLauncher::Services services;
    services.loop = m_deps.loop;
    services.workspace = m_deps.workspace;
    services.launchServices = m_deps.launchServices;
    services.ownProcessId = m_deps.ownProcessId;
    services.activateSelf = m_deps.activateSelf;
    // The file-system lookup runs off the main thread; its answer comes back through the loop.
    services.resolve = [background = m_deps.background, loop = m_deps.loop, places = m_deps.places](
                           const AppTarget& target, std::function<void(Resolution)> done) {
        background([loop, places, target, done] {
            Resolution r = AppResolver::resolve(target, places);
            loop->post([done, r] { done(r); });
        });
    };
    m_launcher = std::make_unique<AppLauncher>(std::move(services));

    if (m_deps.shortcuts) {
        m_deps.shortcuts->addGroupOwner(kOwnerName, [self]() -> std::vector<LabelledCombo> {
            return self ? self->ownedShortcuts() : std::vector<LabelledCombo>{};
        });
    }
    if (m_deps.workspace) {
        m_appObserver = m_deps.workspace->observeApps([self](AppLifecycleEvent event, const WorkspaceApp&) {
            if (self && (event == AppLifecycleEvent::activated || event == AppLifecycleEvent::deactivated))
                self->frontmostAppChanged();
        });
    }
    refresh();
    m_restoreProblems = 0;
    for (const auto& [id, s] : m_statuses)
        if (s.kind == BindingStatus::Kind::failed) ++m_restoreProblems;
    resolveApps();
    if (m_restoreProblems > 0) reportRestoreProblems();
}

AppHotkeysStore::~AppHotkeysStore() {
    shutDown();
    if (m_deps.workspace && m_appObserver) m_deps.workspace->removeAppObserver(m_appObserver);
    m_gate->close();
}

// ---- state

void AppHotkeysStore::setSettings(const AppHotkeysSettings& settings) {
    if (settings == m_settings) return;
    const AppHotkeysSettings previous = m_settings;
    m_settings = settings;
    settingsDidChange(previous);
    Q_EMIT changed();
}

void AppHotkeysStore::settingsDidChange(const AppHotkeysSettings& previous) {
    if (m_deps.defaults) {
        // Bytes that could not be read are kept aside before the first save replaces them.
        if (m_unreadable) {
            m_deps.defaults->setValue(QString::fromLatin1(AppHotkeysSettings::kUnreadableKey), *m_unreadable);
            m_unreadable.reset();
        }
        m_settings.save(*m_deps.defaults);
    }
    if (m_settings.isPaused && !previous.isPaused) m_launcher->cancelInFlight();
    refresh();
}

void AppHotkeysStore::setHighlighted(std::optional<QUuid> id) {
    if (m_highlighted == id) return;
    m_highlighted = id;
    Q_EMIT changed();
}

void AppHotkeysStore::setWantsNewBinding(bool wants) {
    if (m_wantsNewBinding == wants) return;
    m_wantsNewBinding = wants;
    Q_EMIT changed();
}

BindingStatus AppHotkeysStore::status(const QUuid& id) const {
    const auto it = m_statuses.find(id);
    return it == m_statuses.end() ? BindingStatus::of(BindingStatus::Kind::off) : it->second;
}

void AppHotkeysStore::togglePause() {
    AppHotkeysSettings s = m_settings;
    s.isPaused = !s.isPaused;
    setSettings(s);
}

int AppHotkeysStore::problemCount() const {
    int count = 0;
    for (const AppBinding& b : m_settings.bindings) {
        const auto r = m_resolutions.find(b.id);
        const bool appProblem = r != m_resolutions.end() && r->second.kind != Resolution::Kind::found;
        if (status(b.id).kind == BindingStatus::Kind::failed || appProblem) ++count;
    }
    return count;
}

std::vector<LabelledCombo> AppHotkeysStore::ownedShortcuts() const {
    std::vector<LabelledCombo> out;
    for (const AppBinding& b : m_settings.bindings)
        if (b.isEnabled) out.push_back({QStringLiteral("App Shortcuts: ") + b.target.name, b.shortcut});
    return out;
}

QString AppHotkeysStore::comboText(const KeyCombo& combo) const { return keytext::compactText(combo, m_deps.layouts); }

// ---- registration and scope

std::optional<QString> AppHotkeysStore::frontmostBundleID() const {
    if (!m_deps.workspace) return std::nullopt;
    const auto pid = m_deps.workspace->frontmostProcessId();
    if (!pid) return std::nullopt;
    const auto app = m_deps.workspace->workspaceApp(*pid);
    if (!app || app->bundleIdentifier.isEmpty()) return std::nullopt;
    return app->bundleIdentifier;
}

void AppHotkeysStore::refresh() {
    const auto front = frontmostBundleID();
    std::map<QUuid, BindingStatus> next;
    std::vector<const AppBinding*> candidates;
    for (const AppBinding& b : m_settings.bindings) {
        if (m_settings.isPaused) next[b.id] = BindingStatus::of(BindingStatus::Kind::paused);
        else if (!b.isEnabled) next[b.id] = BindingStatus::of(BindingStatus::Kind::off);
        else if (!b.scope.admits(front)) next[b.id] = BindingStatus::of(BindingStatus::Kind::waiting);
        else if (m_isRecording || m_shutDown) next[b.id] = BindingStatus::of(BindingStatus::Kind::active);
        else candidates.push_back(&b);
    }
    // By id: an app switch with hundreds of bindings must not compare every pair.
    QMultiHash<QUuid, const AppBinding*> byID;
    byID.reserve(qsizetype(candidates.size()));
    for (const AppBinding* c : candidates) byID.insert(c->id, c);
    std::vector<QUuid> dropped;
    for (const auto& [id, entry] : m_hotKeys) {
        bool keeps = false;
        for (auto it = byID.constFind(id); it != byID.constEnd() && it.key() == id && !keeps; ++it)
            keeps = (*it)->shortcut.sameKeys(entry.combo);
        if (!keeps) dropped.push_back(id);
    }
    for (const QUuid& id : dropped) unregister(id);
    std::map<std::pair<std::uint32_t, std::uint64_t>, const AppBinding*> claimed;
    for (const AppBinding* c : candidates) {
        const auto keys = std::pair(c->shortcut.keyCode, c->shortcut.modifiers);
        if (const auto earlier = claimed.find(keys); earlier != claimed.end()) {
            unregister(c->id);
            next[c->id] = BindingStatus::failed(QStringLiteral("Same shortcut as ") + earlier->second->target.name +
                                                QStringLiteral("."));
            continue;
        }
        claimed[keys] = c;
        if (m_hotKeys.contains(c->id)) {
            next[c->id] = BindingStatus::of(BindingStatus::Kind::active);
        } else if (auto problem = registerBinding(*c)) {
            next[c->id] = BindingStatus::failed(*problem);
        } else {
            next[c->id] = BindingStatus::of(BindingStatus::Kind::active);
        }
    }
    if (next != m_statuses) {
        m_statuses = std::move(next);
        Q_EMIT changed();
    }
}

std::optional<std::uint32_t> AppHotkeysStore::nextFreeID() {
    // The lowest number not in use: walk the sorted set to its first gap.
    std::uint32_t n = kFirstNumber;
    for (auto it = m_usedIDs.lower_bound(kFirstNumber); it != m_usedIDs.end() && *it == n; ++it) ++n;
    if (n > kLastNumber) return std::nullopt;
    m_usedIDs.insert(n);
    return n;
}

std::optional<QString> AppHotkeysStore::registerBinding(const AppBinding& binding) {
    const auto number = nextFreeID();
    if (!number) return QStringLiteral("Vantrel has too many shortcuts registered.");
    if (!m_deps.hotKeys) {
        m_usedIDs.erase(*number);
        return registrationProblem(binding.shortcut, hotkeystatus::kParamErr);
    }
    auto hotKey = std::make_unique<HotKey>(*m_deps.hotKeys, *number);
    QPointer<AppHotkeysStore> self(this);
    const QUuid id = binding.id;
    if (hotKey->registerCombo(binding.shortcut, true, [self, id] {
            if (self) self->handlePress(id);
        })) {
        m_hotKeys[id] = Registered{std::move(hotKey), binding.shortcut, *number};
        return std::nullopt;
    }
    m_usedIDs.erase(*number);
    return registrationProblem(binding.shortcut, hotKey->lastStatus());
}

void AppHotkeysStore::unregister(const QUuid& id) {
    const auto it = m_hotKeys.find(id);
    if (it == m_hotKeys.end()) return;
    it->second.hotKey->unregister();
    m_usedIDs.erase(it->second.number);
    m_hotKeys.erase(it);
}

QString AppHotkeysStore::registrationProblem(const KeyCombo& combo, std::int32_t status) const {
    const QString c = comboText(combo);
    if (const auto owner = ownerName(combo)) return c + QStringLiteral(" is Vantrel's ") + *owner + QStringLiteral(" shortcut.");
    if (status == hotkeystatus::kExists)
        return c + QStringLiteral(" is already in use by another app or by macOS, which doesn't say which. Choose a different shortcut.");
    return QStringLiteral("macOS didn't accept ") + c + QStringLiteral(" (error ") + QString::number(status) +
           QStringLiteral("). Choose a different shortcut.");
}

std::optional<QString> AppHotkeysStore::ownerName(const KeyCombo& combo) const {
    std::vector<LabelledCombo> pairs = otherToolShortcuts ? otherToolShortcuts() : std::vector<LabelledCombo>{};
    if (m_deps.shortcuts)
        for (auto& pair : m_deps.shortcuts->labelledShortcuts(kOwnerName)) pairs.push_back(std::move(pair));
    for (const LabelledCombo& pair : pairs)
        if (pair.combo && pair.combo->sameKeys(combo)) return pair.label;
    return std::nullopt;
}

void AppHotkeysStore::handlePress(const QUuid& id) {
    ++m_pressCount;
    if (m_settings.isPaused) return;
    const auto it = std::find_if(m_settings.bindings.begin(), m_settings.bindings.end(),
                                 [&](const AppBinding& b) { return b.id == id; });
    if (it == m_settings.bindings.end() || !it->isEnabled) return;
    if (!it->scope.admits(frontmostBundleID())) return;
    run(*it, true);
}

void AppHotkeysStore::frontmostAppChanged() {
    for (const AppBinding& b : m_settings.bindings) {
        if (b.isEnabled && b.scope.kind != HotkeyScope::Kind::everywhere) {
            refresh();
            return;
        }
    }
}

void AppHotkeysStore::beginRecording() {
    m_isRecording = true;
    std::vector<QUuid> held;
    for (const auto& [id, entry] : m_hotKeys) held.push_back(id);
    for (const QUuid& id : held) unregister(id);
}

void AppHotkeysStore::endRecording() {
    if (!m_isRecording) return;
    m_isRecording = false;
    refresh();
}

void AppHotkeysStore::shutDown() {
    if (m_shutDown) return;
    m_shutDown = true;
    m_launcher->cancelInFlight();
    std::vector<QUuid> held;
    for (const auto& [id, entry] : m_hotKeys) held.push_back(id);
    for (const QUuid& id : held) unregister(id);
}

// ---- validation and clashes

std::optional<QString> AppHotkeysStore::save(const AppBinding& binding) {
    const QString c = comboText(binding.shortcut);
    if (binding.isEnabled) {
        for (const AppBinding& other : m_settings.bindings) {
            if (other.id == binding.id || !other.isEnabled) continue;
            if (other.shortcut.sameKeys(binding.shortcut) && other.scope.overlaps(binding.scope))
                return c + QStringLiteral(" already opens ") + other.target.name + QStringLiteral(".");
        }
        if (const auto owner = ownerName(binding.shortcut))
            return c + QStringLiteral(" is Vantrel's ") + *owner + QStringLiteral(" shortcut.");
        const auto listed = std::find_if(m_settings.bindings.begin(), m_settings.bindings.end(),
                                         [&](const AppBinding& b) { return b.id == binding.id; });
        // Another binding of ours holding the same keys (scopes that never meet)
        // would make the system refuse the trial; the keys are known to be ours.
        const bool heldByUs = std::any_of(m_hotKeys.begin(), m_hotKeys.end(), [&](const auto& entry) {
            return entry.first != binding.id && entry.second.combo.sameKeys(binding.shortcut);
        });
        const bool trial = !heldByUs && (listed == m_settings.bindings.end() ||
                                         !listed->shortcut.sameKeys(binding.shortcut) || !m_hotKeys.contains(binding.id));
        if (trial) {
            const auto number = nextFreeID();
            if (!number) return QStringLiteral("Vantrel has too many shortcuts registered.");
            if (!m_deps.hotKeys) {
                m_usedIDs.erase(*number);
                return registrationProblem(binding.shortcut, hotkeystatus::kParamErr);
            }
            auto hotKey = std::make_unique<HotKey>(*m_deps.hotKeys, *number);
            QPointer<AppHotkeysStore> self(this);
            const QUuid id = binding.id;
            if (!hotKey->registerCombo(binding.shortcut, true, [self, id] {
                    if (self) self->handlePress(id);
                })) {
                m_usedIDs.erase(*number);
                return registrationProblem(binding.shortcut, hotKey->lastStatus());
            }
            unregister(id);
            m_hotKeys[id] = Registered{std::move(hotKey), binding.shortcut, *number};
        }
    }
    AppHotkeysSettings s = m_settings;
    const auto it = std::find_if(s.bindings.begin(), s.bindings.end(), [&](const AppBinding& b) { return b.id == binding.id; });
    if (it != s.bindings.end()) *it = binding;
    else s.bindings.push_back(binding);
    setSettings(s);
    refresh();
    resolveApps();
    return std::nullopt;
}

std::optional<QString> AppHotkeysStore::setEnabled(bool on, const QUuid& id) {
    const auto it = std::find_if(m_settings.bindings.begin(), m_settings.bindings.end(),
                                 [&](const AppBinding& b) { return b.id == id; });
    if (it == m_settings.bindings.end()) return std::nullopt;
    AppBinding copy = *it;
    copy.isEnabled = on;
    if (on) return save(copy);
    unregister(id);
    AppHotkeysSettings s = m_settings;
    for (AppBinding& b : s.bindings)
        if (b.id == id) {
            b.isEnabled = false;
            break;
        }
    setSettings(s);
    return std::nullopt;
}

void AppHotkeysStore::remove(const QUuid& id) {
    unregister(id);
    AppHotkeysSettings s = m_settings;
    std::erase_if(s.bindings, [&](const AppBinding& b) { return b.id == id; });
    setSettings(s);
    const bool forgot = m_lastRuns.erase(id) + m_resolutions.erase(id) > 0;
    if (forgot) Q_EMIT changed();
}

std::optional<QString> AppHotkeysStore::problem(const KeyCombo& combo, const HotkeyScope& scope,
                                                const std::optional<QUuid>& excluding) const {
    for (const AppBinding& b : m_settings.bindings) {
        if (excluding && b.id == *excluding) continue;
        if (b.isEnabled && b.shortcut.sameKeys(combo) && b.scope.overlaps(scope))
            return comboText(combo) + QStringLiteral(" already opens ") + b.target.name +
                   QStringLiteral(". Choose a different shortcut, or limit both to different apps.");
    }
    if (!m_deps.shortcuts) return std::nullopt;
    return m_deps.shortcuts->problem(combo, otherToolShortcuts ? otherToolShortcuts() : std::vector<LabelledCombo>{},
                                     kOwnerName);
}

// ---- runs, resolution, relinking

void AppHotkeysStore::run(const AppBinding& binding, bool showsProblems) {
    QPointer<AppHotkeysStore> self(this);
    m_launcher->run(binding, [self, binding, showsProblems](HotkeyOutcome outcome) {
        if (!self) return;
        self->m_lastRuns[binding.id] = LastRun{outcome, self->m_deps.loop->clock().now()};
        Q_EMIT self->changed();
        using K = HotkeyOutcome::Kind;
        const bool relinks = outcome.kind == K::missing || outcome.kind == K::ambiguous;
        const bool shows = outcome.kind == K::launchFailed || outcome.kind == K::notConfirmed;
        if (!relinks && !shows) return;
        self->resolveApps();
        if (!showsProblems) return;
        const QUuid id = binding.id;
        if (relinks)
            self->postToast(outcome.message(binding.target.name), QStringLiteral("Relink"), [self, id] {
                if (self) self->relink(id);
            });
        else
            self->postToast(outcome.message(binding.target.name), QStringLiteral("Show"), [self, id] {
                if (self) self->show(id);
            });
    });
}

void AppHotkeysStore::show(const QUuid& id) {
    setHighlighted(id);
    if (openPage) openPage();
}

void AppHotkeysStore::postToast(const QString& text, const QString& actionTitle, std::function<void()> action) {
    if (m_deps.showToast) m_deps.showToast(AppShortcutsToast{text, kWarningSymbol, actionTitle, std::move(action)});
}

void AppHotkeysStore::resolveApps() {
    std::vector<std::pair<QUuid, AppTarget>> pairs;
    for (const AppBinding& b : m_settings.bindings) pairs.emplace_back(b.id, b.target);
    QPointer<AppHotkeysStore> self(this);
    m_deps.background([pairs, places = m_deps.places, loop = m_deps.loop, self] {
        std::map<QUuid, Resolution> results;
        for (const auto& [id, target] : pairs) results[id] = AppResolver::resolve(target, places);
        loop->post([self, results] {
            if (self) self->setResolutions(results);
        });
    });
}

void AppHotkeysStore::loadInstalledApps(const std::optional<QString>& current, std::function<void(InstalledAppsLoad)> done) {
    QStringList adding;
    QSet<QString> running;
    if (m_deps.workspace)
        for (const WorkspaceApp& app : m_deps.workspace->workspaceApps()) {
            if (app.activationPolicy != ActivationPolicy::regular || app.pid == m_deps.ownProcessId || app.bundlePath.isEmpty()) continue;
            adding << app.bundlePath;
            const QString resolved = QFileInfo(app.bundlePath).canonicalFilePath();
            running.insert(resolved.isEmpty() ? QDir::cleanPath(app.bundlePath) : resolved);
        }
    if (current) adding << *current;
    QPointer<AppHotkeysStore> self(this);
    m_deps.background([folders = m_deps.places.searchFolders, adding, running, loop = m_deps.loop, self, done = std::move(done)] {
        InstalledAppsLoad load{AppResolver::installedApps(folders, adding), running};
        loop->post([self, load, done] {
            if (self) done(load);
        });
    });
}

void AppHotkeysStore::setResolutions(std::map<QUuid, Resolution> resolutions) {
    if (resolutions == m_resolutions) return;
    m_resolutions = std::move(resolutions);
    Q_EMIT changed();
}

void AppHotkeysStore::relink(const QUuid& id) {
    const auto it = std::find_if(m_settings.bindings.begin(), m_settings.bindings.end(),
                                 [&](const AppBinding& b) { return b.id == id; });
    if (it == m_settings.bindings.end() || !m_deps.chooseApp) return;
    const AppBinding binding = *it;
    RelinkPanel panel;
    panel.message = QStringLiteral("Choose the copy of “") + binding.target.name + QStringLiteral("” to open with ") +
                    comboText(binding.shortcut) + QStringLiteral(".");
    panel.prompt = QStringLiteral("Use This App");
    panel.startFolder = m_deps.places.searchFolders.value(0);
    if (m_deps.activateSelf) m_deps.activateSelf();
    const auto chosen = m_deps.chooseApp(panel);
    if (!chosen || chosen->isEmpty()) return;
    const auto target = AppTarget::fromAppPath(*chosen);
    if (!target) return;
    AppBinding relinked = binding;
    relinked.target = *target;
    (void)save(relinked);
}

void AppHotkeysStore::revealInFileViewer(const QString& path) {
    if (m_deps.launchServices) m_deps.launchServices->revealInFileViewer(path);
}

void AppHotkeysStore::reportRestoreProblems() {
    QPointer<AppHotkeysStore> self(this);
    m_deps.loop->after(kRestoreReportDelay, [self] {
        if (!self || self->m_restoreProblems < 1) return;
        const int n = self->m_restoreProblems;
        const QString text = n == 1 ? QStringLiteral("1 app shortcut couldn't be turned back on.")
                                    : QString::number(n) + QStringLiteral(" app shortcuts couldn't be turned back on.");
        self->postToast(text, QStringLiteral("Show"), [self] {
            if (self && self->openPage) self->openPage();
        });
    });
}

} // namespace vantrel
