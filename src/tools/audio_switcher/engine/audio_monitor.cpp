#include "tools/audio_switcher/engine/audio_monitor.h"

#include "tools/audio_switcher/engine/route_types.h"
#include "tools/audio_switcher/engine/serial_queue.h"

#include <algorithm>

namespace vantrel {

namespace {
constexpr double kListenerHold = 5.0;
} // namespace

void HALListener::fire() { m_queue.async(m_handler); }

AudioStatus HALListener::proc(AudioObjectID, std::uint32_t, const AudioPropertyAddress*, void* clientData) {
    if (clientData) static_cast<HALListener*>(clientData)->fire();
    return audio::noError;
}

std::shared_ptr<ChangeSignal> ChangeSignal::make(SerialQueue& timers) {
    return std::shared_ptr<ChangeSignal>(new ChangeSignal(timers));
}

void ChangeSignal::wait(double timeout, std::function<void()> resume) {
    const QUuid id = QUuid::createUuid();
    {
        std::lock_guard lock(m_lock);
        m_waiters.emplace(id, std::move(resume));
    }
    m_timers.after(std::max(0.0, timeout), [weak = weak_from_this(), id] {
        auto self = weak.lock();
        if (!self) return;
        std::function<void()> waiter;
        {
            std::lock_guard lock(self->m_lock);
            auto it = self->m_waiters.find(id);
            if (it == self->m_waiters.end()) return;
            waiter = std::move(it->second);
            self->m_waiters.erase(it);
        }
        waiter();
    });
}

void ChangeSignal::signal() {
    std::map<QUuid, std::function<void()>> taken;
    {
        std::lock_guard lock(m_lock);
        taken.swap(m_waiters);
    }
    for (auto& [id, waiter] : taken) waiter();
}

std::size_t ChangeSignal::waiterCount() const {
    std::lock_guard lock(m_lock);
    return m_waiters.size();
}

AudioMonitor::AudioMonitor(AudioHardware& hardware, std::shared_ptr<ChangeSignal> changes, double coalesce,
                           SerialQueue& queue)
    : m_queue(queue), m_changes(std::move(changes)), m_hardware(hardware), m_coalesce(coalesce) {}

std::shared_ptr<AudioMonitor> AudioMonitor::make(AudioHardware& hardware, std::shared_ptr<ChangeSignal> changes,
                                                 double coalesce, SerialQueue& queue) {
    return std::shared_ptr<AudioMonitor>(new AudioMonitor(hardware, std::move(changes), coalesce, queue));
}

void AudioMonitor::start() {
    m_queue.async([weak = weak_from_this()] {
        if (auto self = weak.lock()) self->startSteps();
    });
}

void AudioMonitor::requestRefresh() {
    m_queue.async([weak = weak_from_this()] {
        if (auto self = weak.lock()) self->scheduleRefresh();
    });
}

void AudioMonitor::stop() {
    m_queue.sync([this] { stopSteps(); });
}

void AudioMonitor::startSteps() {
    if (m_isRunning) return;
    m_isRunning = true;
    ++m_epoch;
    addSystemListeners();
    refresh();
}

void AudioMonitor::stopSteps() {
    if (!m_isRunning) return;
    m_isRunning = false;
    ++m_epoch;
    removeAllListeners();
    m_refreshScheduled = false;
}

void AudioMonitor::addListener(AudioObjectID object, const AudioPropertyAddress& address, std::function<void()> handler) {
    auto listener = std::make_shared<HALListener>(m_queue, std::move(handler));
    if (m_hardware.layer().addPropertyListener(object, address, &HALListener::proc, listener.get()) == audio::noError)
        m_registrations.push_back({object, address, std::move(listener)});
}

void AudioMonitor::addSystemListeners() {
    const std::int64_t epoch = m_epoch;
    auto weak = weak_from_this();
    for (std::uint32_t selector : {audio::devices, audio::defaultOutputDevice, audio::defaultInputDevice,
                                   audio::defaultSystemOutputDevice}) {
        addListener(audio::systemObject, {selector, audio::scopeGlobal, audio::elementMain}, [weak, epoch] {
            if (auto self = weak.lock()) self->systemPropertyChanged(epoch);
        });
    }
    addListener(audio::systemObject, {audio::serviceRestarted, audio::scopeGlobal, audio::elementMain}, [weak, epoch] {
        if (auto self = weak.lock()) self->serviceRestarted(epoch);
    });
}

void AudioMonitor::watch(AudioObjectID device) {
    static const AudioPropertyAddress kDeviceProperties[] = {
        {audio::isAlive, audio::scopeGlobal, audio::elementMain},
        {audio::name, audio::scopeGlobal, audio::elementMain},
        {audio::streams, audio::scopeWildcard, audio::elementMain},
        {audio::volumeScalar, audio::scopeOutput, audio::elementWildcard},
        {audio::mute, audio::scopeOutput, audio::elementWildcard},
        {audio::virtualMainVolume, audio::scopeOutput, audio::elementMain},
        {audio::volumeScalar, audio::scopeInput, audio::elementWildcard},
        {audio::mute, audio::scopeInput, audio::elementWildcard},
        {audio::virtualMainVolume, audio::scopeInput, audio::elementMain},
    };
    const std::int64_t epoch = m_epoch;
    auto weak = weak_from_this();
    for (const auto& address : kDeviceProperties) {
        addListener(device, address, [weak, device, epoch] {
            if (auto self = weak.lock()) self->devicePropertyChanged(device, epoch);
        });
    }
    m_watchedDevices.insert(device);
}

void AudioMonitor::hold(std::shared_ptr<HALListener> listener) {
    // A callback already under way on the notification thread still finds it alive.
    m_queue.after(kListenerHold, [listener = std::move(listener)] {});
}

void AudioMonitor::unwatch(AudioObjectID device) {
    std::vector<Registration> kept;
    for (auto& r : m_registrations) {
        if (r.object != device) {
            kept.push_back(std::move(r));
            continue;
        }
        m_hardware.layer().removePropertyListener(r.object, r.address, &HALListener::proc, r.listener.get());
        hold(std::move(r.listener));
    }
    m_registrations = std::move(kept);
    m_watchedDevices.erase(device);
}

void AudioMonitor::removeAllListeners() {
    for (auto& r : m_registrations) {
        if (m_hardware.layer().removePropertyListener(r.object, r.address, &HALListener::proc, r.listener.get()) !=
            audio::noError)
            ++m_failedRemovals;
        hold(std::move(r.listener));
    }
    m_registrations.clear();
    m_watchedDevices.clear();
}

void AudioMonitor::systemPropertyChanged(std::int64_t epoch) {
    if (m_isRunning && epoch == m_epoch)
        scheduleRefresh();
    else
        ++m_ignoredCallbacks;
}

void AudioMonitor::devicePropertyChanged(AudioObjectID device, std::int64_t epoch) {
    if (m_isRunning && epoch == m_epoch && m_watchedDevices.count(device))
        scheduleRefresh();
    else
        ++m_ignoredCallbacks;
}

void AudioMonitor::serviceRestarted(std::int64_t epoch) {
    if (!m_isRunning || epoch != m_epoch) {
        ++m_ignoredCallbacks;
        return;
    }
    removeAllListeners();
    ++m_epoch;
    m_refreshScheduled = false;
    addSystemListeners();
    refresh();
}

void AudioMonitor::scheduleRefresh() {
    if (!m_isRunning || m_refreshScheduled) return;
    m_refreshScheduled = true;
    const std::int64_t epoch = m_epoch;
    m_queue.after(m_coalesce, [weak = weak_from_this(), epoch] {
        if (auto self = weak.lock()) self->refreshDue(epoch);
    });
}

void AudioMonitor::refreshDue(std::int64_t epoch) {
    if (epoch != m_epoch) return;
    m_refreshScheduled = false;
    refresh();
}

void AudioMonitor::refresh() {
    if (!m_isRunning) return;
    auto list = m_hardware.readObjectIDs(audio::systemObject, audio::devices);
    if (!list) {
        // A read that fails is not an empty machine: keep the last picture and try again.
        scheduleRefresh();
        return;
    }
    const std::set<AudioObjectID> present(list->begin(), list->end());
    const std::vector<AudioObjectID> watched(m_watchedDevices.begin(), m_watchedDevices.end());
    for (AudioObjectID id : watched)
        if (!present.count(id)) unwatch(id);
    for (AudioObjectID id : *list)
        if (!m_watchedDevices.count(id)) watch(id);

    AudioSnapshot snapshot;
    for (AudioObjectID id : *list) {
        auto info = m_hardware.deviceInfo(id);
        if (info && !info->isHidden) snapshot.devices.push_back(*info);
    }
    for (AudioRoute route : {AudioRoute::output, AudioRoute::input, AudioRoute::effects}) {
        const AudioPropertyAddress address{defaultDeviceSelector(route), audio::scopeGlobal, audio::elementMain};
        if (!m_hardware.layer().hasProperty(audio::systemObject, address)) continue;
        const AudioObjectID id = m_hardware.uint32Property(audio::systemObject, address).value_or(0);
        for (const auto& d : snapshot.devices) {
            if (d.objectID == id) {
                snapshot.defaults[route] = d.uid;
                break;
            }
        }
    }
    if (auto out = snapshot.defaultDevice(AudioRoute::output))
        snapshot.outputLevels = m_hardware.levels(out->objectID, AudioDirection::output);
    if (auto in = snapshot.defaultDevice(AudioRoute::input))
        snapshot.inputLevels = m_hardware.levels(in->objectID, AudioDirection::input);
    snapshot.generation = ++m_generation;
    snapshot.isLoaded = true;
    if (onSnapshot) onSnapshot(snapshot);
    m_changes->signal();
}

} // namespace vantrel
