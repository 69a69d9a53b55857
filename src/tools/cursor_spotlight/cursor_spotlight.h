#pragma once

// Cursor Spotlight's public types: the look of the effect and its stored
// settings, which the screen recorder reads too, and the tool's entry point.

#include "kit/services/input/keystroke_style.h"
#include "kit/services/shortcuts/key_combo.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <array>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>

namespace vantrel {

class ToolSeam;
class UserDefaults;

// A colour as sRGB components and alpha, 0 to 1. Decodes only when all four
// of "r", "g", "b" and "a" are numbers.
struct RGBA {
    double r = 0, g = 0, b = 0, a = 1;
    bool operator==(const RGBA&) const = default;
};
void to_json(nlohmann::json& j, const RGBA& color);
void from_json(const nlohmann::json& j, RGBA& color);

enum class SpotlightMode { halo, spotlight, clicksOnly };
enum class HaloStyle { ring, softCircle };
enum class ClickButton { primary, secondary, middle };

inline constexpr std::array<SpotlightMode, 3> kSpotlightModes{SpotlightMode::halo, SpotlightMode::spotlight,
                                                              SpotlightMode::clicksOnly};
inline constexpr std::array<ClickButton, 3> kClickButtons{ClickButton::primary, ClickButton::secondary,
                                                          ClickButton::middle};

QString rawValue(SpotlightMode mode);
QString rawValue(HaloStyle style);
// "Halo", "Spotlight", "Clicks Only".
QString title(SpotlightMode mode);
// The mode after this one; after clicksOnly comes halo.
SpotlightMode nextMode(SpotlightMode mode);

struct ClickIndicator {
    bool isOn = true;
    RGBA color;
    bool operator==(const ClickIndicator&) const = default;
};

struct SpotlightStyle {
    SpotlightMode mode = SpotlightMode::halo;
    HaloStyle haloStyle = HaloStyle::ring;
    double haloRadius = 26.0;
    RGBA haloColor{1.0, 196.0 / 255.0, 0.0, 1.0};
    double haloOpacity = 0.85;
    double spotlightRadius = 130.0;
    double dimOpacity = 0.55;
    bool showsClicks = true;
    double clickRadius = 30.0;
    ClickIndicator primary{true, {1.0, 149.0 / 255.0, 0.0, 1.0}};
    ClickIndicator secondary{true, {10.0 / 255.0, 132.0 / 255.0, 1.0, 1.0}};
    ClickIndicator middle{true, {48.0 / 255.0, 209.0 / 255.0, 88.0 / 255.0, 1.0}};
    bool hidesWhenIdle = false;
    double idleSeconds = 3.0;

    struct Range {
        double lower, upper;
    };
    static constexpr Range kHaloRadius{14, 70}, kHaloOpacity{0.2, 1.0}, kSpotlightRadius{60, 320},
        kDimOpacity{0.2, 0.85}, kClickRadius{16, 60}, kIdleSeconds{0.5, 60};

    // Every number brought into its range.
    SpotlightStyle clamped() const;
    const ClickIndicator& indicator(ClickButton button) const;
    ClickIndicator& indicator(ClickButton button);
    bool operator==(const SpotlightStyle&) const = default;
};

struct CursorSpotlightSettings {
    static constexpr const char* kDefaultsKey = "cursorSpotlight.settings";
    // ⌃⌥⌘H.
    static KeyCombo defaultShortcut();

    SpotlightStyle style;
    std::optional<KeyCombo> shortcut = defaultShortcut();
    std::optional<KeyCombo> modeShortcut;
    KeystrokeStyle keystrokes;

    // The stored settings, or the defaults when there are none or they don't decode.
    static CursorSpotlightSettings load(const UserDefaults& defaults);
    void save(UserDefaults& defaults) const;
    // The same, on the stored bytes.
    static CursorSpotlightSettings decode(const QByteArray& bytes);
    QByteArray encode() const;

    bool operator==(const CursorSpotlightSettings&) const = default;
};

// A look frozen into a recording.
struct SpotlightSnapshot {
    SpotlightStyle style;
    bool reduceMotion = false;
    bool operator==(const SpotlightSnapshot&) const = default;
};

// Decoding is lenient field by field; only a value that is not an object fails.
void to_json(nlohmann::json& j, const ClickIndicator& indicator);
void to_json(nlohmann::json& j, const SpotlightStyle& style);
void from_json(const nlohmann::json& j, SpotlightStyle& style);
void to_json(nlohmann::json& j, const CursorSpotlightSettings& settings);
void from_json(const nlohmann::json& j, CursorSpotlightSettings& settings);
void to_json(nlohmann::json& j, const SpotlightSnapshot& snapshot);
void from_json(const nlohmann::json& j, SpotlightSnapshot& snapshot);

std::unique_ptr<QObject> joinCursorSpotlight(ToolSeam& seam);

} // namespace vantrel
