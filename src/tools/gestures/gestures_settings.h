#pragma once

#include "tools/gestures/edge_recognizer.h"
#include "tools/gestures/haptics.h"

#include <QByteArray>
#include <QStringList>
#include <vector>

namespace vantrel {

class UserDefaults;

enum class CornerAction {
    none, playPause, mute, missionControl, captureArea, copyText, lockScreen, keyboardSounds, cleanKeyboard,
    keepAwake, snapLeft, snapRight, maximize, applyLayout, nextWindow, previousWindow, topUp, shortcut,
};
const std::vector<CornerAction>& allCornerActions();
QString rawValue(CornerAction action);
std::optional<CornerAction> cornerActionFromRaw(const QString& raw);
QString title(CornerAction action);
QString symbol(CornerAction action);
// Offered in the picker: held-back tools' actions and a battery top-up without a battery are not.
bool isOffered(CornerAction action, bool hasBattery);

enum class SideAction { off, volume, brightness, keyboardBacklight, appVolume };
inline constexpr SideAction kAllSideActions[] = {SideAction::off, SideAction::volume, SideAction::brightness,
                                                 SideAction::keyboardBacklight, SideAction::appVolume};
QString rawValue(SideAction action);
std::optional<Adjustable> adjustable(SideAction action);

enum class RequiredKey { none, fn, option };
inline constexpr RequiredKey kAllRequiredKeys[] = {RequiredKey::none, RequiredKey::fn, RequiredKey::option};
QString rawValue(RequiredKey key);
std::uint64_t flagsOf(RequiredKey key);

struct CornerSetting {
    CornerAction action = CornerAction::none;
    QString shortcut;
    QString layout;
    bool operator==(const CornerSetting&) const = default;
    // Whether a double tap here does anything at all.
    bool isArmed() const;
};

struct TrackpadGesturesSettings {
    bool isOn = false;
    SideAction leftEdge = SideAction::brightness;
    SideAction rightEdge = SideAction::volume;
    bool backlightEdge = false;
    bool mediaStrip = true;
    bool reverseMediaSwipe = false;
    bool tapToPlayPause = false;
    bool mediaStripSwitchesOutput = false;
    CornerSetting topLeft{CornerAction::playPause};
    CornerSetting topRight{CornerAction::mute};
    CornerSetting bottomLeft;
    CornerSetting bottomRight;
    double sensitivity = 0.5;
    double edgeWidth = 0.05;
    ActiveArea activeArea = ActiveArea::whole;
    bool preciseSliding = false;
    bool freezeCursor = true;
    HapticStrength haptics = HapticStrength::light;
    RequiredKey requiredKey = RequiredKey::none;
    QStringList quietApps;

    bool operator==(const TrackpadGesturesSettings&) const = default;

    CornerSetting& corner(Corner c);
    const CornerSetting& corner(Corner c) const;
    EdgeConfig edgeConfig() const;
    double stepMM() const;

    // Field by field: a bad field keeps its default; none when not a JSON object.
    static std::optional<TrackpadGesturesSettings> decode(const QByteArray& data);
    QByteArray encode() const;
    static TrackpadGesturesSettings load(UserDefaults& defaults);
    void save(UserDefaults& defaults) const;
    static constexpr const char* kDefaultsKey = "trackpadGesturesSettings";
};

} // namespace vantrel
