#include "tools/audio_switcher/engine/saved_device.h"

#include "kit/base/json.h"
#include "kit/base/localized_compare.h"
#include "tools/audio_switcher/engine/core_audio_hardware.h"
#include "tools/audio_switcher/engine/route_types.h"

#include <algorithm>

namespace vantrel {

namespace {
const QString kMiddleDot = QStringLiteral(" \u00B7 ");
} // namespace

SavedDevice SavedDevice::of(const AudioDeviceInfo& d) { return {d.uid, d.name, d.transport, d.modelUID}; }

DeviceResolution resolve(const SavedDevice& saved, const AudioSnapshot& snapshot, AudioRoute route) {
    for (const auto& d : snapshot.devices) {
        if (d.uid != saved.uid) continue;
        return {d.canBeDefault(route) ? DeviceResolution::Kind::available : DeviceResolution::Kind::unusable, d};
    }
    if (saved.modelUID && !saved.modelUID->isEmpty()) {
        std::vector<AudioDeviceInfo> alike;
        for (const auto& d : snapshot.devicesFor(route))
            if (d.modelUID == saved.modelUID && d.name == saved.name && d.transport == saved.transport) alike.push_back(d);
        if (alike.size() == 1) return {DeviceResolution::Kind::missing, alike.front()};
    }
    return {DeviceResolution::Kind::missing, std::nullopt};
}

nlohmann::json toJson(const SavedDevice& device) {
    nlohmann::json j{{"uid", device.uid.toStdString()},
                     {"name", device.name.toStdString()},
                     {"transport", audioTransportName(device.transport).toStdString()}};
    if (device.modelUID) j["modelUID"] = device.modelUID->toStdString();
    return j;
}

std::optional<SavedDevice> savedDeviceFromJson(const nlohmann::json& object) {
    QString uid;
    if (!json::read(object, "uid", uid)) return std::nullopt;
    SavedDevice d;
    d.uid = uid;
    if (!json::read(object, "name", d.name)) d.name = QStringLiteral("Audio Device");
    std::string transport;
    if (json::read(object, "transport", transport)) d.transport = audioTransportFromName(transport).value_or(AudioTransport::unknown);
    QString model;
    if (json::read(object, "modelUID", model)) d.modelUID = model;
    return d;
}

std::optional<SavedDevice> previousOutput(const std::optional<SavedDevice>& saved,
                                          const std::optional<AudioDeviceInfo>& from,
                                          const std::optional<AudioDeviceInfo>& to) {
    if (from && to && from->uid != to->uid) return SavedDevice::of(*from);
    return saved;
}

std::map<QString, QString> duplicateNameLabels(const std::vector<AudioDeviceInfo>& devices) {
    std::map<QString, std::vector<AudioDeviceInfo>> byName;
    for (const auto& d : devices) byName[d.name.toLower()].push_back(d);
    std::map<QString, QString> labels;
    for (const auto& [name, group] : byName) {
        if (group.size() < 2) continue;
        std::map<AudioTransport, std::vector<AudioDeviceInfo>> byTransport;
        for (const auto& d : group) byTransport[d.transport].push_back(d);
        for (auto& [transport, list] : byTransport) {
            if (list.size() == 1) {
                labels[list.front().uid] = displayName(transport);
                continue;
            }
            list = sortedByUID(list);
            for (std::size_t i = 0; i < list.size(); ++i) {
                QString label = displayName(transport);
                if (list[i].manufacturer) label += kMiddleDot + *list[i].manufacturer;
                label += kMiddleDot + QString::number(i + 1);
                labels[list[i].uid] = label;
            }
        }
    }
    return labels;
}

std::vector<AudioDeviceInfo> sortDevices(std::vector<AudioDeviceInfo> devices, const std::vector<QString>& favoriteUIDs,
                                         const std::optional<QString>& pinnedUID) {
    std::map<QString, std::size_t> table;
    for (std::size_t i = 0; i < favoriteUIDs.size(); ++i) table.emplace(favoriteUIDs[i], i);
    const std::size_t n = table.size();
    auto priority = [&](const AudioDeviceInfo& d) {
        auto it = table.find(d.uid);
        if (it != table.end()) return it->second;
        return pinnedUID && d.uid == *pinnedUID ? n : n + 1;
    };
    return sortedDevices(devices, [&](const AudioDeviceInfo& a, const AudioDeviceInfo& b) {
        const auto pa = priority(a), pb = priority(b);
        if (pa != pb) return pa < pb;
        const int ga = sortGroup(a.transport), gb = sortGroup(b.transport);
        if (ga != gb) return ga < gb;
        const int byName = compareLocalizedStandard(a.name, b.name);
        if (byName != 0) return byName < 0;
        return a.uid < b.uid;
    });
}

} // namespace vantrel
