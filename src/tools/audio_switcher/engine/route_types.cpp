#include "tools/audio_switcher/engine/route_types.h"

#include "platform/audio/audio_hardware.h"

#include <array>

namespace vantrel {

namespace {

struct TransportFacts {
    const char* name;
    const char* display;
    const char* outputSymbol;
    const char* inputSymbol;
    bool wireless;
    int group;
};

// In the order of AudioTransport.
constexpr std::array<TransportFacts, 15> kTransports = {{
    {"builtIn", "Built-in", "speaker.wave.2", "mic", false, 0},
    {"usb", "USB", "hifispeaker", "mic", false, 1},
    {"bluetooth", "Bluetooth", "headphones", "headphones", true, 2},
    {"bluetoothLE", "Bluetooth", "headphones", "headphones", true, 2},
    {"hdmi", "HDMI", "display", "display", false, 3},
    {"displayPort", "DisplayPort", "display", "display", false, 3},
    {"airPlay", "AirPlay", "airplayaudio", "airplayaudio", true, 4},
    {"thunderbolt", "Thunderbolt", "hifispeaker", "mic", false, 1},
    {"fireWire", "FireWire", "hifispeaker", "mic", false, 1},
    {"pci", "PCI", "hifispeaker", "mic", false, 1},
    {"aggregate", "Aggregate", "square.stack.3d.up", "square.stack.3d.up", false, 5},
    {"virtual", "Virtual", "square.stack.3d.up", "square.stack.3d.up", false, 5},
    {"avb", "Network (AVB)", "speaker.wave.2", "mic", false, 4},
    {"continuity", "iPhone", "iphone", "iphone", true, 4},
    {"unknown", "Other", "speaker.wave.2", "mic", false, 6},
}};

const TransportFacts& facts(AudioTransport t) { return kTransports[std::size_t(t)]; }

} // namespace

QString audioRouteName(AudioRoute route) {
    switch (route) {
    case AudioRoute::output: return QStringLiteral("output");
    case AudioRoute::input: return QStringLiteral("input");
    case AudioRoute::effects: return QStringLiteral("effects");
    }
    return {};
}

std::optional<AudioRoute> audioRouteFromName(std::string_view name) {
    if (name == "output") return AudioRoute::output;
    if (name == "input") return AudioRoute::input;
    if (name == "effects") return AudioRoute::effects;
    return std::nullopt;
}

QString audioDirectionName(AudioDirection direction) {
    return direction == AudioDirection::output ? QStringLiteral("output") : QStringLiteral("input");
}

std::optional<AudioDirection> audioDirectionFromName(std::string_view name) {
    if (name == "output") return AudioDirection::output;
    if (name == "input") return AudioDirection::input;
    return std::nullopt;
}

QString audioTransportName(AudioTransport transport) { return QString::fromLatin1(facts(transport).name); }

std::optional<AudioTransport> audioTransportFromName(std::string_view name) {
    for (std::size_t i = 0; i < kTransports.size(); ++i)
        if (name == kTransports[i].name) return AudioTransport(i);
    return std::nullopt;
}

AudioTransport audioTransport(std::uint32_t code) {
    switch (code) {
    case fourCC("bltn"): return AudioTransport::builtIn;
    case fourCC("usb "): return AudioTransport::usb;
    case fourCC("blue"): return AudioTransport::bluetooth;
    case fourCC("blea"): return AudioTransport::bluetoothLE;
    case fourCC("hdmi"): return AudioTransport::hdmi;
    case fourCC("dprt"): return AudioTransport::displayPort;
    case fourCC("airp"): return AudioTransport::airPlay;
    case fourCC("thun"): return AudioTransport::thunderbolt;
    case fourCC("1394"): return AudioTransport::fireWire;
    case fourCC("pci "): return AudioTransport::pci;
    case fourCC("grup"):
    case fourCC("fgrp"): return AudioTransport::aggregate;
    case fourCC("virt"): return AudioTransport::virtual_;
    case fourCC("eavb"): return AudioTransport::avb;
    case fourCC("ccwd"):
    case fourCC("ccwl"): return AudioTransport::continuity;
    default: return AudioTransport::unknown;
    }
}

QString displayName(AudioTransport transport) { return QString::fromUtf8(facts(transport).display); }

QString symbolName(AudioTransport transport, bool isInput) {
    return QString::fromLatin1(isInput ? facts(transport).inputSymbol : facts(transport).outputSymbol);
}

bool isWireless(AudioTransport transport) { return facts(transport).wireless; }

int sortGroup(AudioTransport transport) { return facts(transport).group; }

std::uint32_t defaultDeviceSelector(AudioRoute route) {
    switch (route) {
    case AudioRoute::output: return audio::defaultOutputDevice;
    case AudioRoute::input: return audio::defaultInputDevice;
    case AudioRoute::effects: return audio::defaultSystemOutputDevice;
    }
    return 0;
}

QString RouteResult::message(const QString& name) const {
    switch (kind) {
    case Kind::rejected: return QStringLiteral("macOS didn't switch to ") + name + QStringLiteral(" (error ") + QString::number(status) + QStringLiteral(").");
    case Kind::disconnected: return name + QStringLiteral(" disconnected while switching.");
    case Kind::timedOut: return QStringLiteral("macOS didn't confirm ") + name + QStringLiteral(" in time.");
    case Kind::confirmed:
    case Kind::alreadyActive: return name + QStringLiteral(".");
    case Kind::superseded: return QStringLiteral("replaced by a newer choice.");
    case Kind::unavailable: return name + QStringLiteral(" isn't connected.");
    case Kind::unusable: return QStringLiteral("macOS can't use ") + name + QStringLiteral(" for this.");
    case Kind::notSettable: return QStringLiteral("macOS isn't allowing changes right now.");
    }
    return {};
}

} // namespace vantrel
