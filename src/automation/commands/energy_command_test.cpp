#include "automation/commands/energy_command.h"

#include "automation/commands/command_test_support.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::testing;

TEST(ProcessTree, RootFirstThenDescendantsDepthFirst) {
    FakeProcessTable table;
    table.entries = {{1, {0, "init"}},   {100, {1, "make"}},  {101, {100, "clang"}}, {102, {100, "clang"}},
                     {103, {101, "ld"}}, {200, {1, "other"}}, {201, {200, "child"}}};
    EXPECT_EQ(processTree(100, table), (std::vector<std::int64_t>{100, 102, 101, 103}));
    EXPECT_EQ(processTree(555, table), std::vector<std::int64_t>{555}); // ended root still listed
    table.entries[7] = {8, "a"};
    table.entries[8] = {7, "b"}; // a listing taken mid-change may loop
    EXPECT_EQ(processTree(7, table), (std::vector<std::int64_t>{7, 8}));
}

TEST(EnergyCommand, UsageErrors) {
    for (const QStringList& words : {QStringList{"run", "sleep", "1"}, QStringList{"run", "--"}, QStringList{"sleep", "1"},
                                     QStringList{}, QStringList{"Run", "--", "x"}}) {
        CommandWorld world;
        EXPECT_EQ(runEnergyCommand(words, world.context()), 2) << words.join(' ').toStdString();
        EXPECT_EQ(world.err, "Usage: vantrel energy run -- <command>\n");
        EXPECT_TRUE(world.started.empty());
    }
}

TEST(EnergyCommand, RunsThroughEnvAndSumsTheMacAndTheBusiestProcesses) {
    CommandWorld world;
    BatteryState battery = sampleBattery(); // draws 12.46 W, 4550 mAh at 12.5 V
    world.power.state = battery;
    world.processes.entries = {{500, {1, "make"}}, {501, {500, "clang"}}, {502, {500, "clang"}},
                               {503, {500, "ld"}},  {504, {500, "sh"}},    {600, {1, "elsewhere"}}};
    world.power.energy = {{500, 36}, {501, 3600}, {502, 3600}, {503, 720}, {504, 360}, {600, 99999}};
    world.start = [](const QStringList&, QString*) { return std::make_unique<FakeChild>(500, 4, 0); };
    world.onSleep = [&] {
        // A reading that goes down never lowers the highest one kept.
        if (world.slept == 1.0) world.power.energy[501] = 10;
    };
    EXPECT_EQ(runEnergyCommand({"run", "ignored", "--", "make", "-j8"}, world.context()), 0);
    ASSERT_EQ(world.started.size(), 1u);
    EXPECT_EQ(world.started[0], QStringList({"/usr/bin/env", "--", "make", "-j8"}));
    // 2 s at 12.46 W = 24.92 J = 0.0069 Wh of a 56.875 Wh battery.
    EXPECT_EQ(QString::fromUtf8(world.err), QString::fromUtf8("\u26A1 make took 0 min 2 s \u00B7 the Mac used 0.01 Wh (0.0% "
                                                              "of a full battery)\n   busiest: clang 2.00 Wh, ld 0.20 Wh, "
                                                              "sh 0.10 Wh\n"));
    EXPECT_TRUE(world.out.isEmpty());
}

TEST(EnergyCommand, PassesOnTheStatusAndLeavesOutWhatItCantMeasure) {
    CommandWorld world; // no battery
    world.start = [](const QStringList&, QString*) { return std::make_unique<FakeChild>(77, 1, 127); };
    EXPECT_EQ(runEnergyCommand({"run", "--", "no-such-tool"}, world.context()), 127);
    EXPECT_EQ(world.err, "\u26A1 no-such-tool took 0 min 0 s\n");
    EXPECT_DOUBLE_EQ(world.slept, 0.5); // one sample even for a quick command
}

TEST(EnergyCommand, LongRunsShowMinutesAndTheShareOfTheBattery) {
    CommandWorld world;
    BatteryState battery = sampleBattery();
    battery.systemWatts.reset();
    battery.isPluggedIn = false;
    battery.amperage = -2000; // 25 W at 12.5 V
    battery.voltage = 12.5;
    world.power.state = battery;
    world.processes.entries = {{9, {1, ""}}};
    world.power.energy = {{9, 0}};
    world.start = [](const QStringList&, QString*) { return std::make_unique<FakeChild>(9, 2 * 150, 3); };
    EXPECT_EQ(runEnergyCommand({"run", "--", "A=1", "tool"}, world.context()), 3);
    // 150 s at 25 W = 1.04 Wh of 56.875 Wh = 1.8 %.
    EXPECT_EQ(QString::fromUtf8(world.err), QString::fromUtf8("\u26A1 A=1 took 2 min 30 s \u00B7 the Mac used 1.04 Wh (1.8% of "
                                                              "a full battery)\n   busiest: ? 0.00 Wh\n"));
}

TEST(EnergyCommand, ACommandThatCantStartIs127) {
    CommandWorld world;
    world.start = [](const QStringList&, QString* error) {
        *error = "No such file or directory";
        return std::unique_ptr<RunningChild>();
    };
    EXPECT_EQ(runEnergyCommand({"run", "--", "tool", "x"}, world.context()), 127);
    EXPECT_EQ(world.err, "Couldn't run tool: No such file or directory\n");
}
