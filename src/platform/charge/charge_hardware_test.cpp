#include "platform/charge/charge_hardware.h"
#include "platform/charge/charge_system.h"

#include "kit/testing/test_environment.h"
#include "platform/sim/sim_shared_state.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vantrel {
namespace {

class FakeSmc final : public Smc {
public:
    explicit FakeSmc(std::map<QString, std::uint32_t> keys) : keys(std::move(keys)) {}
    std::uint32_t keySize(const QString& key) const override {
        if (key.toUtf8().size() != 4) return 0;
        const auto it = keys.find(key);
        return it == keys.end() ? 0 : it->second;
    }
    bool writeKey(const QString& key, const QByteArray& bytes) override {
        QByteArray sent = bytes.left(keySize(key));
        sent.append(QByteArray(keySize(key) - sent.size(), '\0'));
        (*log).push_back(key + "=" + QString::fromLatin1(sent.toHex()));
        return true;
    }
    std::map<QString, std::uint32_t> keys;
    std::shared_ptr<std::vector<QString>> log = std::make_shared<std::vector<QString>>();
};

TEST(SmcChargeHardware, ProbesOneFamilyAndWritesItsBytes) {
    struct Row {
        std::map<QString, std::uint32_t> keys;
        bool stop, battery, light, stopSucceeds;
        std::vector<QString> writesOfStopThenRestore;
    };
    const Row rows[] = {
        {{{"CHTE", 8}, {"CH0B", 1}, {"CHIE", 1}, {"ACLC", 2}}, true, true, true, true,
         {"CHTE=0100000000000000", "CHTE=0000000000000000", "CHIE=00", "ACLC=0000"}},
        {{{"CH0B", 1}}, true, false, false, false, {"CH0B=02", "CH0B=00"}}, // no CH0C: stopping fails after CH0B
        {{{"CH0B", 1}, {"CH0C", 1}, {"CH0I", 1}}, true, true, false, true, {"CH0B=02", "CH0C=02", "CH0B=00", "CH0C=00", "CH0I=00"}},
        {{}, false, false, false, false, {}},
    };
    for (const auto& row : rows) {
        auto smc = std::make_unique<FakeSmc>(row.keys);
        auto log = smc->log;
        SmcChargeHardware hw(std::move(smc));
        EXPECT_EQ(hw.canStopCharging(), row.stop);
        EXPECT_EQ(hw.canRunOnBattery(), row.battery);
        EXPECT_EQ(hw.canSetLight(), row.light);
        const bool stopped = hw.setChargingStopped(true);
        EXPECT_EQ(stopped, row.stopSucceeds);
        hw.restoreDefaults();
        EXPECT_EQ(*log, row.writesOfStopThenRestore);
    }
    SmcChargeHardware none(nullptr);
    EXPECT_FALSE(none.setRunsOnBattery(true));
}

void put(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}
QByteArray get(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray("<missing>");
}

TEST(SysfsChargeHardware, StopsRunsOnBatteryAndPutsBackWhatItFound) {
    const QString root = testing::makeTempDir("sysfs-charge");
    const QString supplies = root + "/class/power_supply/";
    put(supplies + "AC/type", "Mains\n");
    put(supplies + "hidpp_battery_0/type", "Battery\n");
    put(supplies + "hidpp_battery_0/scope", "Device\n");
    put(supplies + "BAT0/type", "Battery\n");
    put(supplies + "BAT0/capacity", "77\n");
    put(supplies + "BAT0/charge_control_end_threshold", "100\n");
    put(supplies + "BAT0/charge_control_start_threshold", "80\n");
    put(supplies + "BAT1/type", "Battery\n");
    put(supplies + "BAT1/charge_behaviour", "[auto] inhibit-charge force-discharge\n");

    SysfsChargeHardware hw(root);
    EXPECT_TRUE(hw.batteryFolder().endsWith("BAT0"));
    EXPECT_TRUE(hw.canStopCharging());
    EXPECT_FALSE(hw.canRunOnBattery());
    ASSERT_TRUE(hw.setChargingStopped(true));
    EXPECT_EQ(get(supplies + "BAT0/charge_control_end_threshold"), "81"); // never below the start threshold
    hw.restoreDefaults();
    EXPECT_EQ(get(supplies + "BAT0/charge_control_end_threshold"), "100");

    QDir(supplies + "BAT0").removeRecursively();
    SysfsChargeHardware second(root);
    EXPECT_TRUE(second.batteryFolder().endsWith("BAT1"));
    ASSERT_TRUE(second.canRunOnBattery());
    ASSERT_TRUE(second.setChargingStopped(true));
    EXPECT_EQ(get(supplies + "BAT1/charge_behaviour"), "inhibit-charge");
    ASSERT_TRUE(second.setRunsOnBattery(true));
    EXPECT_EQ(get(supplies + "BAT1/charge_behaviour"), "force-discharge");
    second.restoreDefaults();
    EXPECT_EQ(get(supplies + "BAT1/charge_behaviour"), "auto");
}

TEST(SimChargeSystem, SmcKeysPmsetAndForms) {
    const QString root = testing::makeTempDir("sim-charge");
    SimSharedState state(root + "/state.json");
    SimSmc smc(state, R"({"keys":{"CHTE":4,"ACLC":1}})");
    EXPECT_EQ(smc.keySize("CHTE"), 4u);
    EXPECT_EQ(smc.keySize("CHT"), 0u);
    EXPECT_TRUE(smc.write("CHTE", QByteArray(1, '\x01')));
    EXPECT_EQ(state.read()["smc"]["values"]["CHTE"], "01000000");

    SimPowerSettingsTool pmset(state, R"({"settings":{"c.lowpowermode":0,"c.powermode":2}})");
    EXPECT_TRUE(pmset.run({"-c", "lowpowermode", "1"}));
    EXPECT_FALSE(pmset.run({"-b", "lowpowermode", "1"})); // not on this Mac
    EXPECT_TRUE(pmset.run({"-g", "custom"})->contains("lowpowermode\t\t1"));

    SimChargeAuthority authority(state);
    const auto form = authority.createForm(100, 501);
    ASSERT_TRUE(form);
    EXPECT_EQ(authority.extend(*form, "r", "Prompt"), "granted");
    EXPECT_TRUE(authority.holds(*form, "r", 100, 501));
    EXPECT_FALSE(authority.holds(*form, "r", 101, 501)); // another process presenting the same form
    EXPECT_FALSE(authority.holds(*form, "r", 100, 502));
    EXPECT_FALSE(authority.holds(*form, "other", 100, 501));
    authority.release(*form, true);
    EXPECT_FALSE(authority.holds(*form, "r", 100, 501));
}

} // namespace
} // namespace vantrel
