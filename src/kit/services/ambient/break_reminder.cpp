#include "kit/services/ambient/break_reminder.h"

#include "kit/base/clock.h"
#include "kit/base/json.h"
#include "platform/devices/session_events.h"

#include <algorithm>
#include <cmath>

namespace vantrel {

namespace {

constexpr double kLongIdle = 300; // counts as a break taken
constexpr double kShortIdle = 60; // idle spells from here on add nothing

} // namespace

void to_json(nlohmann::json& j, const BreakSettings& s) {
    j = nlohmann::json{{"isOn", s.isOn}, {"minutes", s.minutes}, {"mentionsWater", s.mentionsWater},
                       {"notifies", s.notifies}};
}

void from_json(const nlohmann::json& j, BreakSettings& s) {
    s.isOn = j.at("isOn").get<bool>();
    s.minutes = j.at("minutes").get<int>();
    s.mentionsWater = j.at("mentionsWater").get<bool>();
    s.notifies = j.at("notifies").get<bool>();
}

BreakReminder::BreakReminder(MainLoop& loop, SessionEvents& events, QObject* parent)
    : QObject(parent), m_loop(loop), m_events(events), m_lastTick(loop.clock().now()) {}

BreakReminder::~BreakReminder() {
    for (auto token : m_observers) m_events.removeObserver(token);
}

double BreakReminder::interval() const {
    return intervalOverride ? *intervalOverride : double(m_settings.minutes) * 60.0;
}

void BreakReminder::updateMinutesLeft() {
    const double minutes = std::ceil((interval() - m_used) / 60.0);
    const int value = minutes < 1 ? 0 : int(minutes);
    if (value == m_minutesLeft) return;
    m_minutesLeft = value;
    Q_EMIT changed();
}

void BreakReminder::setPhase(Phase phase) {
    if (phase == m_phase) return;
    m_phase = std::move(phase);
    Q_EMIT changed();
}

void BreakReminder::setWaiting(bool waiting) {
    if (waiting == m_isWaiting) return;
    m_isWaiting = waiting;
    Q_EMIT changed();
}

void BreakReminder::setSettings(const BreakSettings& settings) {
    if (settings == m_settings) return;
    const BreakSettings old = m_settings;
    m_settings = settings;
    Q_EMIT changed();
    if (settings.minutes != old.minutes) restartCount();
    applyRunningRule();
}

void BreakReminder::setActive(bool active) {
    if (active == m_isActive) return;
    m_isActive = active;
    Q_EMIT changed();
    applyRunningRule();
}

void BreakReminder::applyRunningRule() {
    const bool shouldRun = m_isActive && m_settings.isOn;
    if (shouldRun && !m_task.isActive()) start();
    else if (!shouldRun && m_task.isActive()) stop();
}

void BreakReminder::start() {
    m_breakTask.reset();
    m_used = 0;
    setPhase(Phase::counting());
    updateMinutesLeft();
    setWaiting(false);
    m_screenIsAway = false;
    m_lastTick = m_loop.clock().now();

    auto away = [this] { m_screenIsAway = true; };
    auto back = [this] { m_screenIsAway = false; };
    m_observers.push_back(m_events.observe(SessionEvent::screenLocked, away));
    m_observers.push_back(m_events.observe(SessionEvent::screenUnlocked, back));
    m_observers.push_back(m_events.observe(SessionEvent::screensDidSleep, away));
    m_observers.push_back(m_events.observe(SessionEvent::screensDidWake, back));
    m_observers.push_back(m_events.observe(SessionEvent::willSleep, away));
    m_observers.push_back(m_events.observe(SessionEvent::didWake, back));

    m_task.every(m_loop, tickSeconds, [this] { tick(m_loop.clock().now()); });
}

void BreakReminder::stop() {
    m_task.reset();
    m_breakTask.reset();
    for (auto token : m_observers) m_events.removeObserver(token);
    m_observers.clear();
    setPhase(Phase::counting());
    setWaiting(false);
    m_used = 0;
}

void BreakReminder::tick(const QDateTime& now) {
    const double elapsed = double(m_lastTick.msecsTo(now)) / 1000.0;
    m_lastTick = now;
    if (m_phase.kind != Phase::Kind::counting) return;
    const double idle = countsIdleTime ? 0 : m_events.secondsSinceLastInput();
    if (idle >= kLongIdle) {
        m_used = 0;
        setWaiting(false);
        updateMinutesLeft();
        return;
    }
    if (m_screenIsAway || (isHeldBack && isHeldBack())) {
        setWaiting(true);
        return;
    }
    setWaiting(false);
    // A gap in ticking (sleep, a stalled main thread) adds at most two periods.
    if (idle < kShortIdle) m_used += std::min(2 * tickSeconds, std::max(0.0, elapsed));
    updateMinutesLeft();
    if (m_used >= interval()) {
        setPhase(Phase::due());
        if (onNudge) onNudge();
    }
}

void BreakReminder::startBreak() {
    m_breakTask.reset();
    m_used = 0;
    updateMinutesLeft();
    const QDateTime end = m_loop.clock().now().addMSecs(qint64(breakSeconds * 1000.0));
    setPhase(Phase::onBreak(end));
    const double seconds = double(m_loop.clock().now().msecsTo(end)) / 1000.0;
    m_breakTask.after(m_loop, seconds, [this, end] {
        if (!(m_phase == Phase::onBreak(end))) return;
        setPhase(Phase::counting());
        if (onBreakEnd) onBreakEnd();
    });
}

void BreakReminder::endBreak() {
    m_breakTask.reset();
    if (m_phase.kind == Phase::Kind::onBreak) setPhase(Phase::counting());
}

void BreakReminder::snooze() {
    m_used = std::max(0.0, interval() - snoozeSeconds);
    setPhase(Phase::counting());
    updateMinutesLeft();
}

void BreakReminder::restartCount() {
    m_breakTask.reset();
    m_used = 0;
    setPhase(Phase::counting());
    updateMinutesLeft();
}

QString BreakReminder::statusText() const {
    if (!m_settings.isOn) return QStringLiteral("Off");
    if (m_phase.kind == Phase::Kind::onBreak) return QStringLiteral("Break");
    if (m_phase.kind == Phase::Kind::due) return QStringLiteral("Now");
    if (m_isWaiting) return QStringLiteral("Waiting");
    return QString::number(m_minutesLeft) + QStringLiteral(" min");
}

} // namespace vantrel
