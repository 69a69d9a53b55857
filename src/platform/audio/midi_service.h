#pragma once

// The MIDI services as Audio Control uses them: a client, an input port for
// MIDI 1.0 universal packets, and the system's sources.

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace vantrel {

using MIDIObjectRef = std::uint32_t;
using MIDIStatus = std::int32_t;

namespace midi {
constexpr std::int32_t msgSetupChanged = 1;
constexpr std::int32_t protocol1_0 = 1;
} // namespace midi

struct MIDIEventPacket {
    std::vector<std::uint32_t> words;
};
struct MIDIEventList {
    std::int32_t protocol = midi::protocol1_0;
    std::vector<MIDIEventPacket> packets;
};

// Called on the service's notification thread with a message id.
using MIDINotifyBlock = std::function<void(std::int32_t messageID)>;
// Called on the service's receive thread.
using MIDIReceiveBlock = std::function<void(const MIDIEventList& events)>;

class MIDIService {
public:
    virtual ~MIDIService() = default;
    virtual MIDIStatus createClient(const QString& name, MIDINotifyBlock notify, MIDIObjectRef& client) = 0;
    virtual MIDIStatus createInputPort(MIDIObjectRef client, const QString& name, std::int32_t protocol,
                                       MIDIReceiveBlock receive, MIDIObjectRef& port) = 0;
    virtual int sourceCount() const = 0;
    virtual MIDIObjectRef source(int index) const = 0;
    virtual MIDIStatus connectSource(MIDIObjectRef port, MIDIObjectRef source) = 0;
    virtual MIDIStatus disposePort(MIDIObjectRef port) = 0;
    virtual MIDIStatus disposeClient(MIDIObjectRef client) = 0;
};

// The simulated Mac's MIDI: the scenario's "audio"."midiSources" (names);
// controllers can be attached and send event lists. Calls run inline on the
// caller's thread (tests) or, for the running app, as the caller decides.
class SimMIDI final : public MIDIService {
public:
    explicit SimMIDI(const std::vector<QString>& sources = {});

    MIDIStatus createClient(const QString& name, MIDINotifyBlock notify, MIDIObjectRef& client) override;
    MIDIStatus createInputPort(MIDIObjectRef client, const QString& name, std::int32_t protocol, MIDIReceiveBlock receive,
                               MIDIObjectRef& port) override;
    int sourceCount() const override;
    MIDIObjectRef source(int index) const override;
    MIDIStatus connectSource(MIDIObjectRef port, MIDIObjectRef source) override;
    MIDIStatus disposePort(MIDIObjectRef port) override;
    MIDIStatus disposeClient(MIDIObjectRef client) override;

    // Scripting.
    MIDIObjectRef attachSource(const QString& name); // every client hears "setup changed"
    void send(MIDIObjectRef source, const MIDIEventList& events); // to every port connected to it
    void failNextClient(MIDIStatus status) { m_failClient = status; }
    void failNextPort(MIDIStatus status) { m_failPort = status; }
    int liveClients() const;
    int livePorts() const;
    int clientsCreated() const { return m_clientsCreated; }
    int connections(MIDIObjectRef source) const;

private:
    struct Client {
        MIDIObjectRef ref;
        QString name;
        MIDINotifyBlock notify;
    };
    struct Port {
        MIDIObjectRef ref, client;
        QString name;
        MIDIReceiveBlock receive;
        std::vector<MIDIObjectRef> sources;
    };
    std::vector<std::pair<MIDIObjectRef, QString>> m_sources;
    std::vector<Client> m_clients;
    std::vector<Port> m_ports;
    MIDIObjectRef m_next = 0x1000;
    MIDIStatus m_failClient = 0, m_failPort = 0;
    int m_clientsCreated = 0;
};

} // namespace vantrel
