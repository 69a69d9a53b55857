#pragma once

#include "kit/services/shortcuts/key_combo.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>

namespace vantrel {

class UserDefaults;

// What happens when watched AI work ends.
enum class AIFinishAction : std::uint8_t { sleep, sleepAsUsual };
QString rawValue(AIFinishAction action);

// Keep Awake's whole configuration, kept as JSON under "keepAwakeSettings".
struct KeepAwakeSettings {
    bool keepsScreenOn = true;
    std::optional<int> defaultMinutes; // none: until turned off
    bool stopsOnLowBattery = true;
    int lowBatteryPercent = 20;
    bool stopsWhenUnplugged = false;
    QStringList whileAppsOpen;
    std::optional<KeyCombo> shortcut;
    AIFinishAction aiFinishAction = AIFinishAction::sleep;
    int aiQuietMinutes = 2;
    bool keepsRunningWithLidClosed = false;
    bool stopsWhenLidOpens = false;
    bool tellsWhenAgentsNeedYou = false;

    static constexpr const char* kKey = "keepAwakeSettings";
    // Session lengths in minutes, then none (until turned off).
    static const std::array<std::optional<int>, 6> durationChoices;
    static constexpr std::array<int, 4> lowBatteryChoices = {10, 20, 30, 50};
    static constexpr std::array<int, 5> quietChoices = {1, 2, 3, 5, 10};

    // The defaults when nothing usable is stored.
    static KeepAwakeSettings load(const UserDefaults* defaults);
    void save(UserDefaults* defaults) const;

    // Lenient, field by field; none only when the document isn't a JSON object.
    static std::optional<KeepAwakeSettings> decode(const QByteArray& bytes);
    QByteArray encode() const;

    // "Until I Turn It Off", "1 Minute", "15 Minutes", "1 Hour", "2 Hours".
    // (Members: the menu bar and the shell keep free functions of that name.)
    static QString durationTitle(std::optional<int> minutes);
    // The same in running text: "Until you turn it off", "1 hour" …
    static QString durationPhrase(std::optional<int> minutes);

    bool operator==(const KeepAwakeSettings&) const = default;
};

} // namespace vantrel
