#pragma once

#include "kit/base/main_loop.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <vector>

namespace vantrel {

class SessionEvents;

// The user's break-reminder choices, stored inside the owner's settings.
struct BreakSettings {
    bool isOn = false;
    int minutes = 30;
    bool mentionsWater = false;
    bool notifies = false;
    bool operator==(const BreakSettings&) const = default;
};

// Every key is required; owners decode over their defaults (json::decodeSettings).
void to_json(nlohmann::json& j, const BreakSettings& settings);
void from_json(const nlohmann::json& j, BreakSettings& settings);

// Counts the user's active working time and declares a break due once the
// interval has been worked; runs short timed breaks. Main thread only.
class BreakReminder : public QObject {
    Q_OBJECT

public:
    struct Phase {
        enum class Kind { onBreak, counting, due };
        Kind kind = Kind::counting;
        QDateTime until; // end of the break, for onBreak only

        static Phase counting() { return {}; }
        static Phase due() { return {Kind::due, {}}; }
        static Phase onBreak(QDateTime until) { return {Kind::onBreak, std::move(until)}; }
        bool operator==(const Phase& other) const {
            return kind == other.kind && (kind != Kind::onBreak || until == other.until);
        }
    };

    BreakReminder(MainLoop& loop, SessionEvents& events, QObject* parent = nullptr);
    ~BreakReminder() override;

    const BreakSettings& settings() const { return m_settings; }
    void setSettings(const BreakSettings& settings);
    bool isActive() const { return m_isActive; }
    void setActive(bool active);

    const Phase& phase() const { return m_phase; }
    int minutesLeft() const { return m_minutesLeft; }
    bool isWaiting() const { return m_isWaiting; }
    double used() const { return m_used; }
    bool isRunning() const { return m_task.isActive(); }

    // Asked at each tick: true pauses counting (a recording, clean mode).
    std::function<bool()> isHeldBack = [] { return false; };
    // Called once each time a break becomes due.
    std::function<void()> onNudge = [] {};
    // Called when a timed break runs out.
    std::function<void()> onBreakEnd = [] {};

    double breakSeconds = 20;
    double snoozeSeconds = 300;
    double tickSeconds = 10;
    std::optional<double> intervalOverride;
    bool countsIdleTime = false;

    void startBreak();
    void endBreak();
    void snooze();
    void restartCount();

    // "Off", "Break", "Now", "Waiting" or "<minutes> min".
    QString statusText() const;

Q_SIGNALS:
    void changed();

private:
    double interval() const;
    void updateMinutesLeft();
    void setPhase(Phase phase);
    void setWaiting(bool waiting);
    void applyRunningRule();
    void start();
    void stop();
    void tick(const QDateTime& now);

    MainLoop& m_loop;
    SessionEvents& m_events;
    BreakSettings m_settings;
    bool m_isActive = false;
    Phase m_phase;
    int m_minutesLeft = 0;
    bool m_isWaiting = false;
    double m_used = 0;
    QDateTime m_lastTick;
    ScopedTimer m_task;
    ScopedTimer m_breakTask;
    bool m_screenIsAway = false;
    std::vector<std::uint64_t> m_observers;
};

} // namespace vantrel
