#include "tools/middle_click/middle_click_store.h"

#include "kit/base/clock.h"
#include "kit/services/touch/trackpad_monitor.h"
#include "platform/devices/session_events.h"
#include "platform/input/event_taps.h"
#include "platform/input/pointer_monitor.h"
#include "platform/permissions/system_permissions.h"
#include "platform/platform.h"
#include "platform/system/workspace_notices.h"
#include "platform/windows/window_server.h"

#include <QTimeZone>

namespace vantrel {

namespace {

MiddleClickSystem systemOf(Platform& p, MainLoop& loop) {
    MiddleClickSystem s;
    const Clock* clock = &loop.clock();
    EventTaps* taps = p.eventTaps;
    PointerMonitor* pointer = p.pointer;
    SystemPermissions* permissions = p.permissions;
    WindowServer* windows = p.windowServer;
    s.uptime = [clock] { return clock->uptime(); };
    s.pressedMouseButtons = [taps] { return taps ? taps->pressedMouseButtons() : 0u; };
    s.modifierFlags = [taps] { return taps ? taps->currentModifierFlags() : 0; };
    s.isTrusted = [permissions] { return permissions && permissions->isAccessibilityTrusted(); };
    s.pointer = [taps, pointer]() -> std::optional<QPointF> {
        if (!pointer || !taps || !taps->canCreateEvents()) return std::nullopt;
        return pointer->globalMouseLocation();
    };
    s.appUnder = [windows](QPointF at) -> std::optional<QString> {
        if (!windows) return std::nullopt;
        const auto pid = windowOwnerUnder(windows->windowList(), at);
        if (!pid) return std::nullopt;
        for (const RunningApplication& app : windows->runningApplications())
            if (app.pid == *pid) return app.bundleIdentifier;
        return QString();
    };
    s.post = [taps](const std::vector<PlatformEvent>& events) {
        if (!taps || !taps->canCreateEvents()) return false;
        for (const PlatformEvent& e : events) taps->postEvent(e);
        return true;
    };
    s.toMain = [&loop](std::function<void()> work) { loop.post(std::move(work)); };
    s.taps = taps;
    return s;
}

} // namespace

MiddleClickStore::MiddleClickStore(Platform& platform, MainLoop& loop, TrackpadMonitor& monitor, QObject* parent)
    : QObject(parent), m_platform(platform), m_loop(loop), m_monitor(monitor),
      m_settings(platform.defaults ? MiddleClickSettings::load(*platform.defaults) : MiddleClickSettings{}),
      m_hasAccess(platform.permissions && platform.permissions->isAccessibilityTrusted()),
      m_native(NativeGestures::read(platform.preferenceDomains)),
      m_voiceOver(platform.workspaceNotices && platform.workspaceNotices->voiceOverRunning()),
      m_engine(std::make_shared<MiddleClickEngine>(systemOf(platform, loop))) {
    std::weak_ptr<bool> alive = m_alive;
    // An app is named as the running app with that identifier calls itself.
    appName = [windows = platform.windowServer](const QString& bundleID) {
        if (windows)
            for (const RunningApplication& app : windows->runningApplications())
                if (app.bundleIdentifier == bundleID && !app.name.isEmpty()) return QString(app.name).remove(QStringLiteral(".app"));
        return bundleID;
    };
    m_engine->setOnEvent([this, alive](const MiddleClickEvent& e) {
        // Already on the main thread; the store may be gone by then.
        if (!alive.expired()) handle(e);
    });
    m_monitor.changeHandlers.push_back([this, alive] {
        if (!alive.expired()) monitorChanged();
    });
    if (SessionEvents* session = platform.sessionEvents) {
        const std::pair<SessionEvent, std::pair<Hold, bool>> table[] = {
            {SessionEvent::willSleep, {Hold::asleep, true}},          {SessionEvent::didWake, {Hold::asleep, false}},
            {SessionEvent::screensDidSleep, {Hold::displaysAsleep, true}},
            {SessionEvent::screensDidWake, {Hold::displaysAsleep, false}},
            {SessionEvent::sessionResigned, {Hold::otherUser, true}},
            {SessionEvent::sessionBecameActive, {Hold::otherUser, false}},
            {SessionEvent::screenLocked, {Hold::locked, true}},       {SessionEvent::screenUnlocked, {Hold::locked, false}},
        };
        for (const auto& [event, hold] : table)
            m_sessionTokens.push_back(session->observe(event, [this, alive, hold] {
                if (!alive.expired()) setHold(hold.first, hold.second);
            }));
    }
    apply();
}

MiddleClickStore::~MiddleClickStore() {
    m_alive.reset();
    if (SessionEvents* session = m_platform.sessionEvents)
        for (auto token : m_sessionTokens) session->removeObserver(token);
    if (!m_touchListener.isNull()) m_monitor.bridge().removeListener(m_touchListener);
    m_engine->setPressRemapping(false);
    m_engine->setActive(false);
}

QDateTime MiddleClickStore::now() const { return m_loop.clock().now(); }

bool MiddleClickStore::hasTouchInterface() const { return m_monitor.bridge().hasTouchInterface(); }

const std::vector<TrackpadDevice>& MiddleClickStore::devices() const { return m_monitor.devices(); }

MiddleClickFacts MiddleClickStore::facts() const {
    MiddleClickFacts f;
    f.settings = m_settings;
    f.hasTouchInterface = hasTouchInterface();
    f.hasTrackpad = !m_monitor.devices().empty();
    f.hasAccess = m_hasAccess;
    f.native = m_native;
    f.voiceOverIsOn = m_voiceOver;
    f.isSuspended = m_suspended;
    f.locked = m_holds.contains(Hold::locked) || m_holds.contains(Hold::otherUser);
    f.asleep = !m_holds.empty();
    return f;
}

MiddleClickStatus MiddleClickStore::status() const { return chooseStatus(facts(), now()); }

std::optional<MiddleClickConflict> MiddleClickStore::conflict() const { return chooseConflict(facts()); }

TapThresholds MiddleClickStore::thresholds() const {
    TapThresholds t = vantrel::thresholds(m_settings.sensitivity);
    t.maxFrameGap = 0.25;
    if (m_yields) t.yieldAtWidthFraction = 0.02;
    return t;
}

void MiddleClickStore::save() {
    if (m_platform.defaults) m_settings.save(*m_platform.defaults);
}

void MiddleClickStore::setSettings(const MiddleClickSettings& settings) {
    if (settings == m_settings) return;
    m_settings = settings;
    save();
    apply();
    Q_EMIT changed();
}

void MiddleClickStore::setOn(bool on) {
    MiddleClickSettings s = m_settings;
    s.isOn = on;
    setSettings(s);
}

void MiddleClickStore::setSuspended(bool suspended) {
    if (suspended == m_suspended) return;
    m_suspended = suspended;
    apply();
    Q_EMIT changed();
}

void MiddleClickStore::apply() {
    MiddleClickEngine::Config config;
    config.gesture = m_settings.gesture;
    config.thresholds = thresholds();
    for (const QString& app : m_settings.excludedApps) config.excluded.insert(app);
    m_engine->setConfig(config);
    m_engine->setDevices(m_monitor.devices());
    bool active = status().kind == MiddleClickStatus::Kind::active;
    m_engine->setActive(active);
    const bool press = active && m_settings.gesture == MiddleClickGesture::press;
    if (!m_engine->setPressRemapping(press)) {
        const bool notify = m_hasAccess;
        m_hasAccess = false;
        m_engine->setActive(false);
        m_engine->setPressRemapping(false);
        active = false;
        if (notify) Q_EMIT changed();
    }
    m_engine->setLive(active && m_pageViewers > 0);
    if (status().kind != MiddleClickStatus::Kind::active) {
        if (!m_touchListener.isNull()) {
            m_monitor.bridge().removeListener(m_touchListener);
            m_touchListener = QUuid();
        }
        if (m_liveFingers != 0) {
            m_liveFingers = 0;
            Q_EMIT changed();
        }
    } else if (m_touchListener.isNull()) {
        // The listener holds the engine, never the store.
        std::shared_ptr<MiddleClickEngine> engine = m_engine;
        const Clock* clock = &m_loop.clock();
        m_touchListener = m_monitor.bridge().addListener([engine, clock](const TouchFrame& frame) {
            engine->handle(frame, clock->uptime());
        });
    }
    updateTimers();
}

void MiddleClickStore::updateTimers() {
    std::weak_ptr<bool> alive = m_alive;
    if (m_settings.isOn) {
        if (!m_refreshTimer.isActive()) m_refreshTimer.every(m_loop, 3.0, [this] { refresh(); });
    } else {
        m_refreshTimer.reset();
    }
    m_pauseTimer.reset();
    if (!m_settings.isOn || !m_settings.pausedUntil || isDistantFuture(*m_settings.pausedUntil)) return;
    const double seconds = now().msecsTo(*m_settings.pausedUntil) / 1000.0;
    if (seconds > 0) {
        m_pauseTimer.after(m_loop, seconds, [this] { resume(); });
    } else {
        m_loop.post([this, alive] {
            if (!alive.expired()) resume();
        });
    }
}

void MiddleClickStore::refresh() {
    const bool access = m_platform.permissions && m_platform.permissions->isAccessibilityTrusted();
    const NativeGestures native = NativeGestures::read(m_platform.preferenceDomains);
    const bool voiceOver = m_platform.workspaceNotices && m_platform.workspaceNotices->voiceOverRunning();
    const auto fingers = stripSwipeFingers ? stripSwipeFingers() : std::nullopt;
    const bool yields = fingers && *fingers == 3;
    const bool differs = access != m_hasAccess || !(native == m_native) || voiceOver != m_voiceOver || yields != m_yields;
    if (!differs) return;
    m_hasAccess = access;
    m_native = native;
    m_voiceOver = voiceOver;
    m_yields = yields;
    apply();
    Q_EMIT changed();
}

void MiddleClickStore::requestAccess() {
    setOn(true);
    if (m_platform.permissions) {
        m_platform.permissions->requestPostEventAccess();
        m_platform.permissions->openSettingsPane(
            QUrl(QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility")));
    }
}

void MiddleClickStore::openSettings(const QString& url) {
    const QUrl parsed(url, QUrl::StrictMode);
    if (parsed.isValid() && m_platform.windowServer) m_platform.windowServer->openURL(parsed);
}

void MiddleClickStore::pause(int minutes, bool untilResumed) {
    MiddleClickSettings s = m_settings;
    s.pausedUntil = untilResumed ? distantFuture() : now().addSecs(qint64(minutes) * 60);
    setSettings(s);
}

QDateTime MiddleClickStore::nextMidnight(const QDateTime& now) {
    // The start of tomorrow's calendar day, whatever length today has.
    const QDateTime local = now.toLocalTime();
    QDateTime midnight(local.date().addDays(1), QTime(0, 0), local.timeZone());
    // A day that starts inside a skipped hour begins at its first valid moment.
    if (!midnight.isValid()) midnight = QDateTime(local.date().addDays(1), QTime(1, 0), local.timeZone());
    return midnight.toUTC();
}

void MiddleClickStore::pauseUntilTomorrow() {
    MiddleClickSettings s = m_settings;
    s.pausedUntil = nextMidnight(now());
    setSettings(s);
}

void MiddleClickStore::resume() {
    if (!m_settings.pausedUntil) return;
    MiddleClickSettings s = m_settings;
    s.pausedUntil.reset();
    setSettings(s);
}

void MiddleClickStore::pageAppeared() {
    ++m_pageViewers;
    refresh();
    apply();
}

void MiddleClickStore::pageDisappeared() {
    m_pageViewers = std::max(0, m_pageViewers - 1);
    if (m_pageViewers == 0) {
        m_liveFingers = 0;
        m_lastTry.reset();
        Q_EMIT changed();
    }
    apply();
}

void MiddleClickStore::setHold(Hold hold, bool on) {
    m_engine->resetTouches();
    const bool had = m_holds.contains(hold);
    if (on) m_holds.insert(hold);
    else m_holds.erase(hold);
    if (had != on) {
        apply();
        Q_EMIT changed();
    }
    if (!on) refresh();
}

void MiddleClickStore::monitorChanged() {
    std::erase_if(m_seen, [this](std::uint64_t id) {
        for (const TrackpadDevice& d : m_monitor.devices())
            if (d.id == id) return false;
        return true;
    });
    apply();
    Q_EMIT changed();
}

void MiddleClickStore::handle(const MiddleClickEvent& e) {
    auto name = [this](const QString& id) { return appName ? appName(id) : id; };
    auto setTry = [this](QString text, bool ok) {
        MiddleClickTry t{now(), std::move(text), ok};
        if (m_lastTry && *m_lastTry == t) return;
        m_lastTry = t;
        Q_EMIT changed();
    };
    switch (e.kind) {
    case MiddleClickEvent::Kind::deviceSeen:
        if (m_seen.insert(e.device).second) Q_EMIT changed();
        break;
    case MiddleClickEvent::Kind::fingers:
        if (m_pageViewers >= 1 && e.fingers != m_liveFingers) {
            m_liveFingers = e.fingers;
            Q_EMIT changed();
        }
        break;
    case MiddleClickEvent::Kind::attempt:
        if (e.attempt.cancel && m_pageViewers >= 1) setTry(explanation(*e.attempt.cancel, e.attempt.stats, thresholds()), false);
        break;
    case MiddleClickEvent::Kind::sent:
        if (m_pageViewers >= 1) setTry(sentText(e.gesture, e.bundleID ? std::optional(name(*e.bundleID)) : std::nullopt), true);
        break;
    case MiddleClickEvent::Kind::dropped:
        if (e.drop.kind == MiddleClickDropKind::noAccess && m_hasAccess) {
            m_hasAccess = false;
            apply();
            Q_EMIT changed();
        }
        if (m_pageViewers >= 1) setTry(notSentText(e.drop, name(e.drop.bundleID)), false);
        break;
    }
}

} // namespace vantrel
