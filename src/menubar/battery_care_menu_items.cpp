#include "menubar/battery_care_menu_items.h"

#include <algorithm>

namespace vantrel {

namespace {
constexpr int kMostPowerRows = 5;
constexpr double kMinimumDrain = 1.0;
} // namespace

const std::vector<int>& chargeLimitChoices() {
    static const std::vector<int> choices = {60, 70, 75, 80, 85, 90, 95, 100};
    return choices;
}

std::optional<double> hourlyDrainPercent(double watts, const std::optional<BatteryState>& state) {
    if (!state) return std::nullopt;
    const double capacity = state->maxCapacity * std::max(state->voltage, 10.0) / 1000.0;
    if (!(capacity > 0)) return std::nullopt;
    return watts / capacity * 100.0;
}

std::vector<MenuEntry> batteryCareItems(const BatteryCareMenuInput& in) {
    if (!in.state) return {};
    std::vector<MenuEntry> items;

    if (in.helperState == BatteryHelperInstallState::installed) {
        items.push_back(MenuEntry::toggleItem(QStringLiteral("Limit Charging"), in.limitOn, [set = in.setLimitOn](bool on) {
            if (set) set(on);
        }));
        if (in.limitOn) {
            std::vector<MenuEntry> choices;
            for (int n : chargeLimitChoices())
                choices.push_back(MenuEntry::toggleItem(QString::number(n) + QLatin1Char('%'), n == in.limit,
                                                        [set = in.setLimit, n](bool) {
                                                            if (set) set(n);
                                                        }));
            items.push_back(MenuEntry::picker(QStringLiteral("Charge To"), std::move(choices)));
            if (in.topUp)
                items.push_back(MenuEntry::button(QStringLiteral("Cancel Top Up"), [f = in.cancelTopUp] {
                    if (f) f();
                }));
            else
                items.push_back(MenuEntry::button(QStringLiteral("Top Up to 100%"), [f = in.topUpToFull] {
                    if (f) f();
                }));
            if (in.canRunOnBattery.value_or(false))
                items.push_back(MenuEntry::button(QStringLiteral("Run Down to %1%\u2026").arg(in.limit),
                                                  [f = in.confirmRunDown] {
                                                      if (f) f();
                                                  }));
        }
    }

    std::vector<MenuEntry> rows;
    for (const auto& group : in.groups) {
        if (group.kind == EnergyGroup::Kind::system) continue;
        auto drain = hourlyDrainPercent(group.watts, in.state);
        if (!drain || *drain < kMinimumDrain) continue;
        MenuEntry row = MenuEntry::textLine(group.name + QStringLiteral(": ") + QString::number(*drain, 'f', 1) +
                                            QStringLiteral("%/hr"));
        row.id = group.id;
        rows.push_back(std::move(row));
        if (static_cast<int>(rows.size()) == kMostPowerRows) break;
    }
    if (!rows.empty()) items.push_back(MenuEntry::submenu(QStringLiteral("Using the Most Power"), std::move(rows)));

    const QString header = QStringLiteral("Battery ") + QString::number(in.state->percent) +
                           QStringLiteral("% \u00B7 ") + in.statusLine;
    return {MenuEntry::section(header, std::move(items))};
}

} // namespace vantrel
