#pragma once

#include "kit/base/main_loop.h"
#include "tools/middle_click/middle_click_status.h"

#include <QObject>
#include <QUuid>
#include <set>

namespace vantrel {

class TrackpadMonitor;
struct Platform;

// The Middle Click tool as the app sees it (main thread): settings, the
// system facts that allow it to act, the one engine, pauses, holds and what
// its page shows live.
class MiddleClickStore final : public QObject {
    Q_OBJECT
public:
    enum class Hold { asleep, displaysAsleep, locked, otherUser };

    MiddleClickStore(Platform& platform, MainLoop& loop, TrackpadMonitor& monitor, QObject* parent = nullptr);
    ~MiddleClickStore() override;

    const MiddleClickSettings& settings() const { return m_settings; }
    void setSettings(const MiddleClickSettings& settings);
    void setOn(bool on);

    MiddleClickStatus status() const;
    std::optional<MiddleClickConflict> conflict() const;
    QString statusText() const { return status().text(m_settings.gesture, now()); }
    TapThresholds thresholds() const;
    bool hasTouchInterface() const;
    const std::vector<TrackpadDevice>& devices() const;

    bool hasAccess() const { return m_hasAccess; }
    const NativeGestures& native() const { return m_native; }
    bool voiceOverIsOn() const { return m_voiceOver; }
    const std::set<std::uint64_t>& seenDevices() const { return m_seen; }
    int liveFingers() const { return m_liveFingers; }
    const std::optional<MiddleClickTry>& lastTry() const { return m_lastTry; }
    bool isSuspended() const { return m_suspended; }
    void setSuspended(bool suspended);
    const std::set<Hold>& holds() const { return m_holds; }
    bool yieldsToStripSwipes() const { return m_yields; }
    bool isPaused() const { return m_settings.pausedUntil && *m_settings.pausedUntil > now(); }
    bool isListening() const { return !m_touchListener.isNull(); }
    QDateTime now() const;

    // The scrolling windows tool's strip-swipe finger count, when it is there.
    std::function<std::optional<int>()> stripSwipeFingers;
    // Names an app by its bundle identifier.
    std::function<QString(const QString&)> appName;

    void apply();
    void refresh();
    void requestAccess();
    // Opens a System Settings pane; a text that is no URL does nothing.
    void openSettings(const QString& url);
    void pause(int minutes, bool untilResumed);
    void pauseUntilTomorrow();
    void resume();
    void pageAppeared();
    void pageDisappeared();
    void setHold(Hold hold, bool on);
    void handle(const MiddleClickEvent& event);
    MiddleClickEngine& engine() { return *m_engine; }

    // The start of the next calendar day, local time.
    static QDateTime nextMidnight(const QDateTime& now);

Q_SIGNALS:
    void changed();

private:
    MiddleClickFacts facts() const;
    void monitorChanged();
    void updateTimers();
    void save();

    Platform& m_platform;
    MainLoop& m_loop;
    TrackpadMonitor& m_monitor;
    MiddleClickSettings m_settings;
    bool m_hasAccess = false;
    NativeGestures m_native;
    bool m_voiceOver = false;
    std::set<std::uint64_t> m_seen;
    int m_liveFingers = 0;
    std::optional<MiddleClickTry> m_lastTry;
    bool m_suspended = false;
    std::set<Hold> m_holds;
    bool m_yields = false;
    std::shared_ptr<MiddleClickEngine> m_engine;
    QUuid m_touchListener;
    int m_pageViewers = 0;
    ScopedTimer m_refreshTimer;
    ScopedTimer m_pauseTimer;
    std::vector<std::uint64_t> m_sessionTokens;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vantrel
