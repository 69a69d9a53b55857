#pragma once

// The page's store double with the setups section's operations: setups,
// speaker groups and device priority kept in its settings, running apps given.

#include "tools/audio_switcher/controls/audio_store_double.h"

#include <set>

namespace vantrel::testing {

class SetupsStoreDouble : public AudioStoreDouble {
public:
    std::vector<RunningApp> apps;

    void saveSetup(const AudioPreset& setup) override {
        calls << QStringLiteral("saveSetup ") + setup.name;
        auto it = std::find_if(s.presets.begin(), s.presets.end(), [&](const AudioPreset& p) { return p.id == setup.id; });
        if (it != s.presets.end()) *it = setup;
        else s.presets.push_back(setup);
        Q_EMIT changed();
    }
    void saveGroup(const SpeakerGroup& group) override {
        calls << QStringLiteral("saveGroup ") + group.name;
        auto& groups = s.devices.groups;
        auto it = std::find_if(groups.begin(), groups.end(), [&](const SpeakerGroup& g) { return g.id == group.id; });
        if (it != groups.end()) *it = group;
        else groups.push_back(group);
        Q_EMIT changed();
    }
    void deleteGroup(const QUuid& id) override {
        calls << QStringLiteral("deleteGroup");
        std::erase_if(s.devices.groups, [&](const SpeakerGroup& g) { return g.id == id; });
        Q_EMIT changed();
    }
    std::vector<SavedDevice>& list(AudioRoute route) {
        return route == AudioRoute::input ? s.devices.inputPriority : s.devices.outputPriority;
    }
    void addToPriority(const SavedDevice& device, AudioRoute route) override {
        calls << QStringLiteral("addPriority %1 %2").arg(device.uid).arg(int(route));
        auto& l = list(route);
        if (std::none_of(l.begin(), l.end(), [&](const SavedDevice& d) { return d.uid == device.uid; })) l.push_back(device);
        Q_EMIT changed();
    }
    void movePriority(AudioRoute route, const std::vector<int>& offsets, int destination) override {
        calls << QStringLiteral("movePriority %1 %2 %3").arg(int(route)).arg(offsets.front()).arg(destination);
        auto& l = list(route);
        const std::set<int> moving(offsets.begin(), offsets.end());
        std::vector<SavedDevice> moved, before, after;
        for (int i = 0; i < int(l.size()); ++i) {
            if (moving.contains(i)) moved.push_back(l[std::size_t(i)]);
            else (i < destination ? before : after).push_back(l[std::size_t(i)]);
        }
        l = before;
        l.insert(l.end(), moved.begin(), moved.end());
        l.insert(l.end(), after.begin(), after.end());
        Q_EMIT changed();
    }
    void removeFromPriority(const QString& uid, AudioRoute route) override {
        calls << QStringLiteral("removePriority %1 %2").arg(uid).arg(int(route));
        std::erase_if(list(route), [&](const SavedDevice& d) { return d.uid == uid; });
        Q_EMIT changed();
    }
    std::vector<RunningApp> runningApps() const override { return apps; }
};

} // namespace vantrel::testing
