#pragma once

// Every Audio Control setting in one stored record.

#include "kit/services/shortcuts/key_combo.h"
#include "tools/audio_switcher/engine/app_audio_settings.h"
#include "tools/audio_switcher/engine/audio_preset.h"
#include "tools/audio_switcher/engine/device_options.h"
#include "tools/audio_switcher/engine/mic_mute_record.h"
#include "tools/audio_switcher/engine/saved_device.h"

#include <QByteArray>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <vector>

namespace vantrel {

class UserDefaults;

enum class EffectsMode : std::uint8_t { followOutput, manual };
QString effectsModeName(EffectsMode mode);

struct FavoriteDevice {
    SavedDevice device;
    AudioRoute route = AudioRoute::output;
    std::optional<KeyCombo> shortcut;

    QString id() const; // "output:" + uid
    bool operator==(const FavoriteDevice&) const = default;
};

struct AudioSwitcherSettings {
    static inline const QString defaultsKey = QStringLiteral("audioSwitcherSettings");
    static KeyCombo defaultOpenShortcut() { return {0, 0x1C0000, QStringLiteral("A")}; }
    static KeyCombo defaultMuteAllShortcut() { return {46, 0xE0000, QStringLiteral("M")}; }

    bool isOn = true;
    bool showsMenuBarItem = true;
    bool menuBarShowsName = false;
    EffectsMode effectsMode = EffectsMode::followOutput;
    std::vector<FavoriteDevice> favorites;
    std::vector<AudioPreset> presets;
    std::optional<KeyCombo> openShortcut = defaultOpenShortcut();
    bool openShortcutCleared = false;
    std::optional<KeyCombo> previousOutputShortcut;
    std::optional<SavedDevice> previousOutput;
    bool showsShortcutNotes = true;
    std::optional<KeyCombo> muteAllShortcut = defaultMuteAllShortcut();
    bool muteAllShortcutCleared = false;
    bool mutesNewMicrophones = true;
    std::optional<MicMuteRecord> micMute;
    std::vector<MicMuteRecord::Change> micRestoresWaiting;
    std::map<QString, AppAudioSettings> apps;
    AppAudioOptions appOptions;
    DeviceOptions devices;

    // The stored value, or the defaults when there is none or it doesn't read; never writes.
    static AudioSwitcherSettings load(const UserDefaults& defaults, const QDateTime& now);
    static std::optional<AudioSwitcherSettings> decode(const QByteArray& bytes, const QDateTime& now);
    QByteArray encode() const;

    std::vector<FavoriteDevice> favoritesFor(AudioRoute route) const;
    bool isFavorite(const QString& uid, AudioRoute route) const;
    bool operator==(const AudioSwitcherSettings&) const = default;
};

// Writes the same bytes as AudioSwitcherSettings::encode(), reusing the text of
// every top-level field and every app entry that is equal to the last call's:
// a drag over one app's volume re-encodes one app, not all of them.
class AudioSwitcherSettingsEncoder {
public:
    AudioSwitcherSettingsEncoder();
    ~AudioSwitcherSettingsEncoder();
    AudioSwitcherSettingsEncoder(const AudioSwitcherSettingsEncoder&) = delete;
    AudioSwitcherSettingsEncoder& operator=(const AudioSwitcherSettingsEncoder&) = delete;

    QByteArray encode(const AudioSwitcherSettings& settings);

private:
    struct Cache;
    std::unique_ptr<Cache> m_cache;
};

nlohmann::json toJson(const FavoriteDevice& favorite);
std::optional<FavoriteDevice> favoriteDeviceFromJson(const nlohmann::json& object);
nlohmann::json toJson(const AudioSwitcherSettings& settings);
std::optional<AudioSwitcherSettings> audioSwitcherSettingsFromJson(const nlohmann::json& object, const QDateTime& now);

} // namespace vantrel
