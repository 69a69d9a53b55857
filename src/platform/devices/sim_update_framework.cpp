#include "platform/devices/sim_update_framework.h"

#include "kit/base/clock.h"
#include "kit/base/main_loop.h"

#include <vector>

namespace vantrel {

SimUpdateFramework::SimUpdateFramework(MainLoop& loop) : m_loop(loop) {}

void SimUpdateFramework::startUpdater() {
    if (m_started) return;
    m_started = true;
    ++m_starts;
    setCanCheckForUpdates(true);
}

void SimUpdateFramework::checkForUpdates() {
    if (!m_started || !m_canCheck || m_checking) return;
    m_checking = true;
    setCanCheckForUpdates(false);
    m_loop.post([this] { finishCycle(); });
}

void SimUpdateFramework::finishCycle(std::optional<QString> error) {
    m_checking = false;
    setLastUpdateCheckDate(m_loop.clock().now());
    if (m_started) setCanCheckForUpdates(true);
    if (m_cycleFinished) m_cycleFinished(std::move(error));
}

void SimUpdateFramework::setLastUpdateCheckDate(std::optional<QDateTime> date) {
    if (m_lastCheck == date) return;
    m_lastCheck = std::move(date);
    notify(Value::lastUpdateCheckDate);
}

void SimUpdateFramework::setCanCheckForUpdates(bool can) {
    if (m_canCheck == can) return;
    m_canCheck = can;
    notify(Value::canCheckForUpdates);
}

UpdateFramework::ObservationToken SimUpdateFramework::observe(Value value, std::function<void()> handler) {
    const ObservationToken token = m_next++;
    m_observers.emplace(token, std::make_pair(value, std::move(handler)));
    return token;
}

void SimUpdateFramework::removeObservation(ObservationToken token) { m_observers.erase(token); }

void SimUpdateFramework::setCycleFinishedHandler(std::function<void(std::optional<QString>)> handler) {
    m_cycleFinished = std::move(handler);
}

void SimUpdateFramework::notify(Value value) {
    std::vector<std::function<void()>> handlers;
    for (const auto& [token, entry] : m_observers)
        if (entry.first == value) handlers.push_back(entry.second);
    for (auto& handler : handlers) handler();
}

} // namespace vantrel
