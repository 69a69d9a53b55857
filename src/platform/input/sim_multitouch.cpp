#include "platform/input/sim_multitouch.h"

#include "kit/base/json.h"
#include "kit/base/main_loop.h"
#include "platform/input/tap_run_loop.h"

#include <algorithm>
#include <cstring>
#include <future>
#include <nlohmann/json.hpp>

namespace vantrel {

struct SimMultitouch::Device {
    DeviceSpec spec;
    bool present = true;
    bool started = false;
    MTContactFrameCallback callback;
};

struct SimMultitouch::Shared {
    mutable std::mutex mutex;
    // Every device ever connected; handles stay valid for the framework's life.
    std::vector<std::unique_ptr<Device>> devices;
    std::vector<std::unique_ptr<std::uint64_t>> actuators; // one handle per actuator: its device id
    std::vector<Actuation> actuations;
    std::function<void(const Actuation&)> actuationSink;
    std::vector<std::function<void()>> observers;
};

std::vector<SimMultitouch::DeviceSpec> SimMultitouch::devicesOf(const nlohmann::json& machine) {
    std::vector<DeviceSpec> out;
    if (!machine.is_object()) return out;
    auto it = machine.find("trackpads");
    if (it == machine.end() || !it->is_array()) return out;
    std::uint64_t next = 1;
    for (const auto& t : *it) {
        if (!t.is_object()) continue;
        DeviceSpec d;
        d.id = next;
        json::read(t, "id", d.id);
        json::read(t, "family", d.family);
        json::read(t, "widthMM", d.widthMM);
        json::read(t, "heightMM", d.heightMM);
        json::read(t, "builtIn", d.builtIn);
        json::read(t, "actuator", d.actuator);
        next = d.id + 1;
        out.push_back(d);
    }
    return out;
}

SimMultitouch::SimMultitouch(MainLoop& loop, const nlohmann::json& machine, const nlohmann::json& multitouch)
    : m_loop(loop), m_shared(std::make_shared<Shared>()),
      m_thread(std::make_unique<TapRunLoop>(QStringLiteral("SimMultitouch"))) {
    for (const DeviceSpec& d : devicesOf(machine)) {
        auto device = std::make_unique<Device>();
        device->spec = d;
        m_shared->devices.push_back(std::move(device));
    }
    if (multitouch.is_object()) {
        if (auto it = multitouch.find("missing"); it != multitouch.end() && it->is_array())
            for (const auto& name : *it)
                if (name.is_string()) m_missing << QString::fromStdString(name.get<std::string>());
    }
    m_thread->start();
}

struct SimMultitouch::Replay {
    std::vector<ScriptFrame> frames;
    std::size_t next = 0;
    double start = 0;       // uptime the script's times count from
    double waitingSince = -1; // uptime the next frame began waiting for a listener
    bool patient = true;
    TimerId timer = 0;
};

SimMultitouch::~SimMultitouch() {
    if (m_replay && m_replay->timer) m_loop.cancel(m_replay->timer);
    m_replay.reset();
    m_thread->stop();
}

void SimMultitouch::replay(std::vector<ScriptFrame> script) {
    if (m_replay && m_replay->timer) m_loop.cancel(m_replay->timer);
    std::stable_sort(script.begin(), script.end(),
                     [](const ScriptFrame& a, const ScriptFrame& b) { return a.at < b.at; });
    m_replay = std::make_shared<Replay>();
    m_replay->frames = std::move(script);
    m_replay->start = m_loop.clock().uptime();
    replayNext(m_replay);
}

void SimMultitouch::replayNext(const std::shared_ptr<Replay>& replay) {
    // One timer at a time: timers of their own may fire in any order once the
    // loop runs late (long ones are coalesced), which reordered frames.
    replay->timer = 0;
    std::weak_ptr<Replay> weak = replay;
    auto again = [this, weak] {
        if (auto r = weak.lock()) replayNext(r);
    };
    for (; replay->next < replay->frames.size(); ++replay->next) {
        const ScriptFrame& frame = replay->frames[replay->next];
        const double now = m_loop.clock().uptime();
        const double due = replay->start + std::max(0.0, frame.at);
        if (now < due) {
            replay->timer = m_loop.after(due - now, again);
            return;
        }
        if (replay->patient && !isStarted(frame.deviceID)) {
            if (replay->waitingSince < 0) replay->waitingSince = now;
            if (now - replay->waitingSince < kReplayPatience) {
                replay->timer = m_loop.after(0.05, again);
                return;
            }
            // Nobody is coming: the rest plays on time and vanishes unheard.
            replay->patient = false;
        } else if (replay->waitingSince >= 0) {
            replay->start += now - replay->waitingSince;
        }
        replay->waitingSince = -1;
        pushFrame(frame.deviceID, frame.at, frame.contacts);
    }
}

SimMultitouch::Device* SimMultitouch::find(std::uint64_t id) const {
    for (const auto& d : m_shared->devices)
        if (d->present && d->spec.id == id) return d.get();
    return nullptr;
}

MultitouchFunctions SimMultitouch::bind() {
    MultitouchFunctions f;
    std::weak_ptr<Shared> weak = m_shared;
    auto device = [](MTDeviceRef ref) { return static_cast<Device*>(const_cast<void*>(ref)); };
    auto has = [this](const char* name) { return !m_missing.contains(QLatin1String(name)); };
    if (has("MTDeviceCreateList"))
        f.createList = [weak]() -> std::optional<std::vector<MTDeviceRef>> {
            auto shared = weak.lock();
            if (!shared) return std::nullopt;
            std::lock_guard lock(shared->mutex);
            std::vector<MTDeviceRef> out;
            for (const auto& d : shared->devices)
                if (d->present) out.push_back(d.get());
            return out;
        };
    if (has("MTRegisterContactFrameCallback"))
        f.registerCallback = [weak, device](MTDeviceRef ref, MTContactFrameCallback callback) {
            if (auto shared = weak.lock()) {
                std::lock_guard lock(shared->mutex);
                device(ref)->callback = std::move(callback);
            }
        };
    if (has("MTUnregisterContactFrameCallback"))
        f.unregisterCallback = [weak, device](MTDeviceRef ref) {
            if (auto shared = weak.lock()) {
                std::lock_guard lock(shared->mutex);
                device(ref)->callback = nullptr;
            }
        };
    if (has("MTDeviceStart"))
        f.start = [weak, device](MTDeviceRef ref, int) {
            if (auto shared = weak.lock()) {
                std::lock_guard lock(shared->mutex);
                device(ref)->started = true;
            }
        };
    if (has("MTDeviceStop"))
        f.stop = [weak, device](MTDeviceRef ref) {
            if (auto shared = weak.lock()) {
                std::lock_guard lock(shared->mutex);
                device(ref)->started = false;
            }
        };
    // The device's fixed facts never change after it is made: read without the lock.
    if (has("MTDeviceIsBuiltIn")) f.isBuiltIn = [device](MTDeviceRef ref) { return device(ref)->spec.builtIn; };
    if (has("MTDeviceGetFamilyID"))
        f.family = [device](MTDeviceRef ref, std::int32_t* out) { *out = device(ref)->spec.family; };
    if (has("MTDeviceGetDeviceID"))
        f.deviceID = [device](MTDeviceRef ref, std::uint64_t* out) {
            if (!device(ref)->spec.answersID) return -1;
            *out = device(ref)->spec.id;
            return 0;
        };
    if (has("MTDeviceGetSensorSurfaceDimensions"))
        f.surfaceSize = [device](MTDeviceRef ref, std::int32_t* width, std::int32_t* height) {
            *width = std::int32_t(device(ref)->spec.widthMM * 100);
            *height = std::int32_t(device(ref)->spec.heightMM * 100);
        };
    if (has("MTActuatorCreateFromDeviceID"))
        f.actuatorCreate = [weak](std::uint64_t id) -> MTActuatorRef {
            auto shared = weak.lock();
            if (!shared) return nullptr;
            std::lock_guard lock(shared->mutex);
            for (const auto& d : shared->devices) {
                if (!d->present || d->spec.id != id || !d->spec.actuator) continue;
                shared->actuators.push_back(std::make_unique<std::uint64_t>(id));
                return shared->actuators.back().get();
            }
            return nullptr;
        };
    if (has("MTActuatorOpen")) f.actuatorOpen = [](MTActuatorRef ref) { return ref ? 0 : -1; };
    if (has("MTActuatorActuate"))
        f.actuatorActuate = [weak](MTActuatorRef ref, std::int32_t actuation, std::uint32_t, float, float) {
            auto shared = weak.lock();
            if (!shared || !ref) return -1;
            std::function<void(const Actuation&)> sink;
            Actuation done;
            {
                std::lock_guard lock(shared->mutex);
                done = {*static_cast<std::uint64_t*>(ref), actuation};
                sink = shared->actuationSink;
                shared->actuations.push_back(done);
            }
            if (sink) sink(done);
            return 0;
        };
    return f;
}

bool SimMultitouch::observeDeviceChanges(std::function<void()> handler) {
    std::lock_guard lock(m_shared->mutex);
    m_shared->observers.push_back(std::move(handler));
    return true;
}

std::vector<std::byte> SimMultitouch::encode(const std::vector<Contact>& contacts) {
    std::vector<std::byte> out(contacts.size() * kMTContactRecordSize);
    for (std::size_t i = 0; i < contacts.size(); ++i) {
        std::byte* r = out.data() + i * kMTContactRecordSize;
        std::memcpy(r + 16, &contacts[i].id, 4);
        std::memcpy(r + 20, &contacts[i].state, 4);
        std::memcpy(r + 32, &contacts[i].x, 4);
        std::memcpy(r + 36, &contacts[i].y, 4);
        std::memcpy(r + 48, &contacts[i].size, 4);
    }
    return out;
}

void SimMultitouch::pushFrame(std::uint64_t deviceID, double timestamp, const std::vector<Contact>& contacts) {
    auto records = std::make_shared<std::vector<std::byte>>(encode(contacts));
    const auto count = std::int32_t(contacts.size());
    m_thread->post([shared = m_shared, deviceID, timestamp, records, count] {
        MTContactFrameCallback callback;
        MTDeviceRef ref = nullptr;
        {
            std::lock_guard lock(shared->mutex);
            for (const auto& d : shared->devices) {
                if (d->present && d->spec.id == deviceID && d->started && d->callback) {
                    callback = d->callback;
                    ref = d.get();
                }
            }
        }
        if (callback) callback(ref, count ? records->data() : nullptr, count, timestamp);
    });
}

void SimMultitouch::drain() {
    auto done = std::make_shared<std::promise<void>>();
    auto future = done->get_future();
    if (!m_thread->post([done] { done->set_value(); })) return;
    try {
        future.get();
    } catch (const std::future_error&) {
    }
}

void SimMultitouch::plug(const DeviceSpec& spec) {
    std::vector<std::function<void()>> observers;
    {
        std::lock_guard lock(m_shared->mutex);
        auto device = std::make_unique<Device>();
        device->spec = spec;
        m_shared->devices.push_back(std::move(device));
        observers = m_shared->observers;
    }
    for (auto& o : observers) m_loop.post(o);
}

void SimMultitouch::unplug(std::uint64_t deviceID) {
    std::vector<std::function<void()>> observers;
    {
        std::lock_guard lock(m_shared->mutex);
        for (const auto& d : m_shared->devices) {
            if (d->spec.id != deviceID) continue;
            d->present = false;
            d->started = false;
            d->callback = nullptr;
        }
        observers = m_shared->observers;
    }
    for (auto& o : observers) m_loop.post(o);
}

std::vector<SimMultitouch::Actuation> SimMultitouch::actuations() const {
    std::lock_guard lock(m_shared->mutex);
    return m_shared->actuations;
}

void SimMultitouch::setActuationSink(std::function<void(const Actuation&)> sink) {
    std::lock_guard lock(m_shared->mutex);
    m_shared->actuationSink = std::move(sink);
}

bool SimMultitouch::isStarted(std::uint64_t deviceID) const {
    std::lock_guard lock(m_shared->mutex);
    const Device* d = find(deviceID);
    return d && d->started;
}

} // namespace vantrel
