#pragma once

#include "platform/devices/update_framework.h"

#include <map>

namespace vantrel {

class MainLoop;

// Stand-in for the update framework. It has no update feed: a check finishes
// at once with "no update found" and nothing is ever downloaded or run.
class SimUpdateFramework final : public UpdateFramework {
public:
    explicit SimUpdateFramework(MainLoop& loop);

    void startUpdater() override;
    void checkForUpdates() override;
    bool canCheckForUpdates() const override { return m_canCheck; }
    std::optional<QDateTime> lastUpdateCheckDate() const override { return m_lastCheck; }
    bool automaticallyChecksForUpdates() const override { return m_autoCheck; }
    void setAutomaticallyChecksForUpdates(bool on) override { m_autoCheck = on; }
    bool automaticallyDownloadsUpdates() const override { return m_autoDownload; }
    void setAutomaticallyDownloadsUpdates(bool on) override { m_autoDownload = on; }
    bool allowsAutomaticUpdates() const override { return true; }
    ObservationToken observe(Value value, std::function<void()> handler) override;
    void removeObservation(ObservationToken token) override;
    void setCycleFinishedHandler(std::function<void(std::optional<QString> error)> handler) override;

    // For tests and the scenario.
    int startCount() const { return m_starts; }
    std::size_t observationCount() const { return m_observers.size(); }
    // Finishes a cycle now, as a scheduled check would, optionally failing.
    void finishCycle(std::optional<QString> error = std::nullopt);
    void setLastUpdateCheckDate(std::optional<QDateTime> date);
    void setCanCheckForUpdates(bool can);

private:
    void notify(Value value);

    MainLoop& m_loop;
    bool m_started = false;
    int m_starts = 0;
    bool m_canCheck = false;
    bool m_checking = false;
    std::optional<QDateTime> m_lastCheck;
    bool m_autoCheck = true;
    bool m_autoDownload = false;
    std::map<ObservationToken, std::pair<Value, std::function<void()>>> m_observers;
    ObservationToken m_next = 1;
    std::function<void(std::optional<QString>)> m_cycleFinished;
};

} // namespace vantrel
