#pragma once

// Shared by the engine's tests: a simulated machine on the virtual-time loop.

#include "kit/base/virtual_main_loop.h"
#include "platform/audio/sim_audio.h"
#include "tools/audio_switcher/engine/serial_queue.h"

#include <nlohmann/json.hpp>

namespace vantrel::testing {

inline nlohmann::json speakers(const char* uid = "spk", const char* name = "MacBook Pro Speakers") {
    return {{"uid", uid}, {"name", name}, {"transport", "builtIn"}, {"outputChannels", 2},
            {"output", {{"volume", 0.5}, {"volumeControl", "virtualMain"}}}};
}
inline nlohmann::json microphone(const char* uid = "mic", const char* name = "MacBook Pro Microphone",
                                 const char* transport = "builtIn") {
    return {{"uid", uid}, {"name", name}, {"transport", transport}, {"inputChannels", 1},
            {"input", {{"volume", 0.7}, {"volumeControl", "main"}}}};
}
inline nlohmann::json device(const char* uid, const char* transport, int outputs, int inputs) {
    return {{"uid", uid}, {"name", uid}, {"transport", transport}, {"outputChannels", outputs}, {"inputChannels", inputs}};
}

struct SimMachine {
    explicit SimMachine(nlohmann::json section) : audio(&loop, section), queue(loop) { audio.setNotifyInline(true); }
    VirtualMainLoop loop;
    SimAudio audio;
    LoopQueue queue;
};

} // namespace vantrel::testing
