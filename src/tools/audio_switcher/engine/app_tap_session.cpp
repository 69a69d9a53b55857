#include "tools/audio_switcher/engine/app_tap_session.h"

#include "tools/audio_switcher/engine/core_audio_hardware.h"

#include <algorithm>

namespace vantrel {

std::optional<QString> defaultOutputUID(AudioHardware& hardware) {
    CoreAudioHardware hw(hardware);
    auto device = hw.uint32Property(audio::systemObject, {audio::defaultOutputDevice, audio::scopeGlobal, audio::elementMain});
    if (!device || *device == 0) return std::nullopt;
    return hw.stringProperty(audio::deviceUID, *device);
}

int inputBufferCount(AudioHardware& hardware, const QString& uid) {
    CoreAudioHardware hw(hardware);
    const auto device = hw.deviceID(uid);
    if (!device) return 0;
    const AudioPropertyAddress address{audio::streamConfiguration, audio::scopeInput, audio::elementMain};
    std::uint32_t size = 0;
    if (hardware.propertyDataSize(*device, address, size) != audio::noError || size == 0) return 0;
    std::vector<std::uint32_t> buffers(size / 4 + 1, 0);
    std::uint32_t got = size;
    if (hardware.propertyData(*device, address, got, buffers.data()) != audio::noError) return 0;
    return int(got / 4);
}

AppTapSession::AppTapSession(AudioHardware& hardware, Configuration configuration, QString programID)
    : m_hw(hardware), m_configuration(std::move(configuration)), m_programID(std::move(programID)),
      m_left(new float[capacity]()), m_right(new float[capacity]()) {}

AppTapSession::~AppTapSession() { stop(); }

std::optional<AppTapSession::Failure> AppTapSession::start(const AppDSPParameters& parameters) {
    using Kind = Failure::Kind;
    if (!m_hw.supportsProcessTaps()) return Failure{Kind::unsupported, 0};

    AudioTapDescription tap;
    tap.processes = m_configuration.processObjects;
    tap.isGlobal = m_configuration.isGlobal;
    tap.stereoMixdown = true;
    if (!m_configuration.isGlobal) tap.bundleIDs = m_configuration.bundleIDs;
    tap.name = QStringLiteral("Vantrel Audio Switcher");
    tap.isPrivate = true;
    switch (m_configuration.mode) {
    case Mode::process: tap.muteBehavior = AudioTapDescription::MuteBehavior::mutedWhenTapped; break;
    case Mode::mute: tap.muteBehavior = AudioTapDescription::MuteBehavior::muted; break;
    case Mode::meter: tap.muteBehavior = AudioTapDescription::MuteBehavior::unmuted; break;
    }
    AudioObjectID tapID = 0;
    AudioStatus status = m_hw.createProcessTap(tap, tapID);
    if (status != audio::noError || tapID == 0) return Failure{Kind::tap, status};
    m_tapID = tapID;
    if (m_configuration.mode == Mode::mute) return std::nullopt;

    AudioAggregateDescription aggregate;
    aggregate.name = QStringLiteral("Vantrel App Sound");
    aggregate.uid = m_programID + QStringLiteral(".app-sound.") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    aggregate.mainSubDevice = m_configuration.outputUID;
    aggregate.isPrivate = true;
    aggregate.isStacked = false;
    aggregate.tapAutoStart = true;
    aggregate.subDevices = {m_configuration.outputUID};
    aggregate.taps = {{tap.uuid.toString(QUuid::WithoutBraces).toUpper(), true}};
    AudioObjectID aggregateID = 0;
    status = m_hw.createAggregateDevice(aggregate, aggregateID);
    if (status != audio::noError || aggregateID == 0) {
        stop();
        return Failure{Kind::aggregate, status};
    }
    m_aggregateID = aggregateID;

    m_tapBufferIndex = inputBufferCount(m_hw, m_configuration.outputUID);
    double rate = 0;
    std::uint32_t size = sizeof(rate);
    if (m_hw.propertyData(m_aggregateID, {audio::nominalSampleRate, audio::scopeGlobal, audio::elementMain}, size, &rate) !=
            audio::noError ||
        size != sizeof(rate) || !(rate > 0))
        rate = 48000;
    m_dsp = std::make_shared<AppDSP>(rate);
    m_dsp->setParameters(parameters);

    // The procedure holds the session without owning it: the session destroys the procedure first.
    const bool isMeter = m_configuration.mode == Mode::meter;
    AudioIOProcID proc = 0;
    status = m_hw.createIOProc(
        m_aggregateID,
        [this, isMeter](const AudioIOBuffer* in, std::uint32_t inCount, AudioIOBuffer* out, std::uint32_t outCount) {
            render(in, inCount, out, outCount, isMeter);
        },
        proc);
    if (status != audio::noError || proc == 0) {
        stop();
        return Failure{Kind::ioProc, status};
    }
    m_procID = proc;
    status = m_hw.startDevice(m_aggregateID, proc);
    if (status != audio::noError) {
        stop();
        return Failure{Kind::start, status};
    }
    return std::nullopt;
}

void AppTapSession::stop() {
    if (m_aggregateID != 0) {
        if (m_procID) {
            m_hw.stopDevice(m_aggregateID, *m_procID);
            m_hw.destroyIOProc(m_aggregateID, *m_procID);
            m_procID.reset();
        }
        m_hw.destroyAggregateDevice(m_aggregateID);
    } else {
        m_procID.reset();
    }
    m_aggregateID = 0;
    if (m_tapID != 0 && m_hw.supportsProcessTaps()) m_hw.destroyProcessTap(m_tapID);
    m_tapID = 0;
}

void AppTapSession::render(const AudioIOBuffer* input, std::uint32_t inputCount, AudioIOBuffer* output,
                           std::uint32_t outputCount, bool isMeter) {
    float* left = m_left.get();
    float* right = m_right.get();
    int frames = 0;
    if (inputCount > 0) {
        const std::uint32_t index = std::min<std::uint32_t>(std::uint32_t(std::max(0, m_tapBufferIndex)), inputCount - 1);
        const AudioIOBuffer& b = input[index];
        if (b.data) {
            const std::uint32_t ch = std::max<std::uint32_t>(1, b.channels);
            frames = int(std::min<std::uint64_t>(b.byteSize / (4u * ch), std::uint64_t(capacity)));
            for (int i = 0; i < frames; ++i) {
                left[i] = b.data[std::size_t(ch) * std::size_t(i)];
                right[i] = b.data[std::size_t(ch) * std::size_t(i) + (ch > 1 ? 1 : 0)];
            }
        }
    }
    if (m_framesWithSound <= 4611686018427387902LL) {
        for (int i = 0; i < frames; i += 64) {
            if (left[i] != 0.0f || right[i] != 0.0f) {
                m_framesWithSound += frames;
                break;
            }
        }
    }
    if (m_dsp) m_dsp->process(left, right, frames);

    std::uint32_t total = 0;
    for (std::uint32_t k = 0; k < outputCount; ++k) total += output[k].channels;
    std::uint32_t offset = 0;
    for (std::uint32_t k = 0; k < outputCount; ++k) {
        AudioIOBuffer& b = output[k];
        if (!b.data) continue;
        const std::uint32_t ch = std::max<std::uint32_t>(1, b.channels);
        const std::uint32_t bufferFrames = b.byteSize / (4u * ch);
        for (std::uint32_t i = 0; i < bufferFrames; ++i) {
            for (std::uint32_t j = 0; j < ch; ++j) {
                float v = 0.0f;
                if (!isMeter && int(i) < frames) {
                    if (total == 1) v = (left[i] + right[i]) * 0.5f;
                    else if (offset + j == 0) v = left[i];
                    else if (offset + j == 1) v = right[i];
                }
                b.data[std::size_t(i) * ch + j] = v;
            }
        }
        offset += ch;
    }
}

} // namespace vantrel
