#pragma once

// The four battery tiles (Charge, Health, Temperature, Power) and the
// "Power Flow" card: the latest reading in plain words. Both show nothing
// without a reading.

#include "platform/power/battery_state.h"

#include <QString>
#include <vector>

class QWidget;

namespace vantrel {

class BatteryCareStore;

struct BatteryTileSpec {
    QString title;
    QString symbol;
    QString verdict;
    QString value;
    QString note;
    bool operator==(const BatteryTileSpec&) const = default;
};

// Charge, Health, Temperature and Power, in that order.
std::vector<BatteryTileSpec> batteryTiles(const BatteryState& state);

struct PowerFlowSpec {
    struct Node {
        QString symbol;
        QString title;
        QString value;
        bool active = false;
        bool operator==(const Node&) const = default;
    };
    struct Arrow {
        bool reversed = false;
        bool active = false;
        QString label; // a single space when inactive
        bool operator==(const Arrow&) const = default;
    };
    QString sentence;
    Node charger, mac, battery;
    Arrow toMac, toBattery;
    bool operator==(const PowerFlowSpec&) const = default;
};

PowerFlowSpec powerFlow(const BatteryState& state);

// The tiles lay out in one row from this width, else two by two.
constexpr int kTilesOneRowWidth = 842;

QWidget* makeBatteryCards(BatteryCareStore& store);
QWidget* makePowerFlowCard(BatteryCareStore& store);

} // namespace vantrel
