#include "platform/audio/pulse_audio_hardware.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace vantrel {

namespace {

struct PaDevice {
    AudioObjectID id = 0;
    bool sink = true;
    std::uint32_t index = 0;
    std::string name, description, bus, formFactor, vendorName, vendorID, productID;
    pa_cvolume volume{};
    bool muted = false;

    bool operator==(const PaDevice& o) const {
        return id == o.id && name == o.name && description == o.description && bus == o.bus && muted == o.muted &&
               pa_cvolume_equal(&volume, &o.volume);
    }
};

// One playback or recording stream, seen as a process object.
struct PaStream {
    AudioObjectID id = 0;
    bool playback = true;
    std::uint32_t index = 0;
    std::int32_t pid = 0;
    std::string appID;
    bool corked = false;
    bool muted = false;
    pa_cvolume volume{};
    pa_channel_map map{};
    std::uint32_t device = 0;

    bool operator==(const PaStream& o) const {
        return id == o.id && pid == o.pid && appID == o.appID && corked == o.corked && muted == o.muted &&
               device == o.device && pa_cvolume_equal(&volume, &o.volume);
    }
};

std::string prop(pa_proplist* list, const char* key) {
    const char* v = list ? pa_proplist_gets(list, key) : nullptr;
    return v ? std::string(v) : std::string();
}

std::uint32_t transportOf(const PaDevice& d) {
    if (d.bus == "usb") return fourCC("usb ");
    if (d.bus == "bluetooth") return fourCC("blue");
    if (d.bus == "firewire" || d.bus == "ieee1394") return fourCC("1394");
    if (d.bus == "thunderbolt") return fourCC("thun");
    if (d.bus == "pci") return d.formFactor == "internal" ? fourCC("bltn") : fourCC("pci ");
    return 0;
}

float toScalar(pa_volume_t v) { return std::min(1.0f, float(double(v) / double(PA_VOLUME_NORM))); }
pa_volume_t fromScalar(float v) { return pa_volume_t(double(std::clamp(v, 0.0f, 1.0f)) * PA_VOLUME_NORM + 0.5); }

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

} // namespace

struct PulseAudioHardware::State {
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;

    mutable std::mutex mutex; // guards everything below; never held while calling listeners
    std::map<AudioObjectID, PaDevice> devices;
    std::map<std::pair<bool, std::uint32_t>, AudioObjectID> ids;
    AudioObjectID nextID = 100;
    std::string defaultSink, defaultSource;
    AudioObjectID effects = 0; // 0: follows the default sink
    std::string serverName;
    struct Listener {
        AudioObjectID object;
        AudioPropertyAddress address;
        AudioPropertyListenerProc proc;
        void* clientData;
    };
    std::vector<Listener> listeners;
    std::map<AudioObjectID, PaStream> streams;
    std::map<std::pair<bool, std::uint32_t>, AudioObjectID> streamIDs;
    std::map<AudioObjectID, std::uint32_t> combinedModules; // aggregate device → its module

    // Connection state, for connect().
    std::mutex stateMutex;
    std::condition_variable stateChanged;
    pa_context_state_t contextState = PA_CONTEXT_UNCONNECTED;

    AudioObjectID idFor(bool sink, std::uint32_t index) {
        auto [it, added] = ids.try_emplace({sink, index}, nextID);
        if (added) ++nextID;
        return it->second;
    }
    AudioObjectID byName(const std::string& name, bool sink) const {
        for (const auto& [id, d] : devices)
            if (d.sink == sink && d.name == name) return id;
        return 0;
    }
    const PaDevice* find(AudioObjectID id) const {
        auto it = devices.find(id);
        return it == devices.end() ? nullptr : &it->second;
    }
    AudioObjectID defaultOf(std::uint32_t selector) const {
        if (selector == audio::defaultOutputDevice) return byName(defaultSink, true);
        if (selector == audio::defaultInputDevice) return byName(defaultSource, false);
        if (selector == audio::defaultSystemOutputDevice) return effects && find(effects) ? effects : byName(defaultSink, true);
        return 0;
    }

    using Call = std::function<void()>;
    // Every listener of `object` (with `selector`, or all when 0) hears of the change.
    void collect(AudioObjectID object, std::uint32_t selector, std::vector<Call>& calls) const {
        for (const Listener& l : listeners) {
            if (l.object != object || (selector && l.address.selector != selector)) continue;
            calls.push_back([l, object] { l.proc(object, 1, &l.address, l.clientData); });
        }
    }
    static void run(std::vector<Call>& calls) {
        for (auto& c : calls) c();
    }

    // Runs on the server thread.
    void adopt(PaDevice d) {
        std::vector<Call> calls;
        {
            std::lock_guard lock(mutex);
            d.id = idFor(d.sink, d.index);
            auto it = devices.find(d.id);
            const bool isNew = it == devices.end();
            if (!isNew && it->second == d) return;
            devices[d.id] = d;
            if (isNew) {
                collect(audio::systemObject, audio::devices, calls);
            } else {
                collect(d.id, 0, calls);
            }
        }
        run(calls);
    }
    void forget(bool sink, std::uint32_t index) {
        std::vector<Call> calls;
        {
            std::lock_guard lock(mutex);
            auto it = ids.find({sink, index});
            if (it == ids.end()) return;
            const AudioObjectID id = it->second;
            collect(id, audio::isAlive, calls);
            devices.erase(id);
            ids.erase(it);
            if (effects == id) effects = 0;
            listeners.erase(std::remove_if(listeners.begin(), listeners.end(),
                                           [id](const Listener& l) { return l.object == id; }),
                            listeners.end());
            collect(audio::systemObject, audio::devices, calls);
        }
        run(calls);
    }
    void adoptStream(PaStream st) {
        std::vector<Call> calls;
        {
            std::lock_guard lock(mutex);
            auto [it, added] = streamIDs.try_emplace({st.playback, st.index}, nextID);
            if (added) ++nextID;
            st.id = it->second;
            auto old = streams.find(st.id);
            if (old != streams.end() && old->second == st) return;
            const bool isNew = old == streams.end();
            const bool runningChanged = isNew || old->second.corked != st.corked;
            streams[st.id] = st;
            if (!isNew) collect(st.id, 0, calls);
            if (runningChanged) collect(audio::systemObject, audio::processObjectList, calls);
        }
        run(calls);
    }
    void forgetStream(bool playback, std::uint32_t index) {
        std::vector<Call> calls;
        {
            std::lock_guard lock(mutex);
            auto it = streamIDs.find({playback, index});
            if (it == streamIDs.end()) return;
            const AudioObjectID id = it->second;
            streams.erase(id);
            streamIDs.erase(it);
            listeners.erase(std::remove_if(listeners.begin(), listeners.end(), [id](const Listener& l) { return l.object == id; }),
                            listeners.end());
            collect(audio::systemObject, audio::processObjectList, calls);
        }
        run(calls);
    }
    static PaStream streamOf(bool playback, std::uint32_t index, pa_proplist* props, bool corked, bool muted,
                             const pa_cvolume& volume, const pa_channel_map& map, std::uint32_t device) {
        PaStream st;
        st.playback = playback;
        st.index = index;
        st.pid = std::atoi(prop(props, PA_PROP_APPLICATION_PROCESS_ID).c_str());
        st.appID = prop(props, PA_PROP_APPLICATION_ID);
        st.corked = corked;
        st.muted = muted;
        st.volume = volume;
        st.map = map;
        st.device = device;
        return st;
    }
    static void onSinkInput(pa_context*, const pa_sink_input_info* i, int eol, void* self) {
        auto* s = static_cast<State*>(self);
        if (eol || !i) {
            pa_threaded_mainloop_signal(s->loop, 0);
            return;
        }
        s->adoptStream(streamOf(true, i->index, i->proplist, i->corked != 0, i->mute != 0, i->volume, i->channel_map, i->sink));
    }
    static void onSourceOutput(pa_context*, const pa_source_output_info* i, int eol, void* self) {
        auto* s = static_cast<State*>(self);
        if (eol || !i) {
            pa_threaded_mainloop_signal(s->loop, 0);
            return;
        }
        s->adoptStream(streamOf(false, i->index, i->proplist, i->corked != 0, i->mute != 0, i->volume, i->channel_map, i->source));
    }
    static void onIndex(pa_context*, std::uint32_t index, void* result) {
        auto* r = static_cast<std::pair<State*, std::uint32_t>*>(result);
        r->second = index;
        pa_threaded_mainloop_signal(r->first->loop, 0);
    }
    void adoptServer(const pa_server_info* info) {
        std::vector<Call> calls;
        {
            std::lock_guard lock(mutex);
            const std::string sink = info->default_sink_name ? info->default_sink_name : "";
            const std::string source = info->default_source_name ? info->default_source_name : "";
            serverName = info->server_name ? info->server_name : "";
            if (sink != defaultSink) {
                defaultSink = sink;
                effects = 0;
                collect(audio::systemObject, audio::defaultOutputDevice, calls);
                collect(audio::systemObject, audio::defaultSystemOutputDevice, calls);
            }
            if (source != defaultSource) {
                defaultSource = source;
                collect(audio::systemObject, audio::defaultInputDevice, calls);
            }
        }
        run(calls);
    }

    static PaDevice fromSink(const pa_sink_info* i) {
        PaDevice d;
        d.sink = true;
        d.index = i->index;
        d.name = i->name ? i->name : "";
        d.description = i->description ? i->description : d.name;
        d.bus = prop(i->proplist, PA_PROP_DEVICE_BUS);
        d.formFactor = prop(i->proplist, PA_PROP_DEVICE_FORM_FACTOR);
        d.vendorName = prop(i->proplist, PA_PROP_DEVICE_VENDOR_NAME);
        d.vendorID = prop(i->proplist, PA_PROP_DEVICE_VENDOR_ID);
        d.productID = prop(i->proplist, PA_PROP_DEVICE_PRODUCT_ID);
        d.volume = i->volume;
        d.muted = i->mute != 0;
        return d;
    }
    static PaDevice fromSource(const pa_source_info* i) {
        PaDevice d;
        d.sink = false;
        d.index = i->index;
        d.name = i->name ? i->name : "";
        d.description = i->description ? i->description : d.name;
        d.bus = prop(i->proplist, PA_PROP_DEVICE_BUS);
        d.formFactor = prop(i->proplist, PA_PROP_DEVICE_FORM_FACTOR);
        d.vendorName = prop(i->proplist, PA_PROP_DEVICE_VENDOR_NAME);
        d.vendorID = prop(i->proplist, PA_PROP_DEVICE_VENDOR_ID);
        d.productID = prop(i->proplist, PA_PROP_DEVICE_PRODUCT_ID);
        d.volume = i->volume;
        d.muted = i->mute != 0;
        return d;
    }

    static void onSink(pa_context*, const pa_sink_info* i, int eol, void* self) {
        auto* s = static_cast<State*>(self);
        if (eol || !i) {
            pa_threaded_mainloop_signal(s->loop, 0);
            return;
        }
        s->adopt(fromSink(i));
    }
    static void onSource(pa_context*, const pa_source_info* i, int eol, void* self) {
        auto* s = static_cast<State*>(self);
        if (eol || !i) {
            pa_threaded_mainloop_signal(s->loop, 0);
            return;
        }
        if (i->monitor_of_sink != PA_INVALID_INDEX) return; // a sink's monitor is no microphone
        s->adopt(fromSource(i));
    }
    static void onServer(pa_context*, const pa_server_info* i, void* self) {
        auto* s = static_cast<State*>(self);
        if (i) s->adoptServer(i);
        pa_threaded_mainloop_signal(s->loop, 0);
    }
    static void onSuccess(pa_context*, int success, void* result) {
        auto* r = static_cast<std::pair<State*, int>*>(result);
        r->second = success;
        pa_threaded_mainloop_signal(r->first->loop, 0);
    }
    static void onEvent(pa_context* c, pa_subscription_event_type_t type, std::uint32_t index, void* self) {
        auto* s = static_cast<State*>(self);
        const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
        const auto kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
        pa_operation* op = nullptr;
        if (facility == PA_SUBSCRIPTION_EVENT_SINK) {
            if (kind == PA_SUBSCRIPTION_EVENT_REMOVE)
                s->forget(true, index);
            else
                op = pa_context_get_sink_info_by_index(c, index, &State::onSink, s);
        } else if (facility == PA_SUBSCRIPTION_EVENT_SOURCE) {
            if (kind == PA_SUBSCRIPTION_EVENT_REMOVE)
                s->forget(false, index);
            else
                op = pa_context_get_source_info_by_index(c, index, &State::onSource, s);
        } else if (facility == PA_SUBSCRIPTION_EVENT_SINK_INPUT) {
            if (kind == PA_SUBSCRIPTION_EVENT_REMOVE)
                s->forgetStream(true, index);
            else
                op = pa_context_get_sink_input_info(c, index, &State::onSinkInput, s);
        } else if (facility == PA_SUBSCRIPTION_EVENT_SOURCE_OUTPUT) {
            if (kind == PA_SUBSCRIPTION_EVENT_REMOVE)
                s->forgetStream(false, index);
            else
                op = pa_context_get_source_output_info(c, index, &State::onSourceOutput, s);
        } else if (facility == PA_SUBSCRIPTION_EVENT_SERVER) {
            op = pa_context_get_server_info(c, &State::onServer, s);
        }
        if (op) pa_operation_unref(op);
    }
    static void onContextState(pa_context* c, void* self) {
        auto* s = static_cast<State*>(self);
        {
            std::lock_guard lock(s->stateMutex);
            s->contextState = pa_context_get_state(c);
        }
        s->stateChanged.notify_all();
        pa_threaded_mainloop_signal(s->loop, 0);
    }

    // Waits (server lock held) until `op` is done. Never on the server thread.
    void await(pa_operation* op) {
        if (!op) return;
        while (pa_operation_get_state(op) == PA_OPERATION_RUNNING) pa_threaded_mainloop_wait(loop);
        pa_operation_unref(op);
    }

    // Issues one request and waits for the server's yes or no.
    AudioStatus request(const std::function<pa_operation*(pa_context*, pa_context_success_cb_t, void*)>& make) {
        if (pa_threaded_mainloop_in_thread(loop)) return audio::illegalOperation;
        std::pair<State*, int> result{this, 0};
        pa_threaded_mainloop_lock(loop);
        if (pa_context_get_state(context) != PA_CONTEXT_READY) {
            pa_threaded_mainloop_unlock(loop);
            return audio::illegalOperation;
        }
        await(make(context, &State::onSuccess, &result));
        pa_threaded_mainloop_unlock(loop);
        return result.second ? audio::noError : audio::illegalOperation;
    }

    // Reads the server's answer again, so reads after a write see it at once.
    void reread(const PaDevice& d, bool server) {
        pa_threaded_mainloop_lock(loop);
        if (server) await(pa_context_get_server_info(context, &State::onServer, this));
        else if (d.sink) await(pa_context_get_sink_info_by_index(context, d.index, &State::onSink, this));
        else await(pa_context_get_source_info_by_index(context, d.index, &State::onSource, this));
        pa_threaded_mainloop_unlock(loop);
    }
};

PulseAudioHardware::PulseAudioHardware() : m_state(std::make_unique<State>()) {}

std::unique_ptr<PulseAudioHardware> PulseAudioHardware::connect(const QString& server, double timeoutSeconds) {
    std::unique_ptr<PulseAudioHardware> hw(new PulseAudioHardware());
    State& s = *hw->m_state;
    s.loop = pa_threaded_mainloop_new();
    if (!s.loop) return nullptr;
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "Vantrel");
    pa_proplist_sets(props, PA_PROP_APPLICATION_ID, "com.vantrel.Vantrel");
    s.context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(s.loop), "Vantrel", props);
    pa_proplist_free(props);
    if (!s.context) return nullptr;
    pa_context_set_state_callback(s.context, &State::onContextState, &s);
    const QByteArray serverName = server.toUtf8();
    if (pa_context_connect(s.context, server.isEmpty() ? nullptr : serverName.constData(), PA_CONTEXT_NOAUTOSPAWN,
                           nullptr) < 0)
        return nullptr;
    if (pa_threaded_mainloop_start(s.loop) < 0) return nullptr;
    {
        std::unique_lock lock(s.stateMutex);
        const bool settled = s.stateChanged.wait_for(lock, std::chrono::duration<double>(timeoutSeconds), [&s] {
            return s.contextState == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(s.contextState);
        });
        if (!settled || s.contextState != PA_CONTEXT_READY) return nullptr;
    }
    pa_threaded_mainloop_lock(s.loop);
    pa_context_set_subscribe_callback(s.context, &State::onEvent, &s);
    std::pair<State*, int> subscribed{&s, 0};
    s.await(pa_context_subscribe(
        s.context, pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SERVER |
                               PA_SUBSCRIPTION_MASK_SINK_INPUT | PA_SUBSCRIPTION_MASK_SOURCE_OUTPUT),
        &State::onSuccess, &subscribed));
    s.await(pa_context_get_sink_info_list(s.context, &State::onSink, &s));
    s.await(pa_context_get_source_info_list(s.context, &State::onSource, &s));
    s.await(pa_context_get_server_info(s.context, &State::onServer, &s));
    s.await(pa_context_get_sink_input_info_list(s.context, &State::onSinkInput, &s));
    s.await(pa_context_get_source_output_info_list(s.context, &State::onSourceOutput, &s));
    pa_threaded_mainloop_unlock(s.loop);
    return hw;
}

PulseAudioHardware::~PulseAudioHardware() {
    State& s = *m_state;
    if (s.loop) pa_threaded_mainloop_stop(s.loop);
    if (s.context) {
        pa_context_disconnect(s.context);
        pa_context_unref(s.context);
    }
    if (s.loop) pa_threaded_mainloop_free(s.loop);
}

QString PulseAudioHardware::backendName() const {
    std::lock_guard lock(m_state->mutex);
    return QStringLiteral("sound server (%1)").arg(QString::fromStdString(m_state->serverName));
}

namespace {

// The property's value from the picture, or none when it is missing.
std::optional<std::vector<std::uint8_t>> valueOf(const PulseAudioHardware::State& s, AudioObjectID object,
                                                 const AudioPropertyAddress& a) {
    if (object == audio::systemObject) {
        switch (a.selector) {
        case audio::devices: {
            std::vector<std::uint8_t> out;
            for (const auto& [id, d] : s.devices) {
                auto b = u32(id);
                out.insert(out.end(), b.begin(), b.end());
            }
            return out;
        }
        case audio::defaultOutputDevice:
        case audio::defaultInputDevice:
        case audio::defaultSystemOutputDevice: return u32(s.defaultOf(a.selector));
        case audio::serviceRestarted: return u32(0);
        case audio::processObjectList: {
            std::vector<std::uint8_t> out;
            for (const auto& [id, st] : s.streams) {
                auto b = u32(id);
                out.insert(out.end(), b.begin(), b.end());
            }
            return out;
        }
        default: return std::nullopt;
        }
    }
    if (auto st = s.streams.find(object); st != s.streams.end()) {
        switch (a.selector) {
        case audio::processPID: return st->second.pid > 0 ? std::optional(u32(std::uint32_t(st->second.pid))) : std::nullopt;
        case audio::processIsRunningOutput: return u32(st->second.playback && !st->second.corked ? 1 : 0);
        case audio::processIsRunningInput: return u32(!st->second.playback && !st->second.corked ? 1 : 0);
        default: return std::nullopt;
        }
    }
    const PaDevice* d = s.find(object);
    if (!d) return std::nullopt;
    const std::uint32_t own = d->sink ? audio::scopeOutput : audio::scopeInput;
    const bool ownScope = a.scope == own;
    switch (a.selector) {
    case audio::transportType: {
        const std::uint32_t code = transportOf(*d);
        return code ? std::optional(u32(code)) : std::nullopt;
    }
    case audio::isHidden: return u32(0);
    case audio::isAlive: return u32(1);
    case audio::streams:
        return (ownScope || a.scope == audio::scopeGlobal || a.scope == audio::scopeWildcard) ? u32(object)
                                                                                             : std::vector<std::uint8_t>{};
    case audio::canBeDefaultDevice:
        return (a.scope == audio::scopeOutput || a.scope == audio::scopeInput) ? std::optional(u32(ownScope ? 1 : 0))
                                                                               : std::nullopt;
    case audio::canBeDefaultSystemDevice:
        return a.scope == audio::scopeOutput ? std::optional(u32(d->sink ? 1 : 0)) : std::nullopt;
    case audio::streamConfiguration:
        if (!ownScope) return std::vector<std::uint8_t>{};
        return u32(d->volume.channels);
    case audio::volumeScalar:
        if (!ownScope) return std::nullopt;
        if (a.element == audio::elementMain) return f32(toScalar(pa_cvolume_max(&d->volume)));
        if (a.element > d->volume.channels) return std::nullopt;
        return f32(toScalar(d->volume.values[a.element - 1]));
    case audio::mute:
        if (!ownScope || a.element != audio::elementMain) return std::nullopt;
        return u32(d->muted ? 1 : 0);
    default: return std::nullopt;
    }
}

std::optional<QString> textOf(const PulseAudioHardware::State& s, AudioObjectID object, std::uint32_t selector) {
    if (auto st = s.streams.find(object); st != s.streams.end()) {
        if (selector != audio::processBundleID || st->second.appID.empty()) return std::nullopt;
        return QString::fromStdString(st->second.appID);
    }
    const PaDevice* d = s.find(object);
    if (!d) return std::nullopt;
    switch (selector) {
    case audio::deviceUID: return QString::fromStdString(d->name);
    case audio::name: return QString::fromStdString(d->description);
    case audio::manufacturer:
        if (d->vendorName.empty()) return std::nullopt;
        return QString::fromStdString(d->vendorName);
    case audio::modelUID:
        if (d->vendorID.empty() || d->productID.empty()) return std::nullopt;
        return QString::fromStdString(d->vendorID + ":" + d->productID);
    default: return std::nullopt;
    }
}

bool isText(std::uint32_t selector) {
    return selector == audio::deviceUID || selector == audio::name || selector == audio::manufacturer ||
           selector == audio::modelUID || selector == audio::processBundleID;
}

} // namespace

bool PulseAudioHardware::hasProperty(AudioObjectID object, const AudioPropertyAddress& address) const {
    std::lock_guard lock(m_state->mutex);
    if (isText(address.selector)) return textOf(*m_state, object, address.selector).has_value();
    return valueOf(*m_state, object, address).has_value();
}

AudioStatus PulseAudioHardware::propertyDataSize(AudioObjectID object, const AudioPropertyAddress& address,
                                                 std::uint32_t& size) const {
    std::lock_guard lock(m_state->mutex);
    size = 0;
    if (isText(address.selector)) {
        if (!textOf(*m_state, object, address.selector)) return audio::unknownProperty;
        size = 8;
        return audio::noError;
    }
    auto v = valueOf(*m_state, object, address);
    if (!v) return m_state->find(object) || object == audio::systemObject ? audio::unknownProperty : audio::badObject;
    size = std::uint32_t(v->size());
    return audio::noError;
}

AudioStatus PulseAudioHardware::propertyData(AudioObjectID object, const AudioPropertyAddress& address,
                                             std::uint32_t& size, void* data) const {
    std::lock_guard lock(m_state->mutex);
    auto v = valueOf(*m_state, object, address);
    if (!v) {
        size = 0;
        return m_state->find(object) || object == audio::systemObject ? audio::unknownProperty : audio::badObject;
    }
    size = std::min<std::uint32_t>(size, std::uint32_t(v->size()));
    if (size) std::memcpy(data, v->data(), size);
    return audio::noError;
}

AudioStatus PulseAudioHardware::stringProperty(AudioObjectID object, const AudioPropertyAddress& address,
                                               QString& text) const {
    std::lock_guard lock(m_state->mutex);
    auto v = textOf(*m_state, object, address.selector);
    text = v.value_or(QString());
    return v ? audio::noError : audio::unknownProperty;
}

AudioStatus PulseAudioHardware::isPropertySettable(AudioObjectID object, const AudioPropertyAddress& address,
                                                   bool& settable) const {
    std::lock_guard lock(m_state->mutex);
    settable = false;
    if (isText(address.selector)) return textOf(*m_state, object, address.selector) ? audio::noError : audio::unknownProperty;
    if (!valueOf(*m_state, object, address)) return audio::unknownProperty;
    if (object == audio::systemObject)
        settable = address.selector == audio::defaultOutputDevice || address.selector == audio::defaultInputDevice ||
                   address.selector == audio::defaultSystemOutputDevice;
    else
        settable = address.selector == audio::volumeScalar || address.selector == audio::mute;
    return audio::noError;
}

AudioStatus PulseAudioHardware::setPropertyData(AudioObjectID object, const AudioPropertyAddress& address,
                                                std::uint32_t size, const void* data) {
    State& s = *m_state;
    if (size != 4) return audio::badPropertySize;
    std::uint32_t raw;
    std::memcpy(&raw, data, 4);
    if (object == audio::systemObject) {
        std::string name;
        {
            std::lock_guard lock(s.mutex);
            const PaDevice* d = s.find(raw);
            const bool wantsSink = address.selector != audio::defaultInputDevice;
            if (!d || d->sink != wantsSink) return audio::illegalOperation;
            if (address.selector == audio::defaultSystemOutputDevice) {
                s.effects = raw;
            } else {
                name = d->name;
            }
        }
        if (address.selector == audio::defaultSystemOutputDevice) {
            std::vector<State::Call> calls;
            {
                std::lock_guard lock(s.mutex);
                s.collect(audio::systemObject, audio::defaultSystemOutputDevice, calls);
            }
            State::run(calls);
            return audio::noError;
        }
        const bool sink = address.selector == audio::defaultOutputDevice;
        const AudioStatus status = s.request([&](pa_context* c, pa_context_success_cb_t cb, void* r) {
            return sink ? pa_context_set_default_sink(c, name.c_str(), cb, r)
                        : pa_context_set_default_source(c, name.c_str(), cb, r);
        });
        if (status == audio::noError) s.reread({}, true);
        return status;
    }
    PaDevice d;
    {
        std::lock_guard lock(s.mutex);
        const PaDevice* found = s.find(object);
        if (!found) return audio::badObject;
        if (!valueOf(s, object, address)) return audio::unknownProperty;
        d = *found;
    }
    AudioStatus status = audio::unknownProperty;
    if (address.selector == audio::volumeScalar) {
        float v;
        std::memcpy(&v, data, 4);
        if (!(v == v)) return audio::paramError;
        pa_cvolume cv = d.volume;
        if (address.element == audio::elementMain)
            pa_cvolume_scale(&cv, fromScalar(v));
        else
            cv.values[address.element - 1] = fromScalar(v);
        status = s.request([&](pa_context* c, pa_context_success_cb_t cb, void* r) {
            return d.sink ? pa_context_set_sink_volume_by_index(c, d.index, &cv, cb, r)
                          : pa_context_set_source_volume_by_index(c, d.index, &cv, cb, r);
        });
    } else if (address.selector == audio::mute) {
        status = s.request([&](pa_context* c, pa_context_success_cb_t cb, void* r) {
            return d.sink ? pa_context_set_sink_mute_by_index(c, d.index, raw != 0, cb, r)
                          : pa_context_set_source_mute_by_index(c, d.index, raw != 0, cb, r);
        });
    } else {
        return audio::illegalOperation;
    }
    if (status == audio::noError) s.reread(d, false);
    return status;
}

AudioStatus PulseAudioHardware::addPropertyListener(AudioObjectID object, const AudioPropertyAddress& address,
                                                    AudioPropertyListenerProc proc, void* clientData) {
    std::lock_guard lock(m_state->mutex);
    if (object != audio::systemObject && !m_state->find(object) && !m_state->streams.count(object)) return audio::badObject;
    m_state->listeners.push_back({object, address, proc, clientData});
    return audio::noError;
}

AudioStatus PulseAudioHardware::removePropertyListener(AudioObjectID object, const AudioPropertyAddress& address,
                                                       AudioPropertyListenerProc proc, void* clientData) {
    std::lock_guard lock(m_state->mutex);
    auto& list = m_state->listeners;
    auto it = std::find_if(list.begin(), list.end(), [&](const State::Listener& l) {
        return l.object == object && l.address == address && l.proc == proc && l.clientData == clientData;
    });
    if (it == list.end()) return audio::unknownProperty;
    list.erase(it);
    return audio::noError;
}

AudioStatus PulseAudioHardware::setProcessStreamVolume(AudioObjectID process, float left, float right) {
    State& s = *m_state;
    PaStream st;
    {
        std::lock_guard lock(s.mutex);
        auto it = s.streams.find(process);
        if (it == s.streams.end()) return audio::badObject;
        st = it->second;
    }
    if (!std::isfinite(left) || !std::isfinite(right)) return audio::paramError;
    // Gains are linear factors; the server's volumes are on its own curve.
    pa_cvolume cv = st.volume;
    for (std::uint8_t i = 0; i < cv.channels; ++i) {
        const pa_channel_position_t pos = st.map.map[i];
        const bool isLeft = pos == PA_CHANNEL_POSITION_FRONT_LEFT || pos == PA_CHANNEL_POSITION_REAR_LEFT ||
                            pos == PA_CHANNEL_POSITION_FRONT_LEFT_OF_CENTER || pos == PA_CHANNEL_POSITION_SIDE_LEFT ||
                            pos == PA_CHANNEL_POSITION_TOP_FRONT_LEFT || pos == PA_CHANNEL_POSITION_TOP_REAR_LEFT;
        const bool isRight = pos == PA_CHANNEL_POSITION_FRONT_RIGHT || pos == PA_CHANNEL_POSITION_REAR_RIGHT ||
                             pos == PA_CHANNEL_POSITION_FRONT_RIGHT_OF_CENTER || pos == PA_CHANNEL_POSITION_SIDE_RIGHT ||
                             pos == PA_CHANNEL_POSITION_TOP_FRONT_RIGHT || pos == PA_CHANNEL_POSITION_TOP_REAR_RIGHT;
        const float gain = isRight ? right : isLeft ? left : std::min(left, right);
        cv.values[i] = pa_sw_volume_from_linear(std::clamp(double(gain), 0.0, 4.0));
    }
    return s.request([&](pa_context* c, pa_context_success_cb_t cb, void* r) {
        return st.playback ? pa_context_set_sink_input_volume(c, st.index, &cv, cb, r)
                           : pa_context_set_source_output_volume(c, st.index, &cv, cb, r);
    });
}

AudioStatus PulseAudioHardware::setProcessStreamMute(AudioObjectID process, bool muted) {
    State& s = *m_state;
    PaStream st;
    {
        std::lock_guard lock(s.mutex);
        auto it = s.streams.find(process);
        if (it == s.streams.end()) return audio::badObject;
        st = it->second;
    }
    return s.request([&](pa_context* c, pa_context_success_cb_t cb, void* r) {
        return st.playback ? pa_context_set_sink_input_mute(c, st.index, muted, cb, r)
                           : pa_context_set_source_output_mute(c, st.index, muted, cb, r);
    });
}

AudioStatus PulseAudioHardware::moveProcessStream(AudioObjectID process, const QString& deviceUID) {
    State& s = *m_state;
    PaStream st;
    std::string name = deviceUID.toStdString();
    {
        std::lock_guard lock(s.mutex);
        auto it = s.streams.find(process);
        if (it == s.streams.end()) return audio::badObject;
        st = it->second;
        if (!s.byName(name, st.playback)) return audio::illegalOperation;
    }
    return s.request([&](pa_context* c, pa_context_success_cb_t cb, void* r) {
        return st.playback ? pa_context_move_sink_input_by_name(c, st.index, name.c_str(), cb, r)
                           : pa_context_move_source_output_by_name(c, st.index, name.c_str(), cb, r);
    });
}

namespace {
// The description as one quoted module argument; quote marks and backslashes are dropped.
std::string describedAs(const QString& text) {
    std::string out = "sink_properties='device.description=\"";
    for (char c : text.toStdString())
        if (c != '"' && c != '\'' && c != '\\') out += c;
    out += "\"'";
    return out;
}
// Sink names are plain words.
std::string sinkName(const QString& uid) {
    std::string out;
    for (QChar c : uid) out += c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('_') || c == QLatin1Char('-') ? char(c.toLatin1()) : '_';
    return out;
}
} // namespace

AudioStatus PulseAudioHardware::createAggregateDevice(const AudioAggregateDescription& d, AudioObjectID& device) {
    State& s = *m_state;
    device = 0;
    if (d.isPrivate || !d.taps.empty()) return audio::unsupportedOperation;
    std::string slaves;
    for (const QString& uid : d.subDevices) {
        if (!slaves.empty()) slaves += ',';
        slaves += sinkName(uid);
    }
    const std::string name = sinkName(d.uid);
    std::string args = "sink_name=";
    args += name;
    args += " slaves=";
    args += slaves;
    args += ' ';
    args += describedAs(d.name.isEmpty() ? d.uid : d.name);
    if (pa_threaded_mainloop_in_thread(s.loop)) return audio::illegalOperation;
    std::pair<State*, std::uint32_t> loaded{&s, PA_INVALID_INDEX};
    pa_threaded_mainloop_lock(s.loop);
    s.await(pa_context_load_module(s.context, "module-combine-sink", args.c_str(), &State::onIndex, &loaded));
    if (loaded.second != PA_INVALID_INDEX)
        s.await(pa_context_get_sink_info_by_name(s.context, name.c_str(), &State::onSink, &s));
    pa_threaded_mainloop_unlock(s.loop);
    if (loaded.second == PA_INVALID_INDEX) return audio::illegalOperation;
    std::lock_guard lock(s.mutex);
    device = s.byName(name, true);
    if (!device) return audio::illegalOperation;
    s.combinedModules[device] = loaded.second;
    return audio::noError;
}

AudioStatus PulseAudioHardware::destroyAggregateDevice(AudioObjectID device) {
    State& s = *m_state;
    std::uint32_t module;
    {
        std::lock_guard lock(s.mutex);
        auto it = s.combinedModules.find(device);
        if (it == s.combinedModules.end()) return audio::badObject;
        module = it->second;
        s.combinedModules.erase(it);
    }
    return s.request([&](pa_context* c, pa_context_success_cb_t cb, void* r) { return pa_context_unload_module(c, module, cb, r); });
}

} // namespace vantrel
