#include "tools/audio_switcher/engine/midi_volume_control.h"

#include "kit/base/main_loop.h"

namespace vantrel {

MIDIVolumeControl::MIDIVolumeControl(MIDIService& service, MainLoop& mainLoop)
    : m_service(service), m_loop(mainLoop), m_self(std::make_shared<MIDIVolumeControl*>(this)) {}

MIDIVolumeControl::~MIDIVolumeControl() { *m_self = nullptr; }

std::vector<MIDIVolumeControl::ControlChange> MIDIVolumeControl::controlChanges(const MIDIEventList& events) {
    std::vector<ControlChange> out;
    for (const auto& packet : events.packets) {
        for (std::uint32_t word : packet.words) {
            if ((word >> 28) != 0x2 || ((word >> 20) & 0xF) != 0xB) continue;
            ControlChange c;
            c.binding.channel = std::uint8_t((word >> 16) & 0xF);
            c.binding.controller = std::uint8_t((word >> 8) & 0x7F);
            c.value = float(word & 0x7F) / 127.0f;
            out.push_back(c);
        }
    }
    return out;
}

void MIDIVolumeControl::start() {
    if (m_isRunning) return;
    std::weak_ptr<MIDIVolumeControl*> weak = m_self;
    MainLoop* loop = &m_loop;
    MIDIObjectRef client = 0;
    const MIDIStatus made = m_service.createClient(
        QStringLiteral("Vantrel Audio Switcher"),
        [weak, loop](std::int32_t message) {
            if (message != midi::msgSetupChanged) return;
            loop->post([weak] {
                auto self = weak.lock();
                if (self && *self && (*self)->m_isRunning) (*self)->connectAllSources();
            });
        },
        client);
    if (made != 0) return;
    MIDIObjectRef port = 0;
    const MIDIStatus opened = m_service.createInputPort(
        client, QStringLiteral("Vantrel App Volumes"), midi::protocol1_0,
        [weak, loop](const MIDIEventList& events) {
            auto changes = controlChanges(events);
            if (changes.empty()) return;
            loop->post([weak, changes = std::move(changes)] {
                auto self = weak.lock();
                if (self && *self) (*self)->deliver(changes);
            });
        },
        port);
    if (opened != 0) {
        m_service.disposeClient(client);
        return;
    }
    m_client = client;
    m_port = port;
    m_isRunning = true;
    connectAllSources();
}

void MIDIVolumeControl::stop() {
    if (!m_isRunning) return;
    m_service.disposePort(m_port);
    m_service.disposeClient(m_client);
    m_isRunning = false;
}

void MIDIVolumeControl::connectAllSources() {
    const int count = m_service.sourceCount();
    for (int i = 0; i < count; ++i) m_service.connectSource(m_port, m_service.source(i));
}

void MIDIVolumeControl::deliver(const std::vector<ControlChange>& changes) {
    for (const auto& c : changes) {
        if (!onControl) return;
        onControl(c.binding, c.value);
    }
}

} // namespace vantrel
