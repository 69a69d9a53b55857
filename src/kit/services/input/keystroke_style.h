#pragma once

#include <QString>
#include <array>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <vector>

namespace vantrel {

// How on-screen keystrokes look: whether shown, which keys, where, how large
// and for how long. Stored inside other records, so read leniently.
struct KeystrokeStyle {
    enum class Filter { shortcuts, all };
    enum class Position { bottomCenter, bottomLeft, bottomRight, topCenter };

    static constexpr std::array<Filter, 2> allFilters{Filter::shortcuts, Filter::all};
    static constexpr std::array<Position, 4> allPositions{Position::bottomCenter, Position::bottomLeft,
                                                          Position::bottomRight, Position::topCenter};
    static constexpr double kMinSize = 0.7;
    static constexpr double kMaxSize = 1.6;
    static constexpr double kMinSeconds = 0.8;
    static constexpr double kMaxSeconds = 4.0;

    bool isOn = false;
    Filter filter = Filter::shortcuts;
    Position position = Position::bottomCenter;
    double size = 1.0;
    double seconds = 1.6;

    bool operator==(const KeystrokeStyle&) const = default;
};

QString rawValue(KeystrokeStyle::Filter filter);
QString rawValue(KeystrokeStyle::Position position);
std::optional<KeystrokeStyle::Filter> filterFromRawValue(const QString& raw);
std::optional<KeystrokeStyle::Position> positionFromRawValue(const QString& raw);

// One labelled keystroke of a recording, `t` seconds from its start.
struct KeystrokeEvent {
    double t = 0;
    QString label;
    bool operator==(const KeystrokeEvent&) const = default;
};

// The keystrokes recorded during a screen recording, in time order.
struct KeystrokeTrack {
    std::vector<KeystrokeEvent> events;

    struct Recent {
        double t;
        QString label;
        double age;
        bool operator==(const Recent&) const = default;
    };
    // The keystrokes to draw at `time`: those at most `window` old (the end
    // excluded) and not in the future, the last `limit` of them, oldest first.
    std::vector<Recent> recentEvents(std::size_t limit, double time, double window) const;

    bool operator==(const KeystrokeTrack&) const = default;
};

std::size_t qHash(const KeystrokeStyle& style, std::size_t seed = 0);

// Only a value that is not an object fails; each bad key takes its default.
void to_json(nlohmann::json& j, const KeystrokeStyle& style);
void from_json(const nlohmann::json& j, KeystrokeStyle& style);
// Both keys required.
void to_json(nlohmann::json& j, const KeystrokeEvent& event);
void from_json(const nlohmann::json& j, KeystrokeEvent& event);
// "events" required; one bad event fails the whole track.
void to_json(nlohmann::json& j, const KeystrokeTrack& track);
void from_json(const nlohmann::json& j, KeystrokeTrack& track);

} // namespace vantrel
