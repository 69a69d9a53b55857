#include "menubar/battery_care_menu_items.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

using Input = BatteryCareMenuInput;
using Kind = EnergyGroup::Kind;

BatteryState reading(int percent, int maxCapacity, double voltage) {
    BatteryState s;
    s.percent = percent;
    s.maxCapacity = maxCapacity;
    s.voltage = voltage;
    return s;
}

QStringList titles(const std::vector<MenuEntry>& entries) {
    QStringList out;
    for (const MenuEntry& e : entries) out << e.title;
    return out;
}

Input installed() {
    Input in;
    in.state = reading(80, 4000, 12.0);
    in.statusLine = "Charging";
    in.helperState = BatteryHelperInstallState::installed;
    return in;
}

TEST(BatteryCareMenuItems, NoReadingNoSection) {
    Input in = installed();
    in.state.reset();
    EXPECT_TRUE(batteryCareItems(in).empty());
}

TEST(BatteryCareMenuItems, HeaderAndControlsByHelperAndLimit) {
    struct Case {
        const char* name;
        BatteryHelperInstallState helper;
        bool limitOn, topUp;
        std::optional<bool> canRunOnBattery;
        QStringList items;
    } cases[] = {
        {"helper missing", BatteryHelperInstallState::notInstalled, true, false, true, {}},
        {"waiting for approval", BatteryHelperInstallState::needsApproval, true, false, true, {}},
        {"needs update", BatteryHelperInstallState::needsUpdate, true, false, true, {}},
        {"limit off", BatteryHelperInstallState::installed, false, false, true, {"Limit Charging"}},
        {"limit on", BatteryHelperInstallState::installed, true, false, std::nullopt,
         {"Limit Charging", "Charge To", "Top Up to 100%"}},
        {"top-up running", BatteryHelperInstallState::installed, true, true, false,
         {"Limit Charging", "Charge To", "Cancel Top Up"}},
        {"helper runs on battery", BatteryHelperInstallState::installed, true, false, true,
         {"Limit Charging", "Charge To", "Top Up to 100%", QString::fromUtf8("Run Down to 80%…")}},
    };
    for (const Case& c : cases) {
        Input in = installed();
        in.helperState = c.helper;
        in.limitOn = c.limitOn;
        in.topUp = c.topUp;
        in.canRunOnBattery = c.canRunOnBattery;
        auto section = batteryCareItems(in);
        ASSERT_EQ(section.size(), 1u) << c.name;
        EXPECT_EQ(section[0].kind, MenuEntry::Kind::section);
        EXPECT_EQ(section[0].title, QString::fromUtf8("Battery 80% · Charging")) << c.name;
        EXPECT_EQ(titles(section[0].children), c.items) << c.name;
    }
}

TEST(BatteryCareMenuItems, ChargeToChecksOnlyAListedLimit) {
    Input in = installed();
    in.limitOn = true;
    in.canRunOnBattery = true;
    int chosen = 0;
    in.setLimit = [&](int n) { chosen = n; };
    auto items = batteryCareItems(in)[0].children;
    const MenuEntry& chargeTo = items[1];
    EXPECT_EQ(titles(chargeTo.children), (QStringList{"60%", "70%", "75%", "80%", "85%", "90%", "95%", "100%"}));
    EXPECT_TRUE(chargeTo.children[3].checked);
    chargeTo.children[6].toggle(true);
    EXPECT_EQ(chosen, 95);

    in.limit = 65;
    items = batteryCareItems(in)[0].children;
    for (const MenuEntry& choice : items[1].children) EXPECT_FALSE(choice.checked) << choice.title.toStdString();
    EXPECT_EQ(items.back().title, QString::fromUtf8("Run Down to 65%…"));
}

TEST(BatteryCareMenuItems, ActionsGoToTheStore) {
    Input in = installed();
    in.limitOn = true;
    in.topUp = true;
    int cancels = 0, topUps = 0;
    bool limit = true;
    in.cancelTopUp = [&] { ++cancels; };
    in.topUpToFull = [&] { ++topUps; };
    in.setLimitOn = [&](bool on) { limit = on; };
    auto items = batteryCareItems(in)[0].children;
    items[2].run();
    EXPECT_EQ(cancels, 1);
    items[0].toggle(false);
    EXPECT_FALSE(limit);
    in.topUp = false;
    batteryCareItems(in)[0].children[2].run();
    EXPECT_EQ(topUps, 1);
}

TEST(HourlyDrainPercent, CapacityFromCapacityAndVoltage) {
    EXPECT_EQ(hourlyDrainPercent(2, std::nullopt), std::nullopt);
    EXPECT_EQ(hourlyDrainPercent(2, reading(50, 0, 12)), std::nullopt);
    // 4,000 mAh at 0 V counts as 10 V: 40 Wh, so 2 W is 5 % an hour.
    EXPECT_DOUBLE_EQ(*hourlyDrainPercent(2, reading(50, 4000, 0)), 5.0);
    EXPECT_DOUBLE_EQ(*hourlyDrainPercent(6, reading(50, 5000, 12)), 10.0);
}

TEST(BatteryCareMenuItems, MostPowerListsFiveQualifyingGroupsInOrder) {
    Input in = installed();
    in.helperState = BatteryHelperInstallState::notInstalled;
    in.state = reading(50, 10000, 0); // 100 Wh: 1 W is 1 %/hr
    in.groups = {{"sys", "kernel", Kind::system, 20}, {"a", "Safari", Kind::app, 5},
                 {"b", "Exactly", Kind::app, 1},       {"c", "Below", Kind::app, 0.99},
                 {"d", "claude", Kind::agent, 2.5},    {"e", "Drain", Kind::drain, 2.5},
                 {"f", "Xcode", Kind::app, 10},        {"g", "Mail", Kind::app, 3}};
    auto items = batteryCareItems(in)[0].children;
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].title, "Using the Most Power");
    EXPECT_EQ(titles(items[0].children), (QStringList{"Safari: 5.0%/hr", "Exactly: 1.0%/hr", "claude: 2.5%/hr",
                                                      "Drain: 2.5%/hr", "Xcode: 10.0%/hr"}));
    EXPECT_EQ(items[0].children[0].kind, MenuEntry::Kind::text);
    EXPECT_EQ(items[0].children[0].id, "a");

    in.groups = {{"sys", "kernel", Kind::system, 20}};
    EXPECT_TRUE(batteryCareItems(in)[0].children.empty());
    in.groups = {{"a", "Safari", Kind::app, 2}};
    in.state->maxCapacity = 0;
    EXPECT_TRUE(batteryCareItems(in)[0].children.empty()) << "no capacity: nothing qualifies";
}

} // namespace
} // namespace vantrel
