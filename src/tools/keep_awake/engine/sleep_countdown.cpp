#include "tools/keep_awake/engine/sleep_countdown.h"

#include "tools/keep_awake/engine/sleep_guard.h"

namespace vantrel {

SleepCountdown::SleepCountdown(MainLoop& loop) : m_loop(loop) {}

SleepCountdown::~SleepCountdown() {
    m_onSleep = nullptr;
    m_onCancel = nullptr;
}

QString SleepCountdown::secondsText(int seconds) {
    return QStringLiteral("Your Mac will sleep in ") + QString::number(seconds) +
           (seconds == 1 ? QStringLiteral(" second.") : QStringLiteral(" seconds."));
}

void SleepCountdown::setSeconds(int seconds) {
    if (m_model.secondsLeft == seconds) return;
    m_model.secondsLeft = seconds;
    if (modelChanged) modelChanged();
}

void SleepCountdown::start(const QString& title, int seconds, std::function<void()> onSleep,
                           std::function<void()> onCancel) {
    close();
    const int g = ++m_generation;
    m_model.title = title;
    m_model.secondsLeft = seconds;
    if (modelChanged) modelChanged();
    m_onSleep = std::move(onSleep);
    m_onCancel = std::move(onCancel);
    if (showPanel) showPanel(*this);
    m_panelShown = true;
    if (announcer) announcer(KeepAwakeSleepGuard::countdownAnnouncement(title, seconds));
    m_task.after(m_loop, 1.0, [this, g] { tick(g); });
}

void SleepCountdown::tick(int g) {
    if (g != m_generation) return;
    setSeconds(std::max(0, m_model.secondsLeft - 1));
    if (m_model.secondsLeft > 0) {
        m_task.after(m_loop, 1.0, [this, g] { tick(g); });
        return;
    }
    sleepNow(g);
}

void SleepCountdown::sleepNow(int g) {
    if (!m_onSleep || g != m_generation) return;
    auto run = std::move(m_onSleep);
    close();
    run();
}

void SleepCountdown::cancel(int g) {
    if (!m_onSleep || g != m_generation) return;
    auto run = std::move(m_onCancel);
    close();
    if (run) run();
}

void SleepCountdown::close() {
    ++m_generation;
    m_task.reset();
    m_onSleep = nullptr;
    m_onCancel = nullptr;
    if (m_panelShown) {
        m_panelShown = false;
        if (hidePanel) hidePanel();
    }
}

} // namespace vantrel
