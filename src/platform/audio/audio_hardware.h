#pragma once

// The audio hardware layer as Audio Control sees it: objects (the system
// object and devices) with properties addressed by selector, scope and
// element. A property may be missing, have a size, be settable, and every
// call answers with a status (0 for success). Listeners are called on the
// backend's own notification thread.

#include <QString>
#include <QUuid>
#include <cstdint>
#include <functional>
#include <vector>

namespace vantrel {

using AudioObjectID = std::uint32_t;
using AudioStatus = std::int32_t;

constexpr std::uint32_t fourCC(const char (&code)[5]) {
    return (std::uint32_t(std::uint8_t(code[0])) << 24) | (std::uint32_t(std::uint8_t(code[1])) << 16) |
           (std::uint32_t(std::uint8_t(code[2])) << 8) | std::uint32_t(std::uint8_t(code[3]));
}

namespace audio {
constexpr AudioObjectID systemObject = 1;

constexpr std::uint32_t scopeGlobal = fourCC("glob");
constexpr std::uint32_t scopeOutput = fourCC("outp");
constexpr std::uint32_t scopeInput = fourCC("inpt");
constexpr std::uint32_t scopeWildcard = fourCC("****");
constexpr std::uint32_t elementMain = 0;
constexpr std::uint32_t elementWildcard = 0xFFFFFFFFu;

// System object.
constexpr std::uint32_t devices = fourCC("dev#");
constexpr std::uint32_t defaultOutputDevice = fourCC("dOut");
constexpr std::uint32_t defaultInputDevice = fourCC("dIn ");
constexpr std::uint32_t defaultSystemOutputDevice = fourCC("sOut");
constexpr std::uint32_t serviceRestarted = fourCC("srst");
constexpr std::uint32_t processObjectList = fourCC("prs#");

// Process objects.
constexpr std::uint32_t processPID = fourCC("ppid");
constexpr std::uint32_t processBundleID = fourCC("pbid");
constexpr std::uint32_t processIsRunningOutput = fourCC("piro");
constexpr std::uint32_t processIsRunningInput = fourCC("piri");

// Devices.
constexpr std::uint32_t deviceUID = fourCC("uid ");
constexpr std::uint32_t name = fourCC("lnam");
constexpr std::uint32_t transportType = fourCC("tran");
constexpr std::uint32_t streams = fourCC("stm#");
constexpr std::uint32_t modelUID = fourCC("muid");
constexpr std::uint32_t manufacturer = fourCC("lmak");
constexpr std::uint32_t canBeDefaultDevice = fourCC("dflt");
constexpr std::uint32_t canBeDefaultSystemDevice = fourCC("sflt");
constexpr std::uint32_t isHidden = fourCC("hidn");
constexpr std::uint32_t isAlive = fourCC("livn");
// Data: one 32-bit channel count per buffer (the buffer list without its data pointers).
constexpr std::uint32_t streamConfiguration = fourCC("slay");
constexpr std::uint32_t virtualMainVolume = fourCC("vmvc");
constexpr std::uint32_t volumeScalar = fourCC("volm");
constexpr std::uint32_t mute = fourCC("mute");
constexpr std::uint32_t nominalSampleRate = fourCC("nsrt"); // a 64-bit float

// Statuses.
constexpr AudioStatus noError = 0;
constexpr AudioStatus badObject = fourCC("!obj");
constexpr AudioStatus unknownProperty = fourCC("who?");
constexpr AudioStatus badPropertySize = fourCC("!siz");
constexpr AudioStatus illegalOperation = fourCC("nope");
constexpr AudioStatus unsupportedOperation = fourCC("unop");
constexpr AudioStatus paramError = -50;
} // namespace audio

struct AudioPropertyAddress {
    std::uint32_t selector = 0;
    std::uint32_t scope = audio::scopeGlobal;
    std::uint32_t element = audio::elementMain;
    bool operator==(const AudioPropertyAddress&) const = default;
};

// What a process tap captures and what it does to the tapped processes' own playback.
struct AudioTapDescription {
    enum class MuteBehavior : std::uint8_t { unmuted = 0, muted = 1, mutedWhenTapped = 2 };
    std::vector<AudioObjectID> processes; // global: the processes left out
    bool isGlobal = false;
    bool stereoMixdown = true;
    std::vector<QString> bundleIDs;
    QString name;
    bool isPrivate = false;
    MuteBehavior muteBehavior = MuteBehavior::unmuted;
    QUuid uuid = QUuid::createUuid();
};

// A device made of other devices and taps (the aggregate-device dictionary).
struct AudioAggregateDescription {
    struct Tap {
        QString uid;
        bool drift = true;
    };
    QString name;
    QString uid;
    QString mainSubDevice;
    bool isPrivate = false;
    bool isStacked = false;
    bool tapAutoStart = false;
    std::vector<QString> subDevices;
    std::vector<Tap> taps;
};

// One interleaved buffer of 32-bit float samples of an I/O cycle.
struct AudioIOBuffer {
    std::uint32_t channels = 0;
    std::uint32_t byteSize = 0;
    float* data = nullptr;
};
// The body of an I/O procedure; called on the device's I/O thread, it must not allocate.
using AudioIOBlock = std::function<void(const AudioIOBuffer* input, std::uint32_t inputCount, AudioIOBuffer* output,
                                        std::uint32_t outputCount)>;
using AudioIOProcID = std::uint64_t;

// One listener procedure for every property, as the hardware layer calls it.
using AudioPropertyListenerProc = AudioStatus (*)(AudioObjectID object, std::uint32_t count,
                                                  const AudioPropertyAddress* addresses, void* clientData);

class AudioHardware {
public:
    virtual ~AudioHardware() = default;

    virtual bool hasProperty(AudioObjectID object, const AudioPropertyAddress& address) const = 0;
    virtual AudioStatus propertyDataSize(AudioObjectID object, const AudioPropertyAddress& address,
                                         std::uint32_t& size) const = 0;
    // Reads at most `size` bytes into `data`; `size` becomes the number written.
    virtual AudioStatus propertyData(AudioObjectID object, const AudioPropertyAddress& address, std::uint32_t& size,
                                     void* data) const = 0;
    // Text properties (the layer's string references, handed over as text).
    virtual AudioStatus stringProperty(AudioObjectID object, const AudioPropertyAddress& address,
                                       QString& text) const = 0;
    virtual AudioStatus isPropertySettable(AudioObjectID object, const AudioPropertyAddress& address,
                                           bool& settable) const = 0;
    virtual AudioStatus setPropertyData(AudioObjectID object, const AudioPropertyAddress& address,
                                        std::uint32_t size, const void* data) = 0;

    virtual AudioStatus addPropertyListener(AudioObjectID object, const AudioPropertyAddress& address,
                                            AudioPropertyListenerProc proc, void* clientData) = 0;
    virtual AudioStatus removePropertyListener(AudioObjectID object, const AudioPropertyAddress& address,
                                               AudioPropertyListenerProc proc, void* clientData) = 0;

    // Process taps, aggregate devices and I/O procedures (macOS 14.2 on); a
    // backend without them refuses every call.
    virtual bool supportsProcessTaps() const { return false; }
    virtual AudioStatus createProcessTap(const AudioTapDescription&, AudioObjectID& tap) {
        tap = 0;
        return audio::unsupportedOperation;
    }
    virtual AudioStatus destroyProcessTap(AudioObjectID) { return audio::unsupportedOperation; }
    virtual AudioStatus createAggregateDevice(const AudioAggregateDescription&, AudioObjectID& device) {
        device = 0;
        return audio::unsupportedOperation;
    }
    virtual AudioStatus destroyAggregateDevice(AudioObjectID) { return audio::unsupportedOperation; }
    virtual AudioStatus createIOProc(AudioObjectID, AudioIOBlock, AudioIOProcID& proc) {
        proc = 0;
        return audio::unsupportedOperation;
    }
    virtual AudioStatus destroyIOProc(AudioObjectID, AudioIOProcID) { return audio::unsupportedOperation; }
    virtual AudioStatus startDevice(AudioObjectID, AudioIOProcID) { return audio::unsupportedOperation; }
    virtual AudioStatus stopDevice(AudioObjectID, AudioIOProcID) { return audio::unsupportedOperation; }

    // Per-app streams that the backend controls itself (a sound server's
    // playback and recording streams), for a backend without taps: the
    // process objects' own gain per side, mute, and the device they play on.
    virtual bool controlsProcessStreams() const { return false; }
    virtual AudioStatus setProcessStreamVolume(AudioObjectID, float /*left*/, float /*right*/) {
        return audio::unsupportedOperation;
    }
    virtual AudioStatus setProcessStreamMute(AudioObjectID, bool) { return audio::unsupportedOperation; }
    virtual AudioStatus moveProcessStream(AudioObjectID, const QString& /*deviceUID*/) { return audio::unsupportedOperation; }

    // What stands behind it, for the start-up log.
    virtual QString backendName() const = 0;
};

} // namespace vantrel
