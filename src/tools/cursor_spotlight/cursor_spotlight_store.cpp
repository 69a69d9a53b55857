#include "tools/cursor_spotlight/cursor_spotlight_store.h"

#include "kit/base/main_loop.h"
#include "kit/services/input/key_caster.h"
#include "kit/services/shortcuts/hot_key.h"
#include "kit/services/shortcuts/shortcut_registry.h"
#include "platform/core/user_defaults.h"
#include "platform/devices/session_events.h"
#include "platform/displays/display_server.h"
#include "platform/input/pointer_monitor.h"
#include "platform/permissions/system_permissions.h"
#include "platform/platform.h"
#include "platform/system/workspace_notices.h"
#include "tools/cursor_spotlight/keystroke_overlay.h"
#include "tools/cursor_spotlight/pointer_watcher.h"
#include "tools/cursor_spotlight/spotlight_layers.h"
#include "tools/cursor_spotlight/spotlight_overlay.h"

#include <QCoreApplication>

namespace vantrel {

std::optional<QString> registerGlobalShortcut(HotKey& hotKey, const std::optional<KeyCombo>& combo,
                                              std::function<void()> action) {
    if (!combo) {
        hotKey.unregister();
        return std::nullopt;
    }
    if (auto problem = combo->typingProblem()) {
        hotKey.unregister();
        return problem;
    }
    if (!hotKey.registerCombo(*combo, true, std::move(action)))
        return combo->displayString() +
               QStringLiteral(" is already used by another app or by macOS. Choose a different shortcut.");
    return std::nullopt;
}

namespace {

std::vector<Screen> screensOf(const Platform& platform) {
    return platform.displays ? platform.displays->screens() : std::vector<Screen>();
}

double primaryHeightOf(const Platform& platform) {
    const auto screens = screensOf(platform);
    return screens.empty() ? 0 : screens.front().frame.height();
}

} // namespace

template <class T>
void CursorSpotlightStore::setObserved(T& field, const T& value) {
    if (field == value) return;
    field = value;
    Q_EMIT changed();
}

CursorSpotlightStore::CursorSpotlightStore(Platform& platform, MainLoop& loop, HotKeyRegistry& hotKeys,
                                           ShortcutRegistry* owners)
    : m_platform(platform), m_loop(loop), m_alive(std::make_shared<CursorSpotlightStore*>(this)) {
    m_reduceMotion = platform.workspaceNotices && platform.workspaceNotices->reduceMotion();
    Platform* p = &platform;
    const auto showsPanels = [p] { return !p->workspaceNotices || p->workspaceNotices->drawsTranslucentWindows(); };
    const auto mouse = [p] { return p->pointer ? p->pointer->mouseLocation() : QPointF(); };
    m_overlay = std::make_unique<SpotlightOverlay>(
        SpotlightOverlay::Setup{&loop, [p] { return screensOf(*p); }, mouse, showsPanels});
    m_keyCaster = std::make_unique<KeyCaster>(*platform.eventTaps, loop, platform.keyboardLayouts);
    m_keyOverlay = std::make_unique<KeystrokeOverlay>(KeystrokeOverlay::Setup{
        &loop, [p] { return screensOf(*p); },
        [p] { return p->displays ? p->displays->mainScreen() : std::optional<Screen>(); }, mouse, showsPanels,
        [this] { return m_reduceMotion; }});
    m_watcher = std::make_unique<PointerWatcher>(*platform.pointer, [p] { return primaryHeightOf(*p); },
                                                 QCoreApplication::applicationPid());
    m_idle = std::make_unique<IdleClock>(loop);
    m_hotKey = std::make_unique<HotKey>(hotKeys, kToggleLabel);
    m_modeHotKey = std::make_unique<HotKey>(hotKeys, kModeLabel);
    if (platform.defaults) m_settings = CursorSpotlightSettings::load(*platform.defaults);

    const std::weak_ptr<CursorSpotlightStore*> weak = m_alive;
    auto live = [weak]() -> CursorSpotlightStore* {
        auto alive = weak.lock();
        return alive ? *alive : nullptr;
    };
    if (owners) {
        owners->addOwner(QStringLiteral("Cursor Spotlight"), [live] {
            auto* s = live();
            return s ? s->m_settings.shortcut : std::nullopt;
        });
        owners->addOwner(QStringLiteral("Cursor Spotlight next mode"), [live] {
            auto* s = live();
            return s ? s->m_settings.modeShortcut : std::nullopt;
        });
    }

    m_watcher->onMove = [live](QPointF location) {
        if (auto* s = live()) s->pointerMoved(location);
    };
    m_watcher->onPress = [live](const PointerWatcher::Press& press) {
        auto* s = live();
        if (!s) return;
        s->m_idle->poke();
        SpotlightOverlay::Surface* target = s->m_overlay->surfaceAt(press.location);
        if (!target) return;
        target->layers->pulse(press.button, press.location - target->screen.frame.topLeft());
    };
    m_keyCaster->onKey = [live](const QString& label) {
        if (auto* s = live()) s->m_keyOverlay->show(label);
    };
    m_idle->onChange = [live](bool present) {
        if (auto* s = live()) s->m_overlay->setPresent(present, true);
    };

    if (WorkspaceNotices* workspace = platform.workspaceNotices) {
        const auto options = workspace->observe(WorkspaceNotices::Notice::displayOptionsChanged, [live] {
            if (auto* s = live()) {
                s->readReduceMotion();
                s->applyStyle();
            }
        });
        const auto space = workspace->observe(WorkspaceNotices::Notice::activeSpaceChanged, [live] {
            if (auto* s = live(); s && s->m_isOn) s->placePointer();
        });
        m_observerRemovals.push_back([workspace, options, space] {
            workspace->removeObserver(options);
            workspace->removeObserver(space);
        });
    }
    auto rebuildIfOn = [live] {
        if (auto* s = live(); s && s->m_isOn) s->m_overlay->rebuild();
    };
    if (DisplayServer* displays = platform.displays) {
        const auto id = displays->addObserver([rebuildIfOn](const DisplayEvent&) { rebuildIfOn(); });
        m_observerRemovals.push_back([displays, id] { displays->removeObserver(id); });
    }
    if (SessionEvents* session = platform.sessionEvents) {
        const auto token = session->observe(SessionEvent::didWake, rebuildIfOn);
        m_observerRemovals.push_back([session, token] { session->removeObserver(token); });
    }
    registerShortcuts();
}

CursorSpotlightStore::~CursorSpotlightStore() {
    *m_alive = nullptr;
    for (auto& remove : m_observerRemovals) remove();
    m_watcher->stop();
    m_keyCaster->stop();
}

QPointF CursorSpotlightStore::mouseLocation() const {
    return m_platform.pointer ? m_platform.pointer->mouseLocation() : QPointF();
}

void CursorSpotlightStore::readReduceMotion() {
    setObserved(m_reduceMotion, m_platform.workspaceNotices && m_platform.workspaceNotices->reduceMotion());
}

void CursorSpotlightStore::setSettings(const CursorSpotlightSettings& settings) {
    if (settings == m_settings) return;
    const CursorSpotlightSettings previous = m_settings;
    m_settings = settings;
    settingsDidChange(previous);
    Q_EMIT changed();
}

void CursorSpotlightStore::settingsDidChange(const CursorSpotlightSettings& previous) {
    if (m_platform.defaults) m_settings.save(*m_platform.defaults);
    if (!(m_settings.style == previous.style)) applyStyle();
    if (!(m_settings.keystrokes == previous.keystrokes)) applyKeystrokes();
    if (m_settings.shortcut != previous.shortcut || m_settings.modeShortcut != previous.modeShortcut)
        registerShortcuts();
}

void CursorSpotlightStore::setOn(bool on) {
    if (on == m_isOn) return;
    if (on) turnOn();
    else turnOff();
}

void CursorSpotlightStore::turnOn() {
    m_isOn = true;
    Q_EMIT changed();
    m_idle->setDelay(idleDelay());
    m_idle->poke();
    m_overlay->style = m_settings.style;
    m_overlay->reduceMotion = m_reduceMotion;
    m_overlay->rebuild();
    // Turned off while idle-hidden: back fully visible at once.
    m_overlay->setPresent(true, false);
    m_watcher->start();
    applyKeystrokes();
}

void CursorSpotlightStore::turnOff() {
    m_isOn = false;
    Q_EMIT changed();
    m_watcher->stop();
    m_idle->stop();
    m_keyCaster->stop();
    m_keyOverlay->hide();
    m_overlay->tearDown();
}

std::optional<double> CursorSpotlightStore::idleDelay() const {
    const SpotlightStyle& style = m_settings.style;
    if (style.hidesWhenIdle && style.mode != SpotlightMode::clicksOnly) return style.idleSeconds;
    return std::nullopt;
}

void CursorSpotlightStore::applyStyle() {
    m_idle->setDelay(m_isOn ? idleDelay() : std::nullopt);
    if (!m_isOn) return;
    m_overlay->style = m_settings.style;
    m_overlay->reduceMotion = m_reduceMotion;
    for (auto& surface : m_overlay->surfaces()) {
        surface.layers->reduceMotion = m_reduceMotion;
        surface.layers->apply(m_settings.style, surface.screen.backingScaleFactor);
    }
    placePointer();
}

void CursorSpotlightStore::applyKeystrokes() {
    const KeystrokeStyle& k = m_settings.keystrokes;
    m_keyCaster->filter = k.filter;
    m_keyOverlay->style = k;
    m_keyOverlay->place();
    if (m_isOn && k.isOn) {
        if (!m_keyCaster->tap().isRunning() && !m_keyCaster->tap().start()) {
            setObserved(m_keysNeedPermission, true);
            if (m_platform.permissions) m_platform.permissions->requestListenEventAccess();
            return;
        }
        setObserved(m_keysNeedPermission, false);
        return;
    }
    m_keyCaster->stop();
    m_keyOverlay->hide();
    if (m_isOn) {
        setObserved(m_keysNeedPermission, false);
    } else {
        const bool preflight = m_platform.permissions && m_platform.permissions->preflightListenEvent();
        setObserved(m_keysNeedPermission, k.isOn && !preflight);
    }
}

void CursorSpotlightStore::placePointer() { m_overlay->placePointer(mouseLocation()); }

void CursorSpotlightStore::pointerMoved(QPointF location) {
    m_idle->poke();
    m_overlay->placePointer(location);
}

void CursorSpotlightStore::registerShortcuts() {
    const std::weak_ptr<CursorSpotlightStore*> weak = m_alive;
    auto toggle = [weak] {
        if (auto alive = weak.lock(); alive && *alive) (*alive)->setOn(!(*alive)->isOn());
    };
    auto next = [weak] {
        if (auto alive = weak.lock(); alive && *alive) (*alive)->nextMode();
    };
    auto problem = registerGlobalShortcut(*m_hotKey, m_settings.shortcut, toggle);
    auto modeProblem = registerGlobalShortcut(*m_modeHotKey, m_settings.modeShortcut, next);
    if (problem == m_shortcutProblem && modeProblem == m_modeShortcutProblem) return;
    m_shortcutProblem = problem;
    m_modeShortcutProblem = modeProblem;
    Q_EMIT changed();
}

void CursorSpotlightStore::nextMode() { setMode(vantrel::nextMode(m_settings.style.mode)); }

void CursorSpotlightStore::setMode(SpotlightMode mode) {
    CursorSpotlightSettings settings = m_settings;
    settings.style.mode = mode;
    setSettings(settings);
}

void CursorSpotlightStore::resetStyle() {
    CursorSpotlightSettings settings = m_settings;
    settings.style = SpotlightStyle();
    setSettings(settings);
}

QString CursorSpotlightStore::statusLine() const {
    return m_isOn ? QStringLiteral("On \u00B7 ") + title(m_settings.style.mode) : QStringLiteral("Off");
}

std::optional<KeyCombo> CursorSpotlightStore::shortcut(int slot) const {
    return slot == 0 ? m_settings.shortcut : m_settings.modeShortcut;
}

void CursorSpotlightStore::setShortcut(int slot, const std::optional<KeyCombo>& combo, bool) {
    CursorSpotlightSettings settings = m_settings;
    (slot == 0 ? settings.shortcut : settings.modeShortcut) = combo;
    setSettings(settings);
}

std::optional<QString> CursorSpotlightStore::shortcutProblem(int slot) const {
    return slot == 0 ? m_shortcutProblem : m_modeShortcutProblem;
}

void CursorSpotlightStore::unregisterHotKey(int slot) { (slot == 0 ? m_hotKey : m_modeHotKey)->unregister(); }

void CursorSpotlightStore::suspendShortcuts() {
    m_hotKey->unregister();
    m_modeHotKey->unregister();
}

} // namespace vantrel
