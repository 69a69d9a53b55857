#pragma once

#include "tools/audio_switcher/engine/core_audio_hardware.h"

#include <QUuid>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace vantrel {

class SerialQueue;

// Turns a hardware property callback into a closure run on a serial queue.
class HALListener {
public:
    HALListener(SerialQueue& queue, std::function<void()> handler) : m_queue(queue), m_handler(std::move(handler)) {}
    void fire();
    // The one listener procedure; its client data is the HALListener.
    static AudioStatus proc(AudioObjectID, std::uint32_t, const AudioPropertyAddress*, void* clientData);

private:
    SerialQueue& m_queue;
    std::function<void()> m_handler;
};

// Waiters woken together by the next signal, or each by its own timeout.
class ChangeSignal : public std::enable_shared_from_this<ChangeSignal> {
public:
    // `timers` runs the expiries.
    static std::shared_ptr<ChangeSignal> make(SerialQueue& timers);
    // Calls `resume` once: at the next signal or after `timeout` seconds, whichever comes first.
    void wait(double timeout, std::function<void()> resume);
    void signal();
    std::size_t waiterCount() const;

private:
    explicit ChangeSignal(SerialQueue& timers) : m_timers(timers) {}
    SerialQueue& m_timers;
    mutable std::mutex m_lock;
    std::map<QUuid, std::function<void()>> m_waiters;
};

// Keeps one live picture of the devices: listens to the hardware, folds
// bursts of changes into one refresh after `coalesce` and publishes a new
// snapshot, then signals `changes`. All of its state lives on `queue`.
class AudioMonitor : public std::enable_shared_from_this<AudioMonitor> {
public:
    struct Registration {
        AudioObjectID object;
        AudioPropertyAddress address;
        std::shared_ptr<HALListener> listener;
    };

    static std::shared_ptr<AudioMonitor> make(AudioHardware& hardware, std::shared_ptr<ChangeSignal> changes,
                                              double coalesce, SerialQueue& queue);

    // Any thread.
    void start();
    void requestRefresh();
    // Runs on the queue and returns when no listener of the monitor is installed.
    void stop();

    // Called on the queue with every published snapshot, before `changes` is signalled.
    std::function<void(const AudioSnapshot&)> onSnapshot;

    // Diagnostics, read on the queue (tests).
    bool isRunning() const { return m_isRunning; }
    std::int64_t generation() const { return m_generation; }
    std::int64_t ignoredCallbacks() const { return m_ignoredCallbacks; }
    std::int64_t failedRemovals() const { return m_failedRemovals; }
    const std::set<AudioObjectID>& watchedDevices() const { return m_watchedDevices; }
    const std::vector<Registration>& registrations() const { return m_registrations; }

private:
    AudioMonitor(AudioHardware& hardware, std::shared_ptr<ChangeSignal> changes, double coalesce, SerialQueue& queue);
    void startSteps();
    void stopSteps();
    void scheduleRefresh();
    void refreshDue(std::int64_t epoch);
    void refresh();
    void addSystemListeners();
    void addListener(AudioObjectID object, const AudioPropertyAddress& address, std::function<void()> handler);
    void watch(AudioObjectID device);
    void unwatch(AudioObjectID device);
    void removeAllListeners();
    void hold(std::shared_ptr<HALListener> listener);
    void systemPropertyChanged(std::int64_t epoch);
    void devicePropertyChanged(AudioObjectID device, std::int64_t epoch);
    void serviceRestarted(std::int64_t epoch);

    SerialQueue& m_queue;
    std::shared_ptr<ChangeSignal> m_changes;
    CoreAudioHardware m_hardware;
    double m_coalesce;
    bool m_isRunning = false;
    std::int64_t m_epoch = 0;
    std::vector<Registration> m_registrations;
    std::set<AudioObjectID> m_watchedDevices;
    bool m_refreshScheduled = false;
    std::int64_t m_generation = 0;
    std::int64_t m_ignoredCallbacks = 0;
    std::int64_t m_failedRemovals = 0;
};

} // namespace vantrel
