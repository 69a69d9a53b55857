#include "helper/helper_state.h"

#include "helper/root_directory.h"
#include "kit/testing/test_environment.h"

#include <QDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

namespace vantrel {
namespace {

using Json = nlohmann::json;

HelperState decoded(const Json& j) {
    const auto loaded = HelperState::decode(QByteArray::fromStdString(j.dump()));
    EXPECT_EQ(loaded.kind, HelperState::LoadKind::state);
    return loaded.state;
}

TEST(HelperState, TolerantReadingKeyByKey) {
    ChargeConfig on;
    on.isOn = true;
    const Json config = on.toJson();
    auto badLimit = config;
    badLimit["limit"] = 120;
    struct Row {
        const char* name;
        Json file;
        bool (*check)(const HelperState&);
    };
    const Row rows[] = {
        {"empty object", Json::object(), [](const HelperState& s) { return s.schema == 1 && !s.configured && s.config == ChargeConfig{}; }},
        {"config without configured", Json{{"config", config}}, [](const HelperState& s) { return s.configured && s.config.isOn; }},
        {"configured false", Json{{"config", config}, {"configured", false}}, [](const HelperState& s) { return !s.configured && s.config.isOn; }},
        {"limit 120", Json{{"config", badLimit}, {"calibration", "toLow"}},
         [](const HelperState& s) { return !s.configured && s.config == ChargeConfig{} && !s.calibration; }},
        {"request 1000001", Json{{"lastCalibrationRequest", 1000001}}, [](const HelperState& s) { return s.lastCalibrationRequest == 0; }},
        {"request -1", Json{{"lastCalibrationRequest", -1}}, [](const HelperState& s) { return s.lastCalibrationRequest == 0; }},
        {"request 1000000", Json{{"lastCalibrationRequest", 1000000}}, [](const HelperState& s) { return s.lastCalibrationRequest == 1000000; }},
        {"uid -1", Json{{"ownerUID", -1}, {"lidAwake", true}}, [](const HelperState& s) { return !s.ownerUID && s.lidAwake; }},
        {"uid 2^32", Json{{"ownerUID", 4294967296LL}}, [](const HelperState& s) { return !s.ownerUID; }},
        {"unknown step", Json{{"calibration", "sideways"}}, [](const HelperState& s) { return !s.calibration; }},
        {"policy above ceiling", Json{{"policy", {{"allowed", {{"cli", {"chargeSettings"}}}}}}},
         [](const HelperState& s) { return s.policy == AutomationPolicy{}; }},
        {"ledger with a foreign key", Json{{"power", {{"entries", {{"x.mode", {{"original", 0}, {"applied", 1}}}}}}}},
         [](const HelperState& s) { return s.power.entries.empty(); }},
        {"ledger suspended missing", Json{{"power", {{"entries", {{"c.powermode", {{"original", 0}, {"applied", 2}}}}}}}},
         [](const HelperState& s) { return s.power.entries.at(PmsetSetting::highPowerOnCharger) == PowerLedger::Entry{0, 2, false}; }},
    };
    for (const auto& row : rows) EXPECT_TRUE(row.check(decoded(row.file))) << row.name;
    for (const char* bad : {"[]", "not json", ""})
        EXPECT_EQ(HelperState::decode(bad).kind, HelperState::LoadKind::unusable) << bad;
    HelperState s;
    s.lastCalibration = 12.5;
    s.ownerUID = 501;
    s.calibration = CalibrationStep::toLow;
    EXPECT_EQ(HelperState::decode(s.encode()).state, s);
    EXPECT_FALSE(Json::parse(HelperState{}.encode().toStdString()).contains("lastCalibration"));
}

TEST(Pmset, ParsesTheReportsItReads) {
    const QString custom = "Battery Power:\n lowpowermode         1\n junk\nAC Power:\n\tlowpowermode\t0\n powermode 2\n"
                           " hibernate file  -1\n disksleep  ten\n";
    const auto parsed = pmset::parseCustom(custom);
    EXPECT_EQ(parsed.at("AC Power").at("hibernate file"), -1);
    EXPECT_FALSE(parsed.at("AC Power").contains("disksleep"));
    EXPECT_EQ(pmset::values(parsed), (PowerSettings{{PmsetSetting::lowPowerOnBattery, 1},
                                                    {PmsetSetting::lowPowerOnCharger, 0},
                                                    {PmsetSetting::highPowerOnCharger, 2}}));
    EXPECT_FALSE(pmset::values(pmset::parseCustom("AC Power:\n lowpowermode 0\n")).contains(PmsetSetting::highPowerOnCharger));
    EXPECT_EQ(pmset::sleepDisabled(" SleepDisabled    1\n"), true);
    EXPECT_EQ(pmset::sleepDisabled(" SleepDisabled\t0\n"), false);
    EXPECT_EQ(pmset::sleepDisabled(" SleepDisabled\n SleepDisabled x\n"), std::nullopt);
}

TEST(PowerLedger, PutsBackOnlyWhatTheUserHasNotChangedMeanwhile) {
    PowerLedger ledger;
    ledger.noteOriginal(PmsetSetting::lowPowerOnCharger, 0);
    ledger.noteApplied(PmsetSetting::lowPowerOnCharger, 1);
    ledger.noteOriginal(PmsetSetting::lowPowerOnCharger, 1); // keeps the first original
    const auto c = PmsetSetting::lowPowerOnCharger;
    EXPECT_TRUE(ledger.suspend({{c, 0}}).empty()); // the user turned it off: nothing set, nothing marked
    EXPECT_FALSE(ledger.entries[c].suspended);
    EXPECT_EQ(ledger.suspend({{c, 1}}), (PowerLedger::Changes{{c, 0}}));
    EXPECT_TRUE(ledger.entries[c].suspended);
    EXPECT_EQ(ledger.resume({{c, 0}}), (PowerLedger::Changes{{c, 1}}));
    ledger.suspend({{c, 1}});
    EXPECT_TRUE(ledger.resume({{c, 1}}).empty()); // the user turned it on meanwhile
    EXPECT_FALSE(ledger.entries[c].suspended);
    PowerLedger same;
    same.noteOriginal(c, 1);
    EXPECT_TRUE(same.restorations({{c, 1}}).empty());
    EXPECT_EQ(PowerLedger::fromJson(ledger.toJson()), ledger);
}

TEST(VersionFloor, ReadsLeniently) {
    const QString root = testing::makeTempDir("floor");
    auto opened = RootDirectory::open(root, {}, {}, RootDirectory::Trust{{std::uint32_t(::geteuid())}, false});
    auto& dir = *std::get<std::unique_ptr<RootDirectory>>(opened);
    EXPECT_EQ(versionfloor::load(dir), 0);
    ASSERT_TRUE(versionfloor::record(6, dir));
    EXPECT_EQ(versionfloor::load(dir), 6);
    const QByteArray oversized = QByteArray(R"({"highestBuild":7})").append(QByteArray(1025, ' '));
    for (const QByteArray& bad : std::vector<QByteArray>{R"({"highestBuild":-3})", R"({"highestBuild":"7"})", oversized}) {
        ASSERT_TRUE(dir.write("version-floor.json", bad, 0600));
        EXPECT_EQ(versionfloor::load(dir), 0) << bad.left(30).toStdString();
    }
}

} // namespace
} // namespace vantrel
