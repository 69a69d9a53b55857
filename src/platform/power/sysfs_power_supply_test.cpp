#include "platform/power/sysfs_power_supply.h"

#include "kit/testing/test_environment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>

using namespace vantrel;

namespace {

using Attributes = std::map<std::string, std::string>;

// A /sys tree of the test's own.
class SysTree {
public:
    SysTree() : root(vantrel::testing::makeTempDir("sys")) {}
    void supply(const QString& name, const Attributes& attributes) { write("class/power_supply/" + name, attributes); }
    void zone(const QString& name, const Attributes& attributes) { write("class/thermal/" + name, attributes); }
    SysfsPowerSupply source() const { return SysfsPowerSupply(root); }
    QString path(const QString& relative) const { return root + '/' + relative; }

    QString root;

private:
    void write(const QString& folder, const Attributes& attributes) {
        QDir().mkpath(path(folder));
        for (const auto& [key, value] : attributes) {
            QFile file(path(folder) + '/' + QString::fromStdString(key));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write((value + "\n").c_str());
        }
    }
};

const Attributes kLaptopBattery{{"type", "Battery"},           {"present", "1"},
                                {"status", "Discharging"},     {"capacity", "42"},
                                {"energy_now", "21000000"},    {"energy_full", "50000000"},
                                {"energy_full_design", "62500000"}, {"power_now", "10000000"},
                                {"voltage_now", "12500000"},   {"cycle_count", "312"},
                                {"temp", "312"}};

TEST(SysfsPowerSupply, ReadsALaptopBatteryAndItsMains) {
    SysTree sys;
    sys.supply("BAT0", kLaptopBattery);
    sys.supply("AC", {{"type", "Mains"}, {"online", "0"}});
    const auto s = sys.source().battery();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->percent, 42);
    EXPECT_NEAR(s->hardwarePercent, 42.0, 1e-9);
    EXPECT_FALSE(s->isPluggedIn);
    EXPECT_FALSE(s->isCharging);
    EXPECT_EQ(s->maxCapacity, 4000);
    EXPECT_EQ(s->designCapacity, 5000);
    EXPECT_EQ(s->cycleCount, 312);
    EXPECT_EQ(s->temperature, 31.2);
    EXPECT_DOUBLE_EQ(s->voltage, 12.5);
    EXPECT_EQ(s->amperage, -800);
    EXPECT_EQ(s->minutesRemaining, 126); // 21 Wh at 10 W
}

TEST(SysfsPowerSupply, AChargingChargeCountingBatteryWithAUsbCCharger) {
    SysTree sys;
    sys.supply("BAT1", {{"type", "Battery"},
                        {"status", "Charging"},
                        {"capacity", "80"},
                        {"charge_now", "3200000"},
                        {"charge_full", "4000000"},
                        {"charge_full_design", "4400000"},
                        {"current_now", "2000000"},
                        {"voltage_now", "11000000"}});
    sys.supply("ucsi-source-psy-USBC000:001",
               {{"type", "USB"}, {"online", "1"}, {"voltage_max", "20000000"}, {"current_max", "3250000"}});
    const auto s = sys.source().battery();
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->isPluggedIn);
    EXPECT_TRUE(s->isCharging);
    EXPECT_EQ(s->maxCapacity, 4000);
    EXPECT_EQ(s->designCapacity, 4400);
    EXPECT_EQ(s->amperage, 2000);
    ASSERT_TRUE(s->charger);
    EXPECT_EQ(s->charger->watts, 65);
    EXPECT_EQ(s->minutesRemaining, 24); // 8.8 Wh to go at 22 W
    EXPECT_FALSE(s->chargerInWatts);     // the supply says what it could give, not what it gives
}

TEST(SysfsPowerSupply, WhatTheOnlineSupplyDeliversWhileItIsPluggedIn) {
    struct Case {
        const char* what;
        Attributes supply;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {"power_now", {{"type", "USB"}, {"online", "1"}, {"power_now", "31500000"}}, 31.5},
        {"voltage times current", {{"type", "USB_PD"}, {"online", "1"}, {"voltage_now", "20000000"}, {"current_now", "1500000"}}, 30.0},
        {"nothing said", {{"type", "Mains"}, {"online", "1"}}, std::nullopt},
        {"offline", {{"type", "USB"}, {"online", "0"}, {"power_now", "31500000"}}, std::nullopt},
    };
    for (const Case& c : cases) {
        SysTree sys;
        sys.supply("BAT0", kLaptopBattery);
        sys.supply("ADP1", c.supply);
        const auto s = sys.source().battery();
        ASSERT_TRUE(s) << c.what;
        EXPECT_EQ(s->chargerInWatts, c.expected) << c.what;
    }
    SysTree sys;
    EXPECT_FALSE(sys.source().suppliedWatts("../../etc"));
}

TEST(SysfsPowerSupply, AMachineWithoutItsOwnBatteryHasNone) {
    SysTree sys;
    EXPECT_FALSE(sys.source().battery());
    sys.supply("hidpp_battery_0", {{"type", "Battery"}, {"scope", "Device"}, {"capacity", "90"}, {"energy_full", "1000"}});
    sys.supply("BAT0", {{"type", "Battery"}, {"present", "0"}, {"energy_full", "50000000"}});
    sys.supply("AC", {{"type", "Mains"}, {"online", "1"}});
    EXPECT_FALSE(sys.source().battery());
}

TEST(SysfsPowerSupply, AnAttributeThatIsNoRegularFileIsNotRead) {
    SysTree sys;
    sys.supply("BAT0", kLaptopBattery);
    const QString capacity = sys.path("class/power_supply/BAT0/capacity");
    QFile::remove(capacity);
    ASSERT_EQ(::mkfifo(QFile::encodeName(capacity).constData(), 0600), 0);
    const auto s = sys.source().battery(); // would block on the FIFO if opened for reading
    ASSERT_TRUE(s);
    EXPECT_EQ(s->percent, 42); // from the energies instead
}

TEST(SysfsPowerSupply, AChargerWithAPathInItsNameIsNotLookedUp) {
    SysTree sys;
    EXPECT_FALSE(sys.source().chargerWatts("../../etc"));
    EXPECT_FALSE(sys.source().chargerWatts(""));
}

struct ThermalCase {
    const char* name;
    std::string temp;
    ThermalState expected;
};

class SysfsThermalTest : public ::testing::TestWithParam<ThermalCase> {};

TEST_P(SysfsThermalTest, TheHottestZoneAgainstItsOwnTripPoints) {
    SysTree sys;
    sys.zone("thermal_zone0", {{"temp", "40000"}, {"trip_point_0_type", "critical"}, {"trip_point_0_temp", "105000"}});
    sys.zone("thermal_zone1", {{"temp", GetParam().temp},
                               {"trip_point_0_type", "passive"}, {"trip_point_0_temp", "80000"},
                               {"trip_point_1_type", "hot"},     {"trip_point_1_temp", "95000"},
                               {"trip_point_2_type", "critical"}, {"trip_point_2_temp", "100000"},
                               {"trip_point_3_type", "active"},  {"trip_point_3_temp", "0"}});
    EXPECT_EQ(sys.source().thermalState(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, SysfsThermalTest,
                         ::testing::Values(ThermalCase{"cool", "50000", ThermalState::nominal},
                                           ThermalCase{"passive", "80000", ThermalState::fair},
                                           ThermalCase{"hot", "96000", ThermalState::serious},
                                           ThermalCase{"critical", "101000", ThermalState::critical}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SysfsPowerSupply, NoThermalZonesIsNominal) {
    SysTree sys;
    EXPECT_EQ(sys.source().thermalState(), ThermalState::nominal);
}

} // namespace
