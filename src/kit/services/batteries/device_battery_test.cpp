#include "kit/services/batteries/device_battery.h"


#include <gtest/gtest.h>

using namespace vantrel;
using Kind = DeviceBattery::Kind;

namespace {

DeviceBattery make(std::optional<int> percent, std::vector<DeviceBattery::Part> parts = {},
                   Kind kind = Kind::earbuds, QString name = QStringLiteral("Buds")) {
    DeviceBattery d;
    d.id = QStringLiteral("bt:") + name;
    d.name = std::move(name);
    d.kind = kind;
    d.percent = percent;
    d.parts = std::move(parts);
    return d;
}

std::vector<QString> names(const std::vector<DeviceBattery>& list) {
    std::vector<QString> out;
    for (const auto& d : list) out.push_back(d.name);
    return out;
}

} // namespace

TEST(DeviceBattery, LevelAndLevelText) {
    struct Case {
        const char* what;
        DeviceBattery device;
        std::optional<int> lowest;
        std::optional<QString> text;
    };
    const Case cases[] = {
        {"single level wins over parts", make(90, {{"Left", 10}, {"Right", 20}}), 90,
         QStringLiteral("L 10% · R 20%")},
        {"case ignored for the level", make(std::nullopt, {{"Left", 80}, {"Right", 75}, {"Case", 30}}), 75,
         QStringLiteral("L 80% · R 75% · Case 30%")},
        {"case alone", make(std::nullopt, {{"Case", 50}}), 50, QStringLiteral("50%")},
        {"lower-case case is a bud", make(std::nullopt, {{"Left", 80}, {"case", 20}}), 20,
         QStringLiteral("L 80% · c 20%")},
        {"one bud", make(std::nullopt, {{"Right", 33}}), 33, QStringLiteral("33%")},
        {"plain level", make(42), 42, QStringLiteral("42%")},
        {"zero", make(0), 0, QStringLiteral("0%")},
        {"nothing", make(std::nullopt), std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.device.lowestPercent(), c.lowest);
        EXPECT_EQ(c.device.percentText(), c.text);
    }
}

TEST(DeviceBattery, KindsHaveRawValuesSymbolsAndLabels) {
    EXPECT_EQ(deviceKindFromRawValue(0), Kind::mouse);
    EXPECT_EQ(deviceKindFromRawValue(11), Kind::other);
    EXPECT_EQ(deviceKindFromRawValue(12), std::nullopt);
    EXPECT_EQ(deviceKindFromRawValue(-1), std::nullopt);
    const std::tuple<Kind, const char*, const char*> table[] = {
        {Kind::mouse, "computermouse.fill", "Mouse"},
        {Kind::trackpad, "rectangle.and.hand.point.up.left.fill", "Trackpad"},
        {Kind::earbuds, "airpods", "Earbuds"},
        {Kind::gamepad, "gamecontroller.fill", "Game controller"},
        {Kind::phone, "iphone", "iPhone"},
        {Kind::other, "dot.radiowaves.left.and.right", "Device"},
    };
    for (const auto& [kind, symbol, label] : table) {
        EXPECT_EQ(kindSymbol(kind), QLatin1String(symbol));
        EXPECT_EQ(kindLabel(kind), QLatin1String(label));
    }
    for (int raw = 0; raw <= 11; ++raw) EXPECT_EQ(rawValue(*deviceKindFromRawValue(raw)), raw);
}

TEST(DeviceBattery, DisplayOrder) {
    std::vector<DeviceBattery> list = {
        make(std::nullopt, {}, Kind::keyboard, QStringLiteral("Keyboard 10")),
        make(80, {}, Kind::mouse, QStringLiteral("Mouse A")),
        make(std::nullopt, {}, Kind::keyboard, QStringLiteral("Keyboard 9")),
        make(std::nullopt, {}, Kind::mouse, QStringLiteral("Mouse None")),
        make(40, {}, Kind::mouse, QStringLiteral("Mouse B")),
        make(50, {}, Kind::other, QStringLiteral("thing")),
        make(50, {}, Kind::other, QStringLiteral("Thing 2")),
        make(30, {}, Kind::keyboard, QStringLiteral("Keyboard Z")),
    };
    sortForDisplay(list);
    EXPECT_EQ(names(list), (std::vector<QString>{"Mouse B", "Mouse A", "Mouse None", "Keyboard Z", "Keyboard 9",
                                                 "Keyboard 10", "thing", "Thing 2"}));
    // Equal names do not come before each other.
    const auto a = make(10, {}, Kind::mouse, QStringLiteral("Same"));
    EXPECT_FALSE(a.sortsBefore(a));
}

TEST(DeviceBattery, KindGuess) {
    struct Case {
        std::optional<QString> minor;
        const char* name;
        Kind kind;
    };
    const Case cases[] = {
        {QStringLiteral("Keyboard"), "Compact Keyboard", Kind::keyboard},
        {std::nullopt, "Game Controller", Kind::gamepad},
        {std::nullopt, "Pencil", Kind::pencil},
        {std::nullopt, "Speaker", Kind::other},
        {QStringLiteral("Speaker"), "Boom", Kind::speaker},
        {QStringLiteral("Joystick"), "Stick", Kind::gamepad},
        {QStringLiteral("Headset"), "Mouse Headset", Kind::mouse},
        {QStringLiteral("Headphones"), "Fit Pro", Kind::headphones},
        {std::nullopt, "Jo's AirPods Pro", Kind::earbuds},
        {std::nullopt, "Galaxy Buds2", Kind::earbuds},
        {std::nullopt, "boAt Airdopes 141", Kind::earbuds},
        {QStringLiteral("Trackpad"), "Magic Keyboard", Kind::trackpad},
        {std::nullopt, "Studio Headphones", Kind::headphones},
        {std::nullopt, "Thing", Kind::other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(guessDeviceKind(c.minor, QString::fromUtf8(c.name)), c.kind);
    }
}
