#pragma once

// The Battery Care items of the menu: a header with the charge and the
// charging status, the charge-limit controls while the helper is installed,
// and what drains the battery fastest. Built from plain values that the
// Battery Care store hands over; every change goes back through its actions.

#include "model/seam/menu_entry.h"
#include "platform/permissions/system_permissions.h"
#include "tools/battery_care/battery_care.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace vantrel {

struct BatteryCareMenuInput {
    std::optional<BatteryState> state;
    QString statusLine;
    BatteryHelperInstallState helperState = BatteryHelperInstallState::notInstalled;
    // The helper's last status: whether it can run the Mac on battery; none before any status.
    std::optional<bool> canRunOnBattery;
    bool limitOn = false;
    int limit = 80;
    bool topUp = false;
    std::vector<EnergyGroup> groups;

    // Each writes the whole settings value back through the store.
    std::function<void(bool)> setLimitOn;
    std::function<void(int)> setLimit;
    std::function<void()> cancelTopUp;
    std::function<void()> topUpToFull;
    // Asks in an alert, then runs the battery down to the limit.
    std::function<void()> confirmRunDown;
};

// The limits "Charge To" offers.
const std::vector<int>& chargeLimitChoices();

// The share of the battery a draw of `watts` uses in an hour, in percent;
// none without a reading or with no capacity. Voltages below 10 V count as 10 V.
std::optional<double> hourlyDrainPercent(double watts, const std::optional<BatteryState>& state);

// One section headed "Battery <percent>% · <status>", or nothing without a reading.
std::vector<MenuEntry> batteryCareItems(const BatteryCareMenuInput& input);

} // namespace vantrel
