#pragma once

// A live Audio Control store on the simulated Mac's audio, in virtual time.

#include "tools/audio_switcher/engine/app_audio_engine.h"
#include "tools/audio_switcher/engine/serial_queue.h"
#include "tools/audio_switcher/store/audio_control_store.h"

#include "kit/base/virtual_main_loop.h"
#include "kit/services/shortcuts/hot_key.h"
#include "kit/services/shortcuts/shortcut_registry.h"
#include "platform/apps/settings_panes.h"
#include "platform/audio/midi_service.h"
#include "platform/audio/sim_audio.h"
#include "platform/windows/hot_corners.h"
#include "platform/core/user_defaults.h"
#include "platform/input/sim_hot_key_service.h"
#include "platform/permissions/sim_system_permissions.h"

#include <nlohmann/json.hpp>

namespace vantrel::testing {

inline nlohmann::json outputDevice(const char* uid, const char* name, const char* transport = "usb") {
    return {{"uid", uid}, {"name", name}, {"transport", transport}, {"outputChannels", 2},
            {"output", {{"volume", 0.5}, {"volumeControl", "virtualMain"}, {"muted", false}}}};
}
inline nlohmann::json inputDevice(const char* uid, const char* name, const char* transport = "usb") {
    return {{"uid", uid}, {"name", name}, {"transport", transport}, {"inputChannels", 1},
            {"input", {{"volume", 0.7}, {"volumeControl", "main"}, {"muted", false}}}};
}
inline nlohmann::json defaultAudio() {
    return {{"devices", {outputDevice("spk", "MacBook Pro Speakers", "builtIn"), outputDevice("usb", "Desk Speakers"),
                         inputDevice("mic", "MacBook Pro Microphone", "builtIn")}},
            {"defaults", {{"output", "spk"}, {"input", "mic"}, {"effects", "spk"}}}};
}

class StoreRecorder final : public AudioStatusPresenter {
public:
    int shows = 0, hides = 0, refreshes = 0, toggles = 0;
    bool popover = false;
    void show() override { ++shows; }
    void hide() override { ++hides; }
    void refresh() override { ++refreshes; }
    void togglePopover() override {
        ++toggles;
        popover = !popover;
    }
    bool isPopoverShown() const override { return popover; }
};

struct StoreRig {
    explicit StoreRig(nlohmann::json audioSection = defaultAudio(), QVariantMap stored = {})
        : audio(&loop, audioSection), queue(loop), defaults(std::move(stored)), hotKeyService(loop),
          hotKeys(hotKeyService, loop), shortcuts(hotKeyService) {
        audio.setNotifyInline(true);
        permissions.setSystemAudio(SystemAudioAccess::granted);
    }
    ~StoreRig() { store.reset(); }

    AudioControlStore& make() {
        AudioControlStore::Environment env;
        env.hardware = &audio;
        env.loop = &loop;
        env.defaults = &defaults;
        env.monitorQueue = &queue;
        env.engineQueue = &queue;
        env.routeQueue = &queue;
        env.micQueue = &queue;
        env.permissions = &permissions;
        env.hotKeys = &hotKeys;
        env.shortcuts = &shortcuts;
        env.ownPID = 1;
        env.toast = [this](const AudioToast& toast) { toasts.push_back(toast); };
        env.withdrawToasts = [this] { ++withdrawals; };
        env.status = &status;
        env.hud = [this](const AudioHud& shown) { huds.push_back(shown); };
        env.settingsPanes = &panes;
        env.hotCorners = &hotCorners;
        env.midi = &midi;
        env.mediaKeys = mediaKeys;
        env.workspace = workspace;
        store = std::make_unique<AudioControlStore>(std::move(env));
        settle();
        return *store;
    }
    void settle(double seconds = 0.2) { loop.advance(seconds); }
    QByteArray saved() const { return defaults.value(AudioSwitcherSettings::defaultsKey).toByteArray(); }
    std::vector<QString> toastTexts() const {
        std::vector<QString> out;
        for (const auto& t : toasts) out.push_back(t.text);
        return out;
    }

    VirtualMainLoop loop;
    SimAudio audio;
    LoopQueue queue;
    MemoryUserDefaults defaults;
    SimSystemPermissions permissions;
    SimHotKeyService hotKeyService;
    HotKeyRegistry hotKeys;
    ShortcutRegistry shortcuts;
    StoreRecorder status;
    std::vector<AudioToast> toasts;
    int withdrawals = 0;
    std::vector<AudioHud> huds;
    SimSettingsPanes panes;
    SimHotCorners hotCorners{nlohmann::json()};
    SimMIDI midi;
    // Set before make() where a test needs them.
    MediaKeyTap* mediaKeys = nullptr;
    Workspace* workspace = nullptr;
    std::unique_ptr<AudioControlStore> store;
};

} // namespace vantrel::testing
