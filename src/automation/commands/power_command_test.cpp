#include "automation/commands/power_command.h"

#include "automation/commands/command_test_support.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::testing;

namespace {

BatteryState onBattery(int percent) {
    BatteryState s = sampleBattery();
    s.percent = percent;
    s.isCharging = false;
    s.isPluggedIn = false;
    s.charger.reset();
    return s;
}

} // namespace

TEST(OptionValue, WordAfterTheFirstOccurrence) {
    EXPECT_EQ(optionValue("--for", {"keep-awake", "--for", "5", "--for", "9"}), "5");
    EXPECT_EQ(optionValue("--for", {"keep-awake", "--for"}), std::nullopt);
    EXPECT_EQ(optionValue("--for", {"keep-awake"}), std::nullopt);
    EXPECT_EQ(optionValue("--reason", {"--reason", "--for"}), "--for");
}

TEST(PowerCommand, NoWordOrAnotherWordPrintsTheUsage) {
    for (const QStringList& words : {QStringList{}, QStringList{"sleep"}, QStringList{"Wait"}}) {
        CommandWorld world;
        EXPECT_EQ(runPowerCommand(words, world.context()), 0);
        EXPECT_EQ(world.usagePrinted, 1);
        EXPECT_TRUE(world.power.held.empty());
    }
}

TEST(PowerWait, EndsAtOnceWhenTheConditionHolds) {
    struct Case {
        const char* what;
        std::optional<BatteryState> state;
        QStringList words;
    };
    BatteryState pluggedLow = onBattery(20);
    pluggedLow.isPluggedIn = true;
    const Case cases[] = {
        {"at the threshold", onBattery(80), {"wait", "--above", "80"}},
        {"above it", onBattery(93), {"wait", "--above", "+90"}},
        {"plugged in", pluggedLow, {"wait", "--plugged-in"}},
        {"no condition waits for the charger", pluggedLow, {"wait"}},
        {"plugged-in ignores the threshold", pluggedLow, {"wait", "--plugged-in", "--above", "90"}},
        {"no battery is plugged in and full", std::nullopt, {"wait", "--above", "100"}},
        {"no battery, charger asked", std::nullopt, {"wait", "--plugged-in"}},
    };
    for (const Case& c : cases) {
        CommandWorld world;
        world.power.state = c.state;
        EXPECT_EQ(runPowerCommand(c.words, world.context()), 0) << c.what;
        EXPECT_EQ(world.slept, 0.0) << c.what;
        EXPECT_TRUE(world.out.isEmpty() && world.err.isEmpty()) << c.what;
    }
}

TEST(PowerWait, PollsEveryFiveSecondsUntilTheConditionComes) {
    CommandWorld world;
    world.power.state = onBattery(60);
    world.onSleep = [&] {
        if (world.slept >= 15) world.power.state->isPluggedIn = true;
    };
    // A threshold that can't be read is no threshold: the charger is waited for.
    EXPECT_EQ(runPowerCommand({"wait", "--above", "eighty"}, world.context()), 0);
    EXPECT_DOUBLE_EQ(world.slept, 15.0);

    CommandWorld plugged;
    BatteryState state = onBattery(60);
    state.isPluggedIn = true;
    plugged.power.state = state;
    plugged.onSleep = [&] { plugged.power.state->percent += 10; };
    EXPECT_EQ(runPowerCommand({"wait", "--plugged-in"}, plugged.context()), 0);
    EXPECT_EQ(plugged.slept, 0.0);
    EXPECT_EQ(runPowerCommand({"wait", "--above", "90"}, plugged.context()), 0);
    EXPECT_DOUBLE_EQ(plugged.slept, 15.0); // 60, 70, 80, 90
}

TEST(PowerWait, TimesOutAtTheFirstCheckPastTheDeadline) {
    CommandWorld world;
    world.power.state = onBattery(50);
    EXPECT_EQ(runPowerCommand({"wait", "--plugged-in", "--timeout", "0.1"}, world.context()), 1);
    EXPECT_DOUBLE_EQ(world.slept, 10.0);
    EXPECT_TRUE(world.out.isEmpty() && world.err.isEmpty());

    CommandWorld exact;
    exact.power.state = onBattery(50);
    EXPECT_EQ(runPowerCommand({"wait", "--timeout", "0.25"}, exact.context()), 1);
    EXPECT_DOUBLE_EQ(exact.slept, 20.0); // 15 s is not past the deadline, 20 is
}

TEST(PowerCommand, PollSecondsOnlyEverShortenTheInterval) {
    struct Case {
        const char* value;
        double waitStep;  // power wait, standard 5 s
        double awakeStep; // keep-awake while a process lives, standard 2 s
    };
    const Case cases[] = {
        {"0.05", 0.05, 0.05}, {"3", 3, 2},     {"9", 5, 2},      {"0", 5, 2},
        {"-1", 5, 2},         {"nan", 5, 2},   {"0.001", 5, 2},  {"fast", 5, 2},
    };
    for (const Case& c : cases) {
        CommandWorld wait;
        wait.power.state = onBattery(60);
        double first = 0;
        wait.onSleep = [&] {
            if (first == 0) first = wait.slept;
            wait.power.state->isPluggedIn = true;
        };
        EXPECT_EQ(runPowerCommand({"wait", "--plugged-in", "--poll-seconds", c.value}, wait.context()), 0) << c.value;
        EXPECT_DOUBLE_EQ(first, c.waitStep) << c.value;

        CommandWorld awake;
        awake.processes.alive.insert(4242);
        awake.onSleep = [&] { awake.processes.alive.clear(); };
        EXPECT_EQ(runPowerCommand({"keep-awake", "--while-pid", "4242", "--poll-seconds", c.value}, awake.context()), 0);
        EXPECT_DOUBLE_EQ(awake.slept, c.awakeStep) << c.value;
    }
}

TEST(PowerCommand, EndlessMinutesAreAUsageError) {
    for (const char* value : {"nan", "NaN", "inf", "-inf", "Infinity", "+INF", "1e999"}) {
        for (const char* sub : {"wait", "keep-awake"}) {
            CommandWorld world;
            world.power.state = onBattery(50);
            const QString option = QString(sub) == "wait" ? "--timeout" : "--for";
            EXPECT_EQ(runPowerCommand({sub, option, value}, world.context()), 2) << sub << " " << value;
            EXPECT_EQ(world.usagePrinted, 1);
            EXPECT_EQ(world.slept, 0.0);
            EXPECT_TRUE(world.power.held.empty() && world.power.released.empty());
        }
    }
}

TEST(PowerCommand, MinutesThatDontParseCountAsMissing) {
    for (const char* value : {"ten", " 5", "5m", "0x10", ""}) {
        CommandWorld world;
        world.power.state = onBattery(50);
        world.onSleep = [&] { world.power.state->isPluggedIn = true; };
        EXPECT_EQ(runPowerCommand({"wait", "--timeout", value}, world.context()), 0) << value;
        EXPECT_DOUBLE_EQ(world.slept, 5.0) << value;
    }
}

TEST(KeepAwake, HoldsANamedAssertionForTheGivenMinutes) {
    CommandWorld world;
    std::size_t heldWhileWaiting = 0;
    world.onSleep = [&] { heldWhileWaiting = std::max(heldWhileWaiting, world.power.held.size()); };
    EXPECT_EQ(runPowerCommand({"keep-awake", "--for", "1", "--reason", "long build"}, world.context()), 0);
    EXPECT_EQ(heldWhileWaiting, 1u);
    ASSERT_EQ(world.power.released.size(), 1u);
    EXPECT_TRUE(world.power.held.empty());
    EXPECT_DOUBLE_EQ(world.slept, 62.0); // compared every 2 s; 60 is not past the minute
    EXPECT_TRUE(world.out.isEmpty() && world.err.isEmpty());
}

TEST(KeepAwake, NameDefaultsToAScript) {
    CommandWorld world;
    QString name;
    world.onSleep = [&] { name = world.power.held.begin()->second; };
    EXPECT_EQ(runPowerCommand({"keep-awake", "--for", "0.01"}, world.context()), 0);
    EXPECT_EQ(name, "Vantrel: a script");
}

TEST(KeepAwake, FollowsTheWatchedProcess) {
    struct Case {
        const char* what;
        QString pid;
        bool alive;
        double slept;
    };
    const Case cases[] = {
        {"no such process", "999999", false, 0},
        {"zero names a process group, not a process", "0", false, 0},
        {"negative names a group", "-1", false, 0},
        {"alive until it ends", "4242", true, 6},
    };
    for (const Case& c : cases) {
        CommandWorld world;
        if (c.alive) world.processes.alive.insert(c.pid.toLongLong());
        world.onSleep = [&] {
            if (world.slept >= 6) world.processes.alive.clear();
        };
        EXPECT_EQ(runPowerCommand({"keep-awake", "--while-pid", c.pid}, world.context()), 0) << c.what;
        EXPECT_DOUBLE_EQ(world.slept, c.slept) << c.what;
        EXPECT_EQ(world.power.released.size(), 1u) << c.what;
    }
}

TEST(KeepAwake, AnUnreadablePidWithoutLimitHoldsUntilKilledPollingHourly) {
    CommandWorld world;
    int sleeps = 0;
    world.onSleep = [&] {
        if (++sleeps == 3) throw std::runtime_error("killed");
    };
    EXPECT_THROW(runPowerCommand({"keep-awake", "--while-pid", "4294967296"}, world.context()), std::runtime_error);
    EXPECT_DOUBLE_EQ(world.slept, 3 * 3600.0);
    EXPECT_EQ(world.power.held.size(), 1u);
}

TEST(KeepAwake, ARefusedAssertionFailsSilently) {
    CommandWorld world;
    world.power.refuse = true;
    EXPECT_EQ(runPowerCommand({"keep-awake", "--for", "1"}, world.context()), 1);
    EXPECT_TRUE(world.out.isEmpty() && world.err.isEmpty());
    EXPECT_EQ(world.slept, 0.0);
}
