#include "kit/services/batteries/device_battery.h"

#include "kit/base/localized_compare.h"

#include <QStringList>
#include <algorithm>
#include <array>

namespace vantrel {

namespace {

struct KindInfo {
    const char* symbol;
    const char* label;
};

constexpr std::array<KindInfo, 12> kKinds{{
    {"computermouse.fill", "Mouse"},
    {"keyboard.fill", "Keyboard"},
    {"rectangle.and.hand.point.up.left.fill", "Trackpad"},
    {"airpods", "Earbuds"},
    {"headphones", "Headphones"},
    {"hifispeaker.fill", "Speaker"},
    {"gamecontroller.fill", "Game controller"},
    {"applepencil", "Pencil"},
    {"iphone", "iPhone"},
    {"ipad", "iPad"},
    {"applewatch", "Watch"},
    {"dot.radiowaves.left.and.right", "Device"},
}};

} // namespace

std::optional<int> DeviceBattery::lowestPercent() const {
    if (percent) return percent;
    std::optional<int> lowest;
    for (const Part& part : parts) {
        if (part.name == QLatin1String("Case")) continue;
        if (!lowest || part.percent < *lowest) lowest = part.percent;
    }
    if (lowest) return lowest;
    if (!parts.empty()) return parts.front().percent;
    return std::nullopt;
}

std::optional<QString> DeviceBattery::percentText() const {
    if (parts.size() < 2) {
        if (auto level = lowestPercent()) return QString::number(*level) + u'%';
        return std::nullopt;
    }
    QStringList pieces;
    for (const Part& part : parts) {
        const QString label = part.name == QLatin1String("Case") ? part.name : part.name.left(1);
        pieces << label + u' ' + QString::number(part.percent) + u'%';
    }
    return pieces.join(QStringLiteral(" \u00B7 "));
}

bool DeviceBattery::sortsBefore(const DeviceBattery& other) const {
    if (kind != other.kind) return rawValue(kind) < rawValue(other.kind);
    const auto mine = lowestPercent();
    const auto theirs = other.lowestPercent();
    if (mine.has_value() != theirs.has_value()) return mine.has_value();
    if (mine && theirs && *mine != *theirs) return *mine < *theirs;
    return compareLocalizedStandard(name, other.name) < 0;
}

std::optional<DeviceBattery::Kind> deviceKindFromRawValue(int raw) {
    if (raw < 0 || raw > 11) return std::nullopt;
    return static_cast<DeviceBattery::Kind>(raw);
}

int rawValue(DeviceBattery::Kind kind) { return static_cast<int>(kind); }

QString kindSymbol(DeviceBattery::Kind kind) {
    return QString::fromLatin1(kKinds[std::size_t(rawValue(kind))].symbol);
}

QString kindLabel(DeviceBattery::Kind kind) {
    return QString::fromLatin1(kKinds[std::size_t(rawValue(kind))].label);
}

DeviceBattery::Kind guessDeviceKind(const std::optional<QString>& minorType, const QString& name) {
    using Kind = DeviceBattery::Kind;
    const QString minor = minorType.value_or(QString()).toLower();
    const QString lowerName = name.toLower();
    struct Rule {
        bool inMinor;
        const char* word;
        Kind kind;
    };
    // Order matters: the first hit decides.
    static const Rule rules[] = {
        {true, "mouse", Kind::mouse},          {false, "mouse", Kind::mouse},
        {true, "trackpad", Kind::trackpad},    {false, "trackpad", Kind::trackpad},
        {true, "keyboard", Kind::keyboard},    {false, "keyboard", Kind::keyboard},
        {false, "airpods", Kind::earbuds},     {false, "buds", Kind::earbuds},
        {false, "airdopes", Kind::earbuds},    {true, "headset", Kind::headphones},
        {true, "headphone", Kind::headphones}, {false, "headphone", Kind::headphones},
        {true, "speaker", Kind::speaker},      {true, "gamepad", Kind::gamepad},
        {true, "joystick", Kind::gamepad},     {false, "controller", Kind::gamepad},
        {false, "pencil", Kind::pencil},
    };
    for (const Rule& rule : rules) {
        const QString& text = rule.inMinor ? minor : lowerName;
        if (text.contains(QLatin1String(rule.word))) return rule.kind;
    }
    return Kind::other;
}

void sortForDisplay(std::vector<DeviceBattery>& devices) {
    std::stable_sort(devices.begin(), devices.end(),
                     [](const DeviceBattery& a, const DeviceBattery& b) { return a.sortsBefore(b); });
}

} // namespace vantrel
