#pragma once

#include "kit/base/main_loop.h"

#include <QString>
#include <functional>

namespace vantrel {

// The countdown shown before Keep Awake puts the machine to sleep. Ticks once
// a second on the main loop; reaching zero or Sleep Now runs onSleep, Cancel
// (or Escape) runs onCancel. Every start and close raises the generation, so
// ticks and buttons of an older countdown do nothing.
class SleepCountdown {
public:
    struct Model {
        QString title;
        int secondsLeft = 60;
    };

    explicit SleepCountdown(MainLoop& loop);
    ~SleepCountdown();

    void start(const QString& title, int seconds, std::function<void()> onSleep, std::function<void()> onCancel);
    // Ends the countdown without calling back. Safe when nothing runs.
    void close();
    // The panel's buttons, for the countdown of `generation`.
    void sleepNow(int generation);
    void cancel(int generation);

    const Model& model() const { return m_model; }
    int generation() const { return m_generation; }
    bool isRunning() const { return bool(m_onSleep); }

    // Told once per start; by default nothing speaks (no announcement API here).
    std::function<void(const QString&)> announcer;
    // The panel: shown at each start, removed at each close; the model tells on every change.
    std::function<void(SleepCountdown&)> showPanel;
    std::function<void()> hidePanel;
    std::function<void()> modelChanged;

    // "Your Mac will sleep in 5 seconds."
    static QString secondsText(int seconds);

private:
    void tick(int generation);
    void setSeconds(int seconds);

    MainLoop& m_loop;
    Model m_model;
    ScopedTimer m_task;
    std::function<void()> m_onSleep;
    std::function<void()> m_onCancel;
    int m_generation = 0;
    bool m_panelShown = false;
};

} // namespace vantrel
