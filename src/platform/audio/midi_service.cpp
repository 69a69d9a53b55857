#include "platform/audio/midi_service.h"

#include <algorithm>

namespace vantrel {

namespace {
constexpr MIDIStatus kInvalidClient = -10830;
constexpr MIDIStatus kInvalidPort = -10831;
constexpr MIDIStatus kObjectNotFound = -10842;
} // namespace

SimMIDI::SimMIDI(const std::vector<QString>& sources) {
    for (const QString& s : sources) m_sources.emplace_back(m_next++, s);
}

MIDIStatus SimMIDI::createClient(const QString& name, MIDINotifyBlock notify, MIDIObjectRef& client) {
    client = 0;
    if (m_failClient) return std::exchange(m_failClient, 0);
    client = m_next++;
    m_clients.push_back({client, name, std::move(notify)});
    ++m_clientsCreated;
    return 0;
}

MIDIStatus SimMIDI::createInputPort(MIDIObjectRef client, const QString& name, std::int32_t, MIDIReceiveBlock receive,
                                    MIDIObjectRef& port) {
    port = 0;
    if (m_failPort) return std::exchange(m_failPort, 0);
    if (std::none_of(m_clients.begin(), m_clients.end(), [client](const Client& c) { return c.ref == client; }))
        return kInvalidClient;
    port = m_next++;
    m_ports.push_back({port, client, name, std::move(receive), {}});
    return 0;
}

int SimMIDI::sourceCount() const { return int(m_sources.size()); }

MIDIObjectRef SimMIDI::source(int index) const {
    return index >= 0 && index < int(m_sources.size()) ? m_sources[std::size_t(index)].first : 0;
}

MIDIStatus SimMIDI::connectSource(MIDIObjectRef port, MIDIObjectRef source) {
    auto it = std::find_if(m_ports.begin(), m_ports.end(), [port](const Port& p) { return p.ref == port; });
    if (it == m_ports.end()) return kInvalidPort;
    if (std::none_of(m_sources.begin(), m_sources.end(), [source](const auto& s) { return s.first == source; }))
        return kObjectNotFound;
    if (std::find(it->sources.begin(), it->sources.end(), source) == it->sources.end()) it->sources.push_back(source);
    return 0;
}

MIDIStatus SimMIDI::disposePort(MIDIObjectRef port) {
    auto it = std::find_if(m_ports.begin(), m_ports.end(), [port](const Port& p) { return p.ref == port; });
    if (it == m_ports.end()) return kInvalidPort;
    m_ports.erase(it);
    return 0;
}

MIDIStatus SimMIDI::disposeClient(MIDIObjectRef client) {
    auto it = std::find_if(m_clients.begin(), m_clients.end(), [client](const Client& c) { return c.ref == client; });
    if (it == m_clients.end()) return kInvalidClient;
    m_ports.erase(std::remove_if(m_ports.begin(), m_ports.end(), [client](const Port& p) { return p.client == client; }),
                  m_ports.end());
    m_clients.erase(it);
    return 0;
}

MIDIObjectRef SimMIDI::attachSource(const QString& name) {
    const MIDIObjectRef ref = m_next++;
    m_sources.emplace_back(ref, name);
    const auto clients = m_clients;
    for (const Client& c : clients)
        if (c.notify) c.notify(midi::msgSetupChanged);
    return ref;
}

void SimMIDI::send(MIDIObjectRef source, const MIDIEventList& events) {
    const auto ports = m_ports;
    for (const Port& p : ports)
        if (p.receive && std::find(p.sources.begin(), p.sources.end(), source) != p.sources.end()) p.receive(events);
}

int SimMIDI::liveClients() const { return int(m_clients.size()); }
int SimMIDI::livePorts() const { return int(m_ports.size()); }

int SimMIDI::connections(MIDIObjectRef source) const {
    return int(std::count_if(m_ports.begin(), m_ports.end(), [source](const Port& p) {
        return std::find(p.sources.begin(), p.sources.end(), source) != p.sources.end();
    }));
}

} // namespace vantrel
