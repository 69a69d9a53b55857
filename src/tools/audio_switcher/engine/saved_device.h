#pragma once

#include "tools/audio_switcher/audio_switcher.h"

#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>

namespace vantrel {

// A remembered device.
struct SavedDevice {
    QString uid;
    QString name;
    AudioTransport transport = AudioTransport::unknown;
    std::optional<QString> modelUID;

    static SavedDevice of(const AudioDeviceInfo& device);
    bool operator==(const SavedDevice&) const = default;
};

// Where a remembered device is now.
struct DeviceResolution {
    enum class Kind : std::uint8_t { available, unusable, missing };
    Kind kind = Kind::missing;
    std::optional<AudioDeviceInfo> device; // available, unusable: the device; missing: the one look-alike candidate

    bool isAvailable() const { return kind == Kind::available; }
    bool operator==(const DeviceResolution&) const = default;
};

DeviceResolution resolve(const SavedDevice& saved, const AudioSnapshot& snapshot, AudioRoute route);

// The JSON form; reading fails (none) only without a readable "uid".
nlohmann::json toJson(const SavedDevice& device);
std::optional<SavedDevice> savedDeviceFromJson(const nlohmann::json& object);

// The previous output to remember after the default output went from `from` to `to`.
std::optional<SavedDevice> previousOutput(const std::optional<SavedDevice>& saved,
                                          const std::optional<AudioDeviceInfo>& from,
                                          const std::optional<AudioDeviceInfo>& to);

// Labels that tell apart devices sharing a name, by uid.
std::map<QString, QString> duplicateNameLabels(const std::vector<AudioDeviceInfo>& devices);

// A route's device list in display order.
std::vector<AudioDeviceInfo> sortDevices(std::vector<AudioDeviceInfo> devices, const std::vector<QString>& favoriteUIDs,
                                         const std::optional<QString>& pinnedUID);

} // namespace vantrel
