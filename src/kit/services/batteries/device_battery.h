#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace vantrel {

// The battery of one device near the Mac, as every device-battery surface
// shows it: one level, or per-part levels for earbuds.
struct DeviceBattery {
    // Raw values are stored and are the first key of the display order.
    enum class Kind {
        mouse = 0,
        keyboard = 1,
        trackpad = 2,
        earbuds = 3,
        headphones = 4,
        speaker = 5,
        gamepad = 6,
        pencil = 7,
        phone = 8,
        tablet = 9,
        watch = 10,
        other = 11,
    };

    enum class Connection { bluetooth, receiver, cable, wifi };

    struct Part {
        QString name;
        int percent = 0;
        bool operator==(const Part&) const = default;
    };

    QString id;
    QString name;
    Kind kind = Kind::other;
    std::optional<int> percent;
    std::vector<Part> parts;
    std::optional<bool> isCharging;
    Connection connection = Connection::bluetooth;
    std::optional<int> vendorID;
    std::optional<int> productID;

    bool operator==(const DeviceBattery&) const = default;

    // The one level a surface shows: the single level, else the lowest bud
    // (the case ignored), else the case alone.
    std::optional<int> lowestPercent() const;
    // "42%", or "L 80% · R 75% · Case 60%" for two or more parts.
    std::optional<QString> percentText() const;
    // The display order: kind, then devices with a level first, lowest level
    // first, then name in Finder order.
    bool sortsBefore(const DeviceBattery& other) const;
};

std::optional<DeviceBattery::Kind> deviceKindFromRawValue(int raw);
int rawValue(DeviceBattery::Kind kind);
QString kindSymbol(DeviceBattery::Kind kind);
QString kindLabel(DeviceBattery::Kind kind);

// Guesses a Bluetooth device's kind from its minor type and its name.
DeviceBattery::Kind guessDeviceKind(const std::optional<QString>& minorType, const QString& name);

// Stable sort with the display order.
void sortForDisplay(std::vector<DeviceBattery>& devices);

} // namespace vantrel
