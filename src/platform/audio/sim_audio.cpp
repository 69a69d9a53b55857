#include "platform/audio/sim_audio.h"

#include "kit/base/main_loop.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <cmath>
#include <numbers>
#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <nlohmann/json.hpp>
#include <thread>

namespace vantrel {

namespace {

using Json = nlohmann::json;

std::uint32_t transportCode(const std::string& name) {
    static const std::map<std::string, std::uint32_t> codes = {
        {"builtIn", fourCC("bltn")}, {"usb", fourCC("usb ")},      {"bluetooth", fourCC("blue")},
        {"bluetoothLE", fourCC("blea")}, {"hdmi", fourCC("hdmi")}, {"displayPort", fourCC("dprt")},
        {"airPlay", fourCC("airp")}, {"thunderbolt", fourCC("thun")}, {"fireWire", fourCC("1394")},
        {"pci", fourCC("pci ")},     {"aggregate", fourCC("grup")}, {"virtual", fourCC("virt")},
        {"avb", fourCC("eavb")},     {"continuity", fourCC("ccwd")},
    };
    auto it = codes.find(name);
    return it == codes.end() ? 0 : it->second;
}

template <typename T>
T value(const Json& object, const char* key, T fallback) {
    if (!object.is_object()) return fallback;
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return fallback;
    try {
        return it->get<T>();
    } catch (const Json::exception&) {
        return fallback;
    }
}

QString text(const Json& object, const char* key) {
    return QString::fromStdString(value<std::string>(object, key, {}));
}

std::vector<std::uint8_t> u32(std::uint32_t v) {
    std::vector<std::uint8_t> out(4);
    std::memcpy(out.data(), &v, 4);
    return out;
}

std::vector<std::uint8_t> f32(float v) {
    std::vector<std::uint8_t> out(4);
    std::memcpy(out.data(), &v, 4);
    return out;
}

bool matches(std::uint32_t wanted, std::uint32_t actual, std::uint32_t wildcard) {
    return wanted == actual || wanted == wildcard || actual == wildcard;
}

} // namespace

struct SimAudio::Direction {
    int channels = 0;
    bool hasVirtualMain = false;
    bool hasMainVolume = false;
    bool hasChannelVolumes = false;
    bool volumeSettable = true;
    float mainVolume = 1.0f;
    std::vector<float> channelVolumes;
    bool hasMainMute = false;
    bool hasChannelMutes = false;
    bool muteSettable = true;
    bool mainMuted = false;
    std::vector<bool> channelMuted;

    void load(const Json& j, int count) {
        channels = count;
        const std::string control = value<std::string>(j, "volumeControl", count > 0 ? "virtualMain" : "none");
        hasVirtualMain = control == "virtualMain";
        hasMainVolume = control == "main";
        hasChannelVolumes = control == "channels" || (control == "virtualMain" && count > 0);
        volumeSettable = value<bool>(j, "volumeSettable", true);
        mainVolume = value<float>(j, "volume", 1.0f);
        channelVolumes.assign(std::size_t(std::max(0, count)), mainVolume);
        if (j.is_object() && j.contains("channelVolumes") && j["channelVolumes"].is_array()) {
            const auto& list = j["channelVolumes"];
            for (std::size_t i = 0; i < channelVolumes.size() && i < list.size(); ++i)
                if (list[i].is_number()) channelVolumes[i] = list[i].get<float>();
        }
        const std::string muteControl = value<std::string>(j, "muteControl", count > 0 ? "main" : "none");
        hasMainMute = muteControl == "main";
        hasChannelMutes = muteControl == "channels";
        muteSettable = value<bool>(j, "muteSettable", true);
        mainMuted = value<bool>(j, "muted", false);
        channelMuted.assign(std::size_t(std::max(0, count)), mainMuted);
    }
    float loudest() const {
        float m = 0;
        for (float v : channelVolumes) m = std::max(m, v);
        return m;
    }
};

struct SimAudio::Device {
    AudioObjectID id = 0;
    QString uid, name, manufacturer, modelUID;
    std::uint32_t transport = 0;
    Direction out, in;
    bool hidden = false, alive = true, canBeDefault = true, canBeSystem = true;
    double sampleRate = 48000;
    int confirmAfterMs = 0;
    AudioStatus refuseStatus = 0;

    const Direction* direction(std::uint32_t scope) const {
        if (scope == audio::scopeOutput) return &out;
        if (scope == audio::scopeInput) return &in;
        return nullptr;
    }
    Direction* direction(std::uint32_t scope) {
        return const_cast<Direction*>(static_cast<const Device*>(this)->direction(scope));
    }
};

struct SimAudio::Process {
    AudioObjectID id = 0;
    std::int32_t pid = 0;
    QString bundleID, executable;
    std::int32_t responsiblePid = 0;
    bool output = false, input = false;
    double toneHz = 0;
    float level = 0;
    double phase = 0;
};

struct SimAudio::Tap {
    AudioObjectID id = 0;
    AudioTapDescription description;
    bool captures(const Process& p) const {
        const bool listed = std::find(description.processes.begin(), description.processes.end(), p.id) != description.processes.end();
        return description.isGlobal ? !listed : listed;
    }
};

struct SimAudio::Aggregate {
    AudioObjectID id = 0;
    AudioAggregateDescription description;
};

struct SimAudio::IOProc {
    AudioIOProcID id = 0;
    AudioObjectID device = 0;
    std::shared_ptr<AudioIOBlock> block;
    bool started = false;
};

// Runs listener calls one after another on a thread of its own.
struct SimAudio::Notifier {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Call> calls;
    bool stopping = false;
    std::thread thread{[this] { run(); }};

    ~Notifier() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        thread.join();
    }
    void add(std::vector<Call> more) {
        {
            std::lock_guard lock(mutex);
            for (auto& c : more) calls.push_back(std::move(c));
        }
        wake.notify_all();
    }
    void run() {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stopping || !calls.empty(); });
            if (calls.empty()) return;
            Call call = std::move(calls.front());
            calls.pop_front();
            lock.unlock();
            call();
            lock.lock();
        }
    }
};

SimAudio::SimAudio(MainLoop* loop, const Json& section) : m_loop(loop) {
    if (section.is_object() && section.contains("devices") && section["devices"].is_array())
        for (const Json& device : section["devices"]) addDevice(device);
    const Json defaults = section.is_object() ? section.value("defaults", Json::object()) : Json::object();
    const std::pair<const char*, std::uint32_t> routes[] = {{"output", audio::defaultOutputDevice},
                                                            {"input", audio::defaultInputDevice},
                                                            {"effects", audio::defaultSystemOutputDevice}};
    for (const auto& [key, selector] : routes) {
        if (const Device* d = findDeviceUID(text(defaults, key))) m_defaults[selector] = d->id;
    }
    if (section.is_object() && section.contains("processes") && section["processes"].is_array())
        for (const Json& process : section["processes"]) addProcess(process);
    m_recordDir = text(section, "recordDir");
}

SimAudio::~SimAudio() {
    m_ioThread.reset();
    m_alive.reset();
    m_notifier.reset();
}

AudioObjectID SimAudio::addDevice(const Json& j) {
    auto d = std::make_unique<Device>();
    d->id = m_nextID++;
    d->uid = text(j, "uid");
    d->name = text(j, "name");
    d->manufacturer = text(j, "manufacturer");
    d->modelUID = text(j, "modelUID");
    d->transport = transportCode(value<std::string>(j, "transport", "unknown"));
    d->out.load(value<Json>(j, "output", Json::object()), value<int>(j, "outputChannels", 0));
    d->in.load(value<Json>(j, "input", Json::object()), value<int>(j, "inputChannels", 0));
    d->hidden = value<bool>(j, "hidden", false);
    d->alive = value<bool>(j, "alive", true);
    d->canBeDefault = value<bool>(j, "canBeDefault", true);
    d->canBeSystem = value<bool>(j, "canBeSystem", true);
    d->sampleRate = value<double>(j, "sampleRate", 48000);
    d->confirmAfterMs = value<int>(j, "confirmAfterMs", 0);
    d->refuseStatus = value<AudioStatus>(j, "refuseStatus", 0);
    const AudioObjectID id = d->id;
    m_devices.push_back(std::move(d));
    return id;
}

const SimAudio::Device* SimAudio::findDevice(AudioObjectID object) const {
    for (const auto& d : m_devices)
        if (d->id == object) return d.get();
    return nullptr;
}

SimAudio::Device* SimAudio::findDevice(AudioObjectID object) {
    return const_cast<Device*>(static_cast<const SimAudio*>(this)->findDevice(object));
}

const SimAudio::Device* SimAudio::findDeviceUID(const QString& uid) const {
    if (uid.isEmpty()) return nullptr;
    for (const auto& d : m_devices)
        if (d->uid == uid) return d.get();
    return nullptr;
}

std::optional<SimAudio::Fault> SimAudio::faultOf(AudioObjectID object, const AudioPropertyAddress& a) const {
    auto it = m_faults.find({object, a.selector, a.scope, a.element});
    if (it == m_faults.end()) return std::nullopt;
    return it->second.first;
}

bool SimAudio::has(AudioObjectID object, const AudioPropertyAddress& a) const {
    if (faultOf(object, a) == Fault::missing) return false;
    if (object == audio::systemObject) {
        return a.selector == audio::devices || a.selector == audio::defaultOutputDevice ||
               a.selector == audio::defaultInputDevice || a.selector == audio::defaultSystemOutputDevice ||
               a.selector == audio::serviceRestarted ||
               (a.selector == audio::processObjectList && (m_osMajor > 14 || (m_osMajor == 14 && m_osMinor >= 4)));
    }
    if (findProcess(object))
        return a.selector == audio::processPID || a.selector == audio::processBundleID ||
               a.selector == audio::processIsRunningOutput || a.selector == audio::processIsRunningInput;
    if (!findDevice(object))
        for (const auto& g : m_aggregates)
            if (g->id == object) return a.selector == audio::nominalSampleRate && m_aggregateRate.has_value();
    const Device* d = findDevice(object);
    if (!d) return false;
    const Direction* dir = d->direction(a.scope);
    switch (a.selector) {
    case audio::deviceUID:
    case audio::name:
    case audio::transportType:
    case audio::isHidden:
    case audio::isAlive:
    case audio::streams:
    case audio::nominalSampleRate: return true;
    case audio::modelUID: return !d->modelUID.isEmpty();
    case audio::manufacturer: return !d->manufacturer.isEmpty();
    case audio::canBeDefaultDevice: return dir != nullptr;
    case audio::canBeDefaultSystemDevice: return a.scope == audio::scopeOutput;
    case audio::streamConfiguration: return dir != nullptr;
    case audio::virtualMainVolume: return dir && dir->hasVirtualMain && a.element == audio::elementMain;
    case audio::volumeScalar:
        if (!dir) return false;
        if (a.element == audio::elementMain) return dir->hasMainVolume;
        return dir->hasChannelVolumes && a.element <= std::uint32_t(dir->channels);
    case audio::mute:
        if (!dir) return false;
        if (a.element == audio::elementMain) return dir->hasMainMute;
        return dir->hasChannelMutes && a.element <= std::uint32_t(dir->channels);
    default: return false;
    }
}

std::vector<std::uint8_t> SimAudio::bytes(AudioObjectID object, const AudioPropertyAddress& a) const {
    if (object == audio::systemObject) {
        if (a.selector == audio::devices) {
            std::vector<std::uint8_t> out;
            for (const auto& d : m_devices) {
                auto b = u32(d->id);
                out.insert(out.end(), b.begin(), b.end());
            }
            return out;
        }
        if (a.selector == audio::serviceRestarted) return u32(0);
        if (a.selector == audio::processObjectList) {
            std::vector<std::uint8_t> out;
            for (const auto& p : m_processes) {
                auto b = u32(p->id);
                out.insert(out.end(), b.begin(), b.end());
            }
            return out;
        }
        auto it = m_defaults.find(a.selector);
        return u32(it == m_defaults.end() ? 0 : it->second);
    }
    if (const Process* p = findProcess(object)) {
        if (a.selector == audio::processPID) return u32(std::uint32_t(p->pid));
        if (a.selector == audio::processIsRunningOutput) return u32(p->output ? 1 : 0);
        if (a.selector == audio::processIsRunningInput) return u32(p->input ? 1 : 0);
        return {};
    }
    auto f64 = [](double v) {
        std::vector<std::uint8_t> out(8);
        std::memcpy(out.data(), &v, 8);
        return out;
    };
    for (const auto& g : m_aggregates) {
        if (g->id != object || findDevice(object)) continue;
        double rate = *m_aggregateRate;
        if (rate == 0.0) {
            const Device* main = findDeviceUID(g->description.mainSubDevice);
            rate = main ? main->sampleRate : 48000;
        } else if (rate < 0) {
            rate = 0;
        }
        return f64(rate);
    }
    const Device* d = findDevice(object);
    const Direction* dir = d->direction(a.scope);
    switch (a.selector) {
    case audio::nominalSampleRate: return f64(d->sampleRate);
    case audio::transportType: return u32(d->transport);
    case audio::isHidden: return u32(d->hidden ? 1 : 0);
    case audio::isAlive: return u32(d->alive ? 1 : 0);
    case audio::streams: {
        std::vector<std::uint8_t> out;
        const bool outStream = d->out.channels > 0 && a.scope != audio::scopeInput;
        const bool inStream = d->in.channels > 0 && a.scope != audio::scopeOutput;
        if (outStream) out = u32(object * 100 + 1);
        if (inStream) {
            auto b = u32(object * 100 + 2);
            out.insert(out.end(), b.begin(), b.end());
        }
        return out;
    }
    case audio::canBeDefaultDevice: return u32(d->canBeDefault ? 1 : 0);
    case audio::canBeDefaultSystemDevice: return u32(d->canBeSystem ? 1 : 0);
    case audio::streamConfiguration: return dir->channels > 0 ? u32(std::uint32_t(dir->channels)) : std::vector<std::uint8_t>{};
    case audio::virtualMainVolume: return f32(dir->hasChannelVolumes ? dir->loudest() : dir->mainVolume);
    case audio::volumeScalar:
        return f32(a.element == audio::elementMain ? dir->mainVolume : dir->channelVolumes[a.element - 1]);
    case audio::mute:
        return u32(a.element == audio::elementMain ? dir->mainMuted : dir->channelMuted[a.element - 1]);
    default: return {};
    }
}

bool SimAudio::hasProperty(AudioObjectID object, const AudioPropertyAddress& address) const {
    std::lock_guard lock(m_mutex);
    return has(object, address);
}

AudioStatus SimAudio::propertyDataSize(AudioObjectID object, const AudioPropertyAddress& address,
                                       std::uint32_t& size) const {
    std::lock_guard lock(m_mutex);
    size = 0;
    if (object == audio::systemObject && address.selector == audio::devices && m_deviceListFailure)
        return m_deviceListFailure;
    if (auto fault = faultOf(object, address); fault == Fault::readFails) return m_faults.at({object, address.selector, address.scope, address.element}).second;
    if (!has(object, address))
        return object == audio::systemObject || findDevice(object) || findProcess(object) ? audio::unknownProperty : audio::badObject;
    if (address.selector == audio::deviceUID || address.selector == audio::name || address.selector == audio::modelUID ||
        address.selector == audio::manufacturer || address.selector == audio::processBundleID) {
        size = 8;
        return audio::noError;
    }
    size = std::uint32_t(bytes(object, address).size());
    return audio::noError;
}

AudioStatus SimAudio::propertyData(AudioObjectID object, const AudioPropertyAddress& address, std::uint32_t& size,
                                   void* data) const {
    std::lock_guard lock(m_mutex);
    if (object == audio::systemObject && address.selector == audio::devices && m_deviceListFailure) {
        size = 0;
        return m_deviceListFailure;
    }
    if (faultOf(object, address) == Fault::readFails) {
        size = 0;
        return m_faults.at({object, address.selector, address.scope, address.element}).second;
    }
    if (!has(object, address)) {
        size = 0;
        return findDevice(object) || findProcess(object) || object == audio::systemObject ? audio::unknownProperty
                                                                                          : audio::badObject;
    }
    const auto b = bytes(object, address);
    const std::uint32_t n = std::min<std::uint32_t>(size, std::uint32_t(b.size()));
    if (n) std::memcpy(data, b.data(), n);
    size = n;
    return audio::noError;
}

AudioStatus SimAudio::stringProperty(AudioObjectID object, const AudioPropertyAddress& address, QString& out) const {
    std::lock_guard lock(m_mutex);
    out.clear();
    if (faultOf(object, address) == Fault::readFails) return m_faults.at({object, address.selector, address.scope, address.element}).second;
    if (!has(object, address)) return audio::unknownProperty;
    if (const Process* p = findProcess(object)) {
        if (address.selector != audio::processBundleID) return audio::badPropertySize;
        out = p->bundleID;
        return audio::noError;
    }
    const Device* d = findDevice(object);
    switch (address.selector) {
    case audio::deviceUID: out = d->uid; break;
    case audio::name: out = d->name; break;
    case audio::modelUID: out = d->modelUID; break;
    case audio::manufacturer: out = d->manufacturer; break;
    default: return audio::badPropertySize;
    }
    return audio::noError;
}

bool SimAudio::settable(AudioObjectID object, const AudioPropertyAddress& a) const {
    if (object == audio::systemObject)
        return a.selector == audio::defaultOutputDevice || a.selector == audio::defaultInputDevice ||
               a.selector == audio::defaultSystemOutputDevice;
    const Device* d = findDevice(object);
    const Direction* dir = d ? d->direction(a.scope) : nullptr;
    if (!dir) return false;
    if (a.selector == audio::volumeScalar || a.selector == audio::virtualMainVolume) return dir->volumeSettable;
    if (a.selector == audio::mute) return dir->muteSettable;
    return false;
}

AudioStatus SimAudio::isPropertySettable(AudioObjectID object, const AudioPropertyAddress& address,
                                         bool& answer) const {
    std::lock_guard lock(m_mutex);
    answer = false;
    const auto fault = faultOf(object, address);
    if (fault == Fault::readFails) return m_faults.at({object, address.selector, address.scope, address.element}).second;
    if (!has(object, address)) return audio::unknownProperty;
    answer = fault != Fault::notSettable && settable(object, address);
    return audio::noError;
}

AudioStatus SimAudio::setPropertyData(AudioObjectID object, const AudioPropertyAddress& address, std::uint32_t size,
                                      const void* data) {
    std::vector<Call> calls;
    AudioStatus status;
    {
        std::lock_guard lock(m_mutex);
        std::vector<std::uint8_t> b(size);
        if (size) std::memcpy(b.data(), data, size);
        status = write(object, address, b, calls);
    }
    dispatch(std::move(calls));
    return status;
}

AudioStatus SimAudio::write(AudioObjectID object, const AudioPropertyAddress& a, const std::vector<std::uint8_t>& b,
                            std::vector<Call>& calls) {
    ++m_writes[a.selector];
    const auto fault = faultOf(object, a);
    if (fault == Fault::writeFails) return m_faults.at({object, a.selector, a.scope, a.element}).second;
    if (!has(object, a)) return audio::unknownProperty;
    if (fault == Fault::notSettable || !settable(object, a)) return audio::illegalOperation;
    if (b.size() != 4) return audio::badPropertySize;
    std::uint32_t raw;
    std::memcpy(&raw, b.data(), 4);
    if (object == audio::systemObject) {
        ++m_setDefaults;
        const Device* target = findDevice(raw);
        if (!target) return audio::illegalOperation;
        if (target->refuseStatus) return target->refuseStatus;
        const std::uint64_t serial = ++m_serial;
        m_pendingDefault[a.selector] = serial;
        if (target->confirmAfterMs > 0 && m_loop) {
            const double seconds = target->confirmAfterMs / 1000.0;
            const std::uint32_t selector = a.selector;
            m_loop->post([this, alive = std::weak_ptr<bool>(m_alive), seconds, selector, raw, serial] {
                if (alive.expired()) return;
                m_loop->after(seconds, [this, alive, selector, raw, serial] {
                    if (!alive.expired()) confirmDefault(selector, raw, serial);
                });
            });
            return audio::noError;
        }
        m_defaults[a.selector] = raw;
        changed(object, a.selector, a.scope, a.element, calls);
        return audio::noError;
    }
    Device* d = findDevice(object);
    Direction* dir = d->direction(a.scope);
    float v;
    std::memcpy(&v, b.data(), 4);
    v = std::clamp(v, 0.0f, 1.0f);
    if (a.selector == audio::virtualMainVolume) {
        if (dir->hasChannelVolumes) {
            const float m = dir->loudest();
            for (int i = 0; i < dir->channels; ++i) {
                dir->channelVolumes[std::size_t(i)] = m > 0.0001f ? dir->channelVolumes[std::size_t(i)] / m * v : v;
                changed(object, audio::volumeScalar, a.scope, std::uint32_t(i + 1), calls);
            }
        } else {
            dir->mainVolume = v;
        }
    } else if (a.selector == audio::volumeScalar) {
        if (a.element == audio::elementMain)
            dir->mainVolume = v;
        else
            dir->channelVolumes[a.element - 1] = v;
    } else if (a.selector == audio::mute) {
        if (a.element == audio::elementMain)
            dir->mainMuted = raw != 0;
        else
            dir->channelMuted[a.element - 1] = raw != 0;
    }
    changed(object, a.selector, a.scope, a.element, calls);
    return audio::noError;
}

void SimAudio::confirmDefault(std::uint32_t selector, AudioObjectID device, std::uint64_t serial) {
    std::vector<Call> calls;
    {
        std::lock_guard lock(m_mutex);
        if (m_pendingDefault[selector] != serial || !findDevice(device)) return;
        m_defaults[selector] = device;
        changed(audio::systemObject, selector, audio::scopeGlobal, audio::elementMain, calls);
    }
    dispatch(std::move(calls));
}

void SimAudio::changed(AudioObjectID object, std::uint32_t selector, std::uint32_t scope, std::uint32_t element,
                       std::vector<Call>& calls) const {
    const AudioPropertyAddress address{selector, scope, element};
    for (const Listener& l : m_listeners) {
        if (l.object != object || l.address.selector != selector) continue;
        if (!matches(l.address.scope, scope, audio::scopeWildcard) ||
            !matches(l.address.element, element, audio::elementWildcard))
            continue;
        calls.push_back([l, object, address] { l.proc(object, 1, &address, l.clientData); });
    }
}

void SimAudio::dispatch(std::vector<Call> calls) {
    if (calls.empty()) return;
    if (m_inline) {
        for (auto& c : calls) c();
        return;
    }
    std::lock_guard lock(m_mutex);
    if (!m_notifier) m_notifier = std::make_unique<Notifier>();
    m_notifier->add(std::move(calls));
}

AudioStatus SimAudio::addPropertyListener(AudioObjectID object, const AudioPropertyAddress& address,
                                          AudioPropertyListenerProc proc, void* clientData) {
    std::lock_guard lock(m_mutex);
    if (object != audio::systemObject && !findDevice(object) && !findProcess(object)) return audio::badObject;
    m_listeners.push_back({object, address, proc, clientData});
    return audio::noError;
}

AudioStatus SimAudio::removePropertyListener(AudioObjectID object, const AudioPropertyAddress& address,
                                             AudioPropertyListenerProc proc, void* clientData) {
    std::lock_guard lock(m_mutex);
    auto it = std::find_if(m_listeners.begin(), m_listeners.end(), [&](const Listener& l) {
        return l.object == object && l.address == address && l.proc == proc && l.clientData == clientData;
    });
    if (it == m_listeners.end()) return audio::unknownProperty;
    m_listeners.erase(it);
    return audio::noError;
}

void SimAudio::setNotifyInline(bool inlineCalls) {
    std::lock_guard lock(m_mutex);
    m_inline = inlineCalls;
}

AudioObjectID SimAudio::plug(const Json& device) {
    std::vector<Call> calls;
    AudioObjectID id;
    {
        std::lock_guard lock(m_mutex);
        id = addDevice(device);
        changed(audio::systemObject, audio::devices, audio::scopeGlobal, audio::elementMain, calls);
    }
    dispatch(std::move(calls));
    return id;
}

bool SimAudio::unplug(const QString& uid) {
    std::vector<Call> calls;
    {
        std::lock_guard lock(m_mutex);
        auto it = std::find_if(m_devices.begin(), m_devices.end(), [&](const auto& d) { return d->uid == uid; });
        if (it == m_devices.end()) return false;
        const AudioObjectID id = (*it)->id;
        changed(id, audio::isAlive, audio::scopeGlobal, audio::elementMain, calls);
        m_devices.erase(it);
        m_listeners.erase(std::remove_if(m_listeners.begin(), m_listeners.end(),
                                         [id](const Listener& l) { return l.object == id; }),
                          m_listeners.end());
        changed(audio::systemObject, audio::devices, audio::scopeGlobal, audio::elementMain, calls);
        for (auto& [selector, device] : m_defaults) {
            if (device != id) continue;
            // The system falls back to the first device that can take the role.
            device = 0;
            const std::uint32_t scope = selector == audio::defaultInputDevice ? audio::scopeInput : audio::scopeOutput;
            for (const auto& d : m_devices) {
                if (d->hidden || !d->alive || !d->canBeDefault) continue;
                if ((scope == audio::scopeInput ? d->in.channels : d->out.channels) > 0) {
                    device = d->id;
                    break;
                }
            }
            changed(audio::systemObject, selector, audio::scopeGlobal, audio::elementMain, calls);
        }
    }
    dispatch(std::move(calls));
    return true;
}

std::optional<AudioObjectID> SimAudio::objectID(const QString& uid) const {
    std::lock_guard lock(m_mutex);
    const Device* d = findDeviceUID(uid);
    return d ? std::optional(d->id) : std::nullopt;
}

std::optional<QString> SimAudio::defaultUID(std::uint32_t selector) const {
    std::lock_guard lock(m_mutex);
    auto it = m_defaults.find(selector);
    if (it == m_defaults.end()) return std::nullopt;
    const Device* d = findDevice(it->second);
    return d ? std::optional(d->uid) : std::nullopt;
}

bool SimAudio::setLevel(const QString& uid, bool input, std::optional<float> volume, std::optional<bool> muted) {
    std::vector<Call> calls;
    {
        std::lock_guard lock(m_mutex);
        const Device* found = findDeviceUID(uid);
        if (!found) return false;
        Device* d = findDevice(found->id);
        Direction& dir = input ? d->in : d->out;
        const std::uint32_t scope = input ? audio::scopeInput : audio::scopeOutput;
        if (volume) {
            dir.mainVolume = *volume;
            std::fill(dir.channelVolumes.begin(), dir.channelVolumes.end(), *volume);
            changed(d->id, audio::volumeScalar, scope, audio::elementMain, calls);
            changed(d->id, audio::virtualMainVolume, scope, audio::elementMain, calls);
        }
        if (muted) {
            dir.mainMuted = *muted;
            std::fill(dir.channelMuted.begin(), dir.channelMuted.end(), *muted);
            changed(d->id, audio::mute, scope, audio::elementMain, calls);
        }
    }
    dispatch(std::move(calls));
    return true;
}

std::vector<float> SimAudio::channelVolumes(const QString& uid, bool input) const {
    std::lock_guard lock(m_mutex);
    const Device* d = findDeviceUID(uid);
    return d ? (input ? d->in : d->out).channelVolumes : std::vector<float>{};
}

std::optional<float> SimAudio::mainVolume(const QString& uid, bool input) const {
    std::lock_guard lock(m_mutex);
    const Device* d = findDeviceUID(uid);
    return d ? std::optional((input ? d->in : d->out).mainVolume) : std::nullopt;
}

std::optional<bool> SimAudio::isMuted(const QString& uid, bool input) const {
    std::lock_guard lock(m_mutex);
    const Device* d = findDeviceUID(uid);
    return d ? std::optional((input ? d->in : d->out).mainMuted) : std::nullopt;
}

std::vector<bool> SimAudio::channelMutes(const QString& uid, bool input) const {
    std::lock_guard lock(m_mutex);
    const Device* d = findDeviceUID(uid);
    return d ? (input ? d->in : d->out).channelMuted : std::vector<bool>{};
}

void SimAudio::setFault(const QString& uid, const AudioPropertyAddress& address, Fault fault, AudioStatus status) {
    std::lock_guard lock(m_mutex);
    const Device* d = findDeviceUID(uid);
    const AudioObjectID object = uid.isEmpty() ? audio::systemObject : (d ? d->id : 0);
    m_faults[{object, address.selector, address.scope, address.element}] = {fault, status};
}

void SimAudio::clearFaults() {
    std::lock_guard lock(m_mutex);
    m_faults.clear();
}

void SimAudio::setDeviceListFailure(AudioStatus status) {
    std::lock_guard lock(m_mutex);
    m_deviceListFailure = status;
}

void SimAudio::restartService() {
    std::vector<Call> calls;
    {
        std::lock_guard lock(m_mutex);
        changed(audio::systemObject, audio::serviceRestarted, audio::scopeGlobal, audio::elementMain, calls);
    }
    dispatch(std::move(calls));
}

int SimAudio::writeCount(std::uint32_t selector) const {
    std::lock_guard lock(m_mutex);
    auto it = m_writes.find(selector);
    return it == m_writes.end() ? 0 : it->second;
}

int SimAudio::setDefaultCount() const {
    std::lock_guard lock(m_mutex);
    return m_setDefaults;
}

// Runs the I/O cycles of started devices in real time (the running app; tests call renderCycle).
struct SimAudio::IOThread {
    SimAudio& audio;
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::thread thread{[this] { run(); }};
    explicit IOThread(SimAudio& a) : audio(a) {}
    ~IOThread() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        thread.join();
    }
    void run() {
        auto next = std::chrono::steady_clock::now();
        const auto period = std::chrono::microseconds(512 * 1000000 / 48000);
        std::unique_lock lock(mutex);
        while (!stopping) {
            next += period;
            if (wake.wait_until(lock, next, [this] { return stopping; })) return;
            lock.unlock();
            audio.renderCycle(512);
            lock.lock();
        }
    }
};

const SimAudio::Process* SimAudio::findProcess(AudioObjectID object) const {
    for (const auto& p : m_processes)
        if (p->id == object) return p.get();
    return nullptr;
}

bool SimAudio::tapsSupported() const { return m_osMajor > 14 || (m_osMajor == 14 && m_osMinor >= 2); }

bool SimAudio::supportsProcessTaps() const {
    std::lock_guard lock(m_mutex);
    return tapsSupported();
}

void SimAudio::setSystemVersion(const QString& version) {
    std::lock_guard lock(m_mutex);
    const QStringList parts = version.split(QLatin1Char('.'));
    m_osMajor = parts.value(0).toInt();
    m_osMinor = parts.value(1).toInt();
}

AudioObjectID SimAudio::addProcess(const Json& j) {
    std::vector<Call> calls;
    AudioObjectID id;
    {
        std::lock_guard lock(m_mutex);
        auto p = std::make_unique<Process>();
        p->id = id = m_nextID++;
        p->pid = value<std::int32_t>(j, "pid", 0);
        p->bundleID = text(j, "bundleId");
        p->executable = text(j, "executable");
        p->responsiblePid = value<std::int32_t>(j, "responsiblePid", 0);
        p->output = value<bool>(j, "output", false);
        p->input = value<bool>(j, "input", false);
        p->toneHz = value<double>(j, "toneHz", 0);
        p->level = value<float>(j, "level", 0.0f);
        m_processes.push_back(std::move(p));
        changed(audio::systemObject, audio::processObjectList, audio::scopeGlobal, audio::elementMain, calls);
    }
    dispatch(std::move(calls));
    return id;
}

bool SimAudio::removeProcess(std::int32_t pid) {
    std::vector<Call> calls;
    {
        std::lock_guard lock(m_mutex);
        auto it = std::find_if(m_processes.begin(), m_processes.end(), [pid](const auto& p) { return p->pid == pid; });
        if (it == m_processes.end()) return false;
        const AudioObjectID id = (*it)->id;
        m_processes.erase(it);
        m_listeners.erase(std::remove_if(m_listeners.begin(), m_listeners.end(), [id](const Listener& l) { return l.object == id; }),
                          m_listeners.end());
        changed(audio::systemObject, audio::processObjectList, audio::scopeGlobal, audio::elementMain, calls);
    }
    dispatch(std::move(calls));
    return true;
}

bool SimAudio::setProcessRunning(std::int32_t pid, std::optional<bool> output, std::optional<bool> input) {
    std::vector<Call> calls;
    bool found = false;
    {
        std::lock_guard lock(m_mutex);
        for (auto& p : m_processes) {
            if (p->pid != pid) continue;
            found = true;
            bool any = false;
            if (output && p->output != *output) {
                any = true;
                p->output = *output;
                changed(p->id, audio::processIsRunningOutput, audio::scopeGlobal, audio::elementMain, calls);
            }
            if (input && p->input != *input) {
                any = true;
                p->input = *input;
                changed(p->id, audio::processIsRunningInput, audio::scopeGlobal, audio::elementMain, calls);
            }
            if (any)
                changed(audio::systemObject, audio::processObjectList, audio::scopeGlobal, audio::elementMain, calls);
            break;
        }
    }
    dispatch(std::move(calls));
    return found;
}

std::optional<AudioObjectID> SimAudio::processObject(std::int32_t pid) const {
    std::lock_guard lock(m_mutex);
    for (const auto& p : m_processes)
        if (p->pid == pid) return p->id;
    return std::nullopt;
}

std::optional<std::int32_t> SimAudio::responsiblePID(std::int32_t pid) const {
    std::lock_guard lock(m_mutex);
    for (const auto& p : m_processes)
        if (p->pid == pid && p->responsiblePid > 0) return p->responsiblePid;
    return std::nullopt;
}

std::optional<QString> SimAudio::executablePath(std::int32_t pid) const {
    std::lock_guard lock(m_mutex);
    for (const auto& p : m_processes)
        if (p->pid == pid && !p->executable.isEmpty()) return p->executable;
    return std::nullopt;
}

void SimAudio::failNext(Step step, AudioStatus status) {
    std::lock_guard lock(m_mutex);
    if (status) m_failNext[step] = status;
    else m_failNext.erase(step);
}

void SimAudio::setAggregateSampleRate(std::optional<double> rate) {
    std::lock_guard lock(m_mutex);
    m_aggregateRate = rate ? (*rate == 0 ? -1.0 : *rate) : std::optional<double>();
}

AudioStatus SimAudio::createProcessTap(const AudioTapDescription& description, AudioObjectID& tap) {
    std::lock_guard lock(m_mutex);
    tap = 0;
    if (!tapsSupported()) return audio::unsupportedOperation;
    if (auto it = m_failNext.find(Step::tap); it != m_failNext.end()) {
        const AudioStatus status = it->second;
        m_failNext.erase(it);
        return status;
    }
    auto t = std::make_unique<Tap>();
    t->id = tap = m_nextID++;
    t->description = description;
    m_taps.push_back(std::move(t));
    return audio::noError;
}

AudioStatus SimAudio::destroyProcessTap(AudioObjectID tap) {
    std::lock_guard lock(m_mutex);
    auto it = std::find_if(m_taps.begin(), m_taps.end(), [tap](const auto& t) { return t->id == tap; });
    if (it == m_taps.end()) return audio::badObject;
    m_taps.erase(it);
    return audio::noError;
}

AudioStatus SimAudio::createAggregateDevice(const AudioAggregateDescription& description, AudioObjectID& device) {
    device = 0;
    if (description.taps.empty()) {
        // A device made of others (a speaker group) is a device like the others.
        int channels = 0;
        {
            std::lock_guard lock(m_mutex);
            if (auto it = m_failNext.find(Step::aggregate); it != m_failNext.end()) {
                const AudioStatus status = it->second;
                m_failNext.erase(it);
                return status;
            }
            const Device* main = findDeviceUID(description.mainSubDevice);
            if (!main || findDeviceUID(description.uid)) return audio::badObject;
            channels = main->out.channels;
        }
        device = plug({{"uid", description.uid.toStdString()},
                       {"name", description.name.toStdString()},
                       {"transport", "aggregate"},
                       {"outputChannels", channels},
                       {"hidden", false}});
        std::lock_guard lock(m_mutex);
        auto g = std::make_unique<Aggregate>();
        g->id = device;
        g->description = description;
        m_aggregates.push_back(std::move(g));
        return audio::noError;
    }
    std::lock_guard lock(m_mutex);
    if (auto it = m_failNext.find(Step::aggregate); it != m_failNext.end()) {
        const AudioStatus status = it->second;
        m_failNext.erase(it);
        return status;
    }
    if (!findDeviceUID(description.mainSubDevice)) return audio::badObject;
    auto g = std::make_unique<Aggregate>();
    g->id = device = m_nextID++;
    g->description = description;
    m_aggregates.push_back(std::move(g));
    return audio::noError;
}

AudioStatus SimAudio::destroyAggregateDevice(AudioObjectID device) {
    QString listedUID;
    {
        std::lock_guard lock(m_mutex);
        auto it = std::find_if(m_aggregates.begin(), m_aggregates.end(), [device](const auto& g) { return g->id == device; });
        if (it == m_aggregates.end()) return audio::badObject;
        if ((*it)->description.taps.empty()) listedUID = (*it)->description.uid;
        m_aggregates.erase(it);
        m_procs.erase(std::remove_if(m_procs.begin(), m_procs.end(), [device](const auto& p) { return p->device == device; }),
                      m_procs.end());
    }
    if (!listedUID.isEmpty()) unplug(listedUID);
    updateIOThread();
    return audio::noError;
}

AudioStatus SimAudio::createIOProc(AudioObjectID device, AudioIOBlock block, AudioIOProcID& proc) {
    std::lock_guard lock(m_mutex);
    proc = 0;
    if (auto it = m_failNext.find(Step::ioProc); it != m_failNext.end()) {
        const AudioStatus status = it->second;
        m_failNext.erase(it);
        return status;
    }
    const bool known = findDevice(device) ||
                       std::any_of(m_aggregates.begin(), m_aggregates.end(), [device](const auto& g) { return g->id == device; });
    if (!known || !block) return audio::badObject;
    auto p = std::make_unique<IOProc>();
    p->id = proc = m_nextProc++;
    p->device = device;
    p->block = std::make_shared<AudioIOBlock>(std::move(block));
    m_procs.push_back(std::move(p));
    return audio::noError;
}

AudioStatus SimAudio::destroyIOProc(AudioObjectID device, AudioIOProcID proc) {
    {
        std::lock_guard lock(m_mutex);
        auto it = std::find_if(m_procs.begin(), m_procs.end(), [&](const auto& p) { return p->id == proc && p->device == device; });
        if (it == m_procs.end()) return audio::badObject;
        m_procs.erase(it);
    }
    updateIOThread();
    return audio::noError;
}

AudioStatus SimAudio::startDevice(AudioObjectID device, AudioIOProcID proc) {
    {
        std::lock_guard lock(m_mutex);
        if (auto it = m_failNext.find(Step::start); it != m_failNext.end()) {
            const AudioStatus status = it->second;
            m_failNext.erase(it);
            return status;
        }
        auto it = std::find_if(m_procs.begin(), m_procs.end(), [&](const auto& p) { return p->id == proc && p->device == device; });
        if (it == m_procs.end()) return audio::badObject;
        (*it)->started = true;
    }
    updateIOThread();
    return audio::noError;
}

AudioStatus SimAudio::stopDevice(AudioObjectID device, AudioIOProcID proc) {
    {
        std::lock_guard lock(m_mutex);
        auto it = std::find_if(m_procs.begin(), m_procs.end(), [&](const auto& p) { return p->id == proc && p->device == device; });
        if (it == m_procs.end()) return audio::badObject;
        (*it)->started = false;
    }
    updateIOThread();
    return audio::noError;
}

void SimAudio::updateIOThread() {
    std::unique_ptr<IOThread> stopping;
    {
        std::lock_guard lock(m_mutex);
        const bool running = std::any_of(m_procs.begin(), m_procs.end(), [](const auto& p) { return p->started; });
        if (running && !m_inline && !m_ioThread) m_ioThread = std::make_unique<IOThread>(*this);
        if (!running && m_ioThread) stopping = std::move(m_ioThread);
    }
    // Joined outside the lock: the thread may be waiting for it inside a cycle.
}

SimAudio::Counts SimAudio::counts() const {
    std::lock_guard lock(m_mutex);
    Counts c;
    c.taps = int(m_taps.size());
    c.aggregates = int(m_aggregates.size());
    c.ioProcs = int(m_procs.size());
    c.started = int(std::count_if(m_procs.begin(), m_procs.end(), [](const auto& p) { return p->started; }));
    return c;
}

std::vector<AudioTapDescription> SimAudio::taps() const {
    std::lock_guard lock(m_mutex);
    std::vector<AudioTapDescription> out;
    for (const auto& t : m_taps) out.push_back(t->description);
    return out;
}

std::vector<AudioAggregateDescription> SimAudio::aggregates() const {
    std::lock_guard lock(m_mutex);
    std::vector<AudioAggregateDescription> out;
    for (const auto& g : m_aggregates) out.push_back(g->description);
    return out;
}

void SimAudio::renderCycle(int frames) {
    frames = std::max(0, frames);
    std::lock_guard lock(m_mutex);
    const std::size_t n = std::size_t(frames);
    // Each playing process's tone for this cycle.
    std::map<AudioObjectID, std::vector<float>> tones;
    for (auto& p : m_processes) {
        if (!p->output || p->toneHz <= 0 || p->level <= 0) continue;
        std::vector<float> t(n);
        const double step = 2 * std::numbers::pi * p->toneHz / 48000.0;
        for (std::size_t i = 0; i < n; ++i) t[i] = float(p->level * std::sin(p->phase + step * double(i)));
        p->phase = std::fmod(p->phase + step * double(n), 2 * std::numbers::pi);
        tones[p->id] = std::move(t);
    }
    // A tap counts as read while a started procedure runs on an aggregate that carries it.
    auto tapIsRead = [&](const Tap& tap) {
        const QString uid = tap.description.uuid.toString(QUuid::WithoutBraces);
        for (const auto& g : m_aggregates) {
            bool carries = false;
            for (const auto& t : g->description.taps) carries = carries || t.uid.compare(uid, Qt::CaseInsensitive) == 0;
            if (!carries) continue;
            for (const auto& proc : m_procs)
                if (proc->device == g->id && proc->started) return true;
        }
        return false;
    };
    std::map<QString, std::vector<float>> mixes; // uid → interleaved stereo
    for (const auto& d : m_devices)
        if (d->out.channels > 0) mixes[d->uid].assign(2 * n, 0.0f);
    const Device* defaultOut = nullptr;
    if (auto it = m_defaults.find(audio::defaultOutputDevice); it != m_defaults.end()) defaultOut = findDevice(it->second);
    for (const auto& p : m_processes) {
        auto tone = tones.find(p->id);
        if (tone == tones.end()) continue;
        bool silenced = false;
        for (const auto& t : m_taps) {
            if (!t->captures(*p)) continue;
            using MB = AudioTapDescription::MuteBehavior;
            if (t->description.muteBehavior == MB::muted || (t->description.muteBehavior == MB::mutedWhenTapped && tapIsRead(*t)))
                silenced = true;
        }
        if (silenced || !defaultOut || defaultOut->out.channels < 1) continue;
        auto& mix = mixes[defaultOut->uid];
        for (std::size_t i = 0; i < n; ++i) mix[2 * i] += tone->second[i], mix[2 * i + 1] += tone->second[i];
    }
    // Procedures: the main device's own input buffer first, then one stereo buffer per tap.
    for (const auto& proc : m_procs) {
        if (!proc->started) continue;
        const Aggregate* g = nullptr;
        for (const auto& a : m_aggregates)
            if (a->id == proc->device) g = a.get();
        const Device* main = g ? findDeviceUID(g->description.mainSubDevice) : findDevice(proc->device);
        if (!main) continue;
        std::vector<std::vector<float>> inputs;
        std::vector<AudioIOBuffer> in;
        if (main->in.channels > 0) inputs.emplace_back(n * std::size_t(main->in.channels), 0.0f), in.push_back({std::uint32_t(main->in.channels), 0, nullptr});
        if (g) {
            for (const auto& tapRef : g->description.taps) {
                std::vector<float> buffer(2 * n, 0.0f);
                for (const auto& t : m_taps) {
                    if (t->description.uuid.toString(QUuid::WithoutBraces).compare(tapRef.uid, Qt::CaseInsensitive) != 0) continue;
                    for (const auto& p : m_processes) {
                        auto tone = tones.find(p->id);
                        if (tone == tones.end() || !t->captures(*p)) continue;
                        for (std::size_t i = 0; i < n; ++i) buffer[2 * i] += tone->second[i], buffer[2 * i + 1] += tone->second[i];
                    }
                }
                inputs.push_back(std::move(buffer));
                in.push_back({2, 0, nullptr});
            }
        }
        for (std::size_t i = 0; i < in.size(); ++i) {
            in[i].data = inputs[i].data();
            in[i].byteSize = std::uint32_t(inputs[i].size() * sizeof(float));
        }
        const std::uint32_t outChannels = std::uint32_t(std::max(1, main->out.channels));
        std::vector<float> output(n * outChannels, 0.0f);
        AudioIOBuffer out{outChannels, std::uint32_t(output.size() * sizeof(float)), output.data()};
        (*proc->block)(in.data(), std::uint32_t(in.size()), &out, 1);
        if (main->out.channels < 1) continue;
        auto& mix = mixes[main->uid];
        for (std::size_t i = 0; i < n; ++i) {
            const float l = output[i * outChannels];
            const float r = outChannels > 1 ? output[i * outChannels + 1] : l;
            mix[2 * i] += l, mix[2 * i + 1] += r;
        }
    }
    for (auto& [uid, mix] : mixes) {
        if (!m_recordDir.isEmpty()) writeRecording(uid, mix, findDeviceUID(uid)->sampleRate);
        m_lastMix[uid] = std::move(mix);
    }
}

std::vector<float> SimAudio::lastMix(const QString& uid) const {
    std::lock_guard lock(m_mutex);
    auto it = m_lastMix.find(uid);
    return it == m_lastMix.end() ? std::vector<float>{} : it->second;
}

void SimAudio::setRecordDir(const QString& folder) {
    std::lock_guard lock(m_mutex);
    m_recordDir = folder;
}

void SimAudio::writeRecording(const QString& uid, const std::vector<float>& mix, double sampleRate) {
    QDir().mkpath(m_recordDir);
    QString safe = uid;
    safe.replace(QLatin1Char('/'), QLatin1Char('_'));
    QFile file(QDir(m_recordDir).filePath(safe + QStringLiteral(".wav")));
    if (!file.open(QIODevice::ReadWrite)) return;
    auto le32 = [](std::uint32_t v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); };
    auto le16 = [](std::uint16_t v) { return QByteArray(reinterpret_cast<const char*>(&v), 2); };
    if (file.size() < 44) {
        const std::uint32_t rate = std::uint32_t(sampleRate > 0 ? sampleRate : 48000);
        QByteArray header = "RIFF" + le32(36) + "WAVEfmt " + le32(16) + le16(1) + le16(2) + le32(rate) + le32(rate * 4) +
                            le16(4) + le16(16) + "data" + le32(0);
        file.resize(0);
        file.write(header);
    }
    QByteArray pcm(qsizetype(mix.size() * 2), Qt::Uninitialized);
    for (std::size_t i = 0; i < mix.size(); ++i) {
        const std::int16_t v = std::int16_t(std::lround(std::clamp(mix[i], -1.0f, 1.0f) * 32767.0f));
        std::memcpy(pcm.data() + i * 2, &v, 2);
    }
    file.seek(file.size());
    file.write(pcm);
    const std::uint32_t dataSize = std::uint32_t(file.size() - 44);
    file.seek(4);
    file.write(le32(dataSize + 36));
    file.seek(40);
    file.write(le32(dataSize));
}

void SimAudio::applyLiveState(const Json& section) {
    if (!section.is_object()) return;
    if (auto it = section.find("devices"); it != section.end() && it->is_array()) {
        std::vector<QString> wanted;
        for (const Json& d : *it) {
            const QString uid = text(d, "uid");
            if (uid.isEmpty()) continue;
            wanted.push_back(uid);
            if (!objectID(uid)) {
                plug(d);
                continue;
            }
            for (const char* key : {"output", "input"}) {
                if (!d.contains(key) || !d[key].is_object()) continue;
                const Json& dir = d[key];
                std::optional<float> volume;
                std::optional<bool> muted;
                if (dir.contains("volume") && dir["volume"].is_number()) volume = dir["volume"].get<float>();
                if (dir.contains("muted") && dir["muted"].is_boolean()) muted = dir["muted"].get<bool>();
                const bool input = std::string(key) == "input";
                if (volume && mainVolume(uid, input) == volume) volume.reset();
                if (muted && isMuted(uid, input) == muted) muted.reset();
                if (volume || muted) setLevel(uid, input, volume, muted);
            }
        }
        std::vector<QString> present;
        {
            std::lock_guard lock(m_mutex);
            for (const auto& d : m_devices) present.push_back(d->uid);
        }
        for (const QString& uid : present)
            if (std::find(wanted.begin(), wanted.end(), uid) == wanted.end()) unplug(uid);
    }
    if (auto it = section.find("defaults"); it != section.end() && it->is_object()) {
        std::vector<Call> calls;
        {
            std::lock_guard lock(m_mutex);
            const std::pair<const char*, std::uint32_t> routes[] = {{"output", audio::defaultOutputDevice},
                                                                    {"input", audio::defaultInputDevice},
                                                                    {"effects", audio::defaultSystemOutputDevice}};
            for (const auto& [key, selector] : routes) {
                const Device* d = findDeviceUID(text(*it, key));
                if (!d || m_defaults[selector] == d->id) continue;
                m_defaults[selector] = d->id;
                changed(audio::systemObject, selector, audio::scopeGlobal, audio::elementMain, calls);
            }
        }
        dispatch(std::move(calls));
    }
    if (auto it = section.find("processes"); it != section.end() && it->is_array()) {
        std::vector<std::int32_t> wanted;
        for (const Json& p : *it) {
            const std::int32_t pid = value<std::int32_t>(p, "pid", 0);
            if (pid <= 0) continue;
            wanted.push_back(pid);
            if (!processObject(pid)) addProcess(p);
            else setProcessRunning(pid, value<bool>(p, "output", false), value<bool>(p, "input", false));
        }
        std::vector<std::int32_t> present;
        {
            std::lock_guard lock(m_mutex);
            for (const auto& p : m_processes) present.push_back(p->pid);
        }
        for (std::int32_t pid : present)
            if (std::find(wanted.begin(), wanted.end(), pid) == wanted.end()) removeProcess(pid);
    }
}

} // namespace vantrel
