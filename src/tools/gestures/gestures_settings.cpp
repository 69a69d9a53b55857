#include "tools/gestures/gestures_settings.h"

#include "kit/catalog/tool_id.h"
#include "platform/core/user_defaults.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace vantrel {

namespace {

struct ActionInfo {
    CornerAction action;
    const char* raw;
    const char* title;
    const char* symbol;
};

const ActionInfo kActions[] = {
    {CornerAction::none, "none", "Nothing", "minus"},
    {CornerAction::playPause, "playPause", "Play or pause", "playpause.fill"},
    {CornerAction::mute, "mute", "Mute", "speaker.slash.fill"},
    {CornerAction::missionControl, "missionControl", "Mission Control", "rectangle.3.group"},
    {CornerAction::captureArea, "captureArea", "Take a screenshot", "camera.viewfinder"},
    {CornerAction::copyText, "copyText", "Copy text from screen", "text.viewfinder"},
    {CornerAction::lockScreen, "lockScreen", "Lock screen", "lock.fill"},
    {CornerAction::keyboardSounds, "keyboardSounds", "Keyboard Sounds on or off", "keyboard"},
    {CornerAction::cleanKeyboard, "cleanKeyboard", "Clean the keyboard", "sparkles"},
    {CornerAction::keepAwake, "keepAwake", "Keep Awake on or off", "cup.and.saucer"},
    {CornerAction::snapLeft, "snapLeft", "Snap window to the left", "rectangle.lefthalf.filled"},
    {CornerAction::snapRight, "snapRight", "Snap window to the right", "rectangle.righthalf.filled"},
    {CornerAction::maximize, "maximize", "Maximise window", "rectangle.inset.filled"},
    {CornerAction::applyLayout, "applyLayout", "Apply an app layout", "rectangle.3.group"},
    {CornerAction::nextWindow, "nextWindow", "Next window on the strip", "arrow.right.square"},
    {CornerAction::previousWindow, "previousWindow", "Previous window on the strip", "arrow.left.square"},
    {CornerAction::topUp, "topUp", "Top up the battery to 100%", "battery.100percent.bolt"},
    {CornerAction::shortcut, "shortcut", "Run a shortcut", "square.2.layers.3d"},
};

const ActionInfo& info(CornerAction a) { return kActions[std::size_t(a)]; }

const char* const kSideRaw[] = {"off", "volume", "brightness", "keyboardBacklight", "appVolume"};
const char* const kKeyRaw[] = {"none", "fn", "option"};

using Json = nlohmann::json;

std::optional<QString> textAt(const Json& json, const char* key) {
    if (auto it = json.find(key); it != json.end() && it->is_string()) return QString::fromStdString(it->get<std::string>());
    return std::nullopt;
}

template <typename E, std::size_t N>
void readEnum(const Json& json, const char* key, E& out, const E (&all)[N]) {
    if (auto raw = textAt(json, key))
        for (E e : all)
            if (rawValue(e) == *raw) out = e;
}

CornerSetting decodeCorner(const Json& json) {
    CornerSetting c;
    if (auto raw = textAt(json, "action"))
        if (auto a = cornerActionFromRaw(*raw)) c.action = *a;
    c.shortcut = textAt(json, "shortcut").value_or(QString());
    c.layout = textAt(json, "layout").value_or(QString());
    return c;
}

} // namespace

const std::vector<CornerAction>& allCornerActions() {
    static const std::vector<CornerAction> all = [] {
        std::vector<CornerAction> out;
        for (const auto& i : kActions) out.push_back(i.action);
        return out;
    }();
    return all;
}

QString rawValue(CornerAction a) { return QString::fromLatin1(info(a).raw); }
QString title(CornerAction a) { return QString::fromUtf8(info(a).title); }
QString symbol(CornerAction a) { return QString::fromLatin1(info(a).symbol); }

std::optional<CornerAction> cornerActionFromRaw(const QString& raw) {
    for (const auto& i : kActions)
        if (raw == QLatin1String(i.raw)) return i.action;
    return std::nullopt;
}

bool isOffered(CornerAction a, bool hasBattery) {
    switch (a) {
    case CornerAction::captureArea: return !isUnreleased(ToolID::capture);
    case CornerAction::copyText: return !isUnreleased(ToolID::textFromScreen);
    case CornerAction::topUp: return hasBattery;
    default: return true;
    }
}

QString rawValue(SideAction a) { return QString::fromLatin1(kSideRaw[std::size_t(a)]); }

std::optional<Adjustable> adjustable(SideAction a) {
    switch (a) {
    case SideAction::off: return std::nullopt;
    case SideAction::volume: return Adjustable::volume;
    case SideAction::brightness: return Adjustable::brightness;
    case SideAction::keyboardBacklight: return Adjustable::keyboardBacklight;
    case SideAction::appVolume: return Adjustable::appVolume;
    }
    return std::nullopt;
}

QString rawValue(RequiredKey k) { return QString::fromLatin1(kKeyRaw[std::size_t(k)]); }

std::uint64_t flagsOf(RequiredKey k) {
    switch (k) {
    case RequiredKey::none: return 0;
    case RequiredKey::fn: return 0x800000;
    case RequiredKey::option: return 0x80000;
    }
    return 0;
}

bool CornerSetting::isArmed() const {
    switch (action) {
    case CornerAction::none: return false;
    case CornerAction::captureArea: return !isUnreleased(ToolID::capture);
    case CornerAction::copyText: return !isUnreleased(ToolID::textFromScreen);
    case CornerAction::shortcut: return !shortcut.isEmpty();
    case CornerAction::applyLayout: return !layout.isEmpty();
    default: return true;
    }
}

CornerSetting& TrackpadGesturesSettings::corner(Corner c) {
    return const_cast<CornerSetting&>(std::as_const(*this).corner(c));
}

const CornerSetting& TrackpadGesturesSettings::corner(Corner c) const {
    switch (c) {
    case Corner::topLeft: return topLeft;
    case Corner::topRight: return topRight;
    case Corner::bottomLeft: return bottomLeft;
    case Corner::bottomRight: return bottomRight;
    }
    return topLeft;
}

double TrackpadGesturesSettings::stepMM() const {
    if (!(sensitivity > 0)) return 7.0;
    return 7.0 - 5.0 * std::min(sensitivity, 1.0);
}

EdgeConfig TrackpadGesturesSettings::edgeConfig() const {
    EdgeConfig c;
    c.edgeWidth = edgeWidth;
    c.activeArea = activeArea;
    c.precise = preciseSliding;
    c.left = adjustable(leftEdge);
    c.right = adjustable(rightEdge);
    c.topBacklight = backlightEdge;
    c.mediaStrip = mediaStrip;
    c.reverseMedia = reverseMediaSwipe;
    c.tapToPlay = tapToPlayPause;
    c.mediaStripSwitchesOutput = mediaStripSwitchesOutput;
    for (Corner corner : kAllCorners)
        if (this->corner(corner).isArmed()) c.armedCorners.insert(corner);
    c.stepMM = stepMM();
    c.requiredFlags = flagsOf(requiredKey);
    return c;
}

std::optional<TrackpadGesturesSettings> TrackpadGesturesSettings::decode(const QByteArray& data) {
    const auto json = Json::parse(data.constData(), data.constData() + data.size(), nullptr, false);
    if (!json.is_object()) return std::nullopt;
    TrackpadGesturesSettings s;
    auto boolean = [&](const char* key, bool& out) {
        if (auto it = json.find(key); it != json.end() && it->is_boolean()) out = it->get<bool>();
    };
    auto number = [&](const char* key, double& out) {
        if (auto it = json.find(key); it != json.end() && it->is_number()) out = it->get<double>();
    };
    boolean("isOn", s.isOn);
    readEnum(json, "leftEdge", s.leftEdge, kAllSideActions);
    readEnum(json, "rightEdge", s.rightEdge, kAllSideActions);
    boolean("backlightEdge", s.backlightEdge);
    boolean("mediaStrip", s.mediaStrip);
    boolean("reverseMediaSwipe", s.reverseMediaSwipe);
    boolean("tapToPlayPause", s.tapToPlayPause);
    boolean("mediaStripSwitchesOutput", s.mediaStripSwitchesOutput);
    for (Corner c : kAllCorners) {
        const std::string key = rawValue(c).toStdString();
        if (auto it = json.find(key); it != json.end() && it->is_object()) s.corner(c) = decodeCorner(*it);
    }
    number("sensitivity", s.sensitivity);
    number("edgeWidth", s.edgeWidth);
    readEnum(json, "activeArea", s.activeArea, kAllActiveAreas);
    boolean("preciseSliding", s.preciseSliding);
    boolean("freezeCursor", s.freezeCursor);
    readEnum(json, "haptics", s.haptics, kAllHapticStrengths);
    readEnum(json, "requiredKey", s.requiredKey, kAllRequiredKeys);
    if (auto it = json.find("quietApps"); it != json.end() && it->is_array()) {
        QStringList apps;
        bool allStrings = true;
        for (const auto& e : *it) {
            if (!e.is_string()) allStrings = false;
            else apps << QString::fromStdString(e.get<std::string>());
        }
        if (allStrings) s.quietApps = apps;
    }
    return s;
}

QByteArray TrackpadGesturesSettings::encode() const {
    auto corner = [](const CornerSetting& c) {
        return Json{{"action", rawValue(c.action).toStdString()},
                    {"shortcut", c.shortcut.toStdString()},
                    {"layout", c.layout.toStdString()}};
    };
    Json apps = Json::array();
    for (const QString& app : quietApps) apps.push_back(app.toStdString());
    // Ordered like the fields; readers must not rely on it.
    nlohmann::ordered_json json;
    json["isOn"] = isOn;
    json["leftEdge"] = rawValue(leftEdge).toStdString();
    json["rightEdge"] = rawValue(rightEdge).toStdString();
    json["backlightEdge"] = backlightEdge;
    json["mediaStrip"] = mediaStrip;
    json["reverseMediaSwipe"] = reverseMediaSwipe;
    json["tapToPlayPause"] = tapToPlayPause;
    json["mediaStripSwitchesOutput"] = mediaStripSwitchesOutput;
    json["topLeft"] = corner(topLeft);
    json["topRight"] = corner(topRight);
    json["bottomLeft"] = corner(bottomLeft);
    json["bottomRight"] = corner(bottomRight);
    json["sensitivity"] = sensitivity;
    json["edgeWidth"] = edgeWidth;
    json["activeArea"] = rawValue(activeArea).toStdString();
    json["preciseSliding"] = preciseSliding;
    json["freezeCursor"] = freezeCursor;
    json["haptics"] = rawValue(haptics).toStdString();
    json["requiredKey"] = rawValue(requiredKey).toStdString();
    json["quietApps"] = apps;
    return QByteArray::fromStdString(json.dump());
}

TrackpadGesturesSettings TrackpadGesturesSettings::load(UserDefaults& defaults) {
    const QVariant stored = defaults.value(QString::fromLatin1(kDefaultsKey));
    if (!stored.isValid()) return {};
    return decode(stored.toByteArray()).value_or(TrackpadGesturesSettings{});
}

void TrackpadGesturesSettings::save(UserDefaults& defaults) const {
    defaults.setValue(QString::fromLatin1(kDefaultsKey), encode());
}

} // namespace vantrel
