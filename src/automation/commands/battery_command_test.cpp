#include "automation/commands/battery_command.h"

#include "automation/commands/command_test_support.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::testing;
using json::Json;

TEST(BatteryReport, FullReportLineByLine) {
    EXPECT_EQ(batteryReport(sampleBattery()),
              "Charge: 80% (79.6% from the battery itself)\n"
              "Charging\n"
              "Time: 1 h 35 min\n"
              "Health: 91% of new, 312 cycles\n"
              "Temperature: 31.2 \u00B0C\n"
              "Charger: 96 W (USB-C Power Adapter)\n"
              "Mac is using: 12.5 W");
}

TEST(BatteryReport, OptionalLinesAndStates) {
    BatteryState s = sampleBattery();
    s.minutesRemaining.reset();
    s.temperature.reset();
    s.charger.reset();
    s.isCharging = false;
    EXPECT_EQ(batteryReport(s), "Charge: 80% (79.6% from the battery itself)\n"
                                "Plugged in, not charging\n"
                                "Health: 91% of new, 312 cycles\n"
                                "Mac is using: 12.5 W");
    s.isPluggedIn = false;
    s.minutesRemaining = 45;
    s.charger = BatteryState::Charger{30, std::nullopt, false};
    const QStringList lines = batteryReport(s).split('\n');
    EXPECT_EQ(lines.at(1), "On battery");
    EXPECT_EQ(lines.at(2), "Time: 0 h 45 min");
    EXPECT_EQ(lines.at(4), "Charger: 30 W");
}

TEST(BatteryPromptLine, SymbolAndRoundedTemperature) {
    BatteryState s = sampleBattery();
    EXPECT_EQ(batteryPromptLine(s), "80%\u26A1 31\u00B0");
    s.isCharging = false;
    s.percent = 100;
    s.temperature.reset();
    EXPECT_EQ(batteryPromptLine(s), "100%\U0001F50C");
    s.isPluggedIn = false;
    s.percent = 42;
    s.temperature = 29.5;
    EXPECT_EQ(batteryPromptLine(s), "42%\U0001F50B 30\u00B0");
}

TEST(BatteryCommand, StatusFormsAndNoBattery) {
    CommandWorld world;
    world.power.state = sampleBattery();
    const CommandContext c = world.context();
    EXPECT_EQ(runBatteryCommand({}, c), 0);
    const QByteArray plain = world.out;
    world.out.clear();
    EXPECT_EQ(runBatteryCommand({"status"}, c), 0);
    EXPECT_EQ(world.out, plain);
    EXPECT_EQ(plain, batteryReport(sampleBattery()).toUtf8() + '\n');

    world.out.clear();
    EXPECT_EQ(runBatteryCommand({"status", "--prompt"}, c), 0);
    EXPECT_EQ(world.out, batteryPromptLine(sampleBattery()).toUtf8() + '\n');

    world.out.clear();
    EXPECT_EQ(runBatteryCommand({"status", "--prompt", "--json"}, c), 0); // JSON wins
    const Json printed = Json::parse(world.out.toStdString());
    EXPECT_EQ(printed, sampleBattery().toJson());
    EXPECT_TRUE(world.out.startsWith("{\n  \"amperage\": 1000,\n")); // pretty, sorted keys

    world.power.state.reset();
    world.out.clear();
    for (const QStringList& words : {QStringList{}, QStringList{"status", "--json"}, QStringList{"status", "--prompt"}}) {
        world.err.clear();
        EXPECT_EQ(runBatteryCommand(words, c), 1);
        EXPECT_EQ(world.err, "This Mac has no battery.\n");
    }
    EXPECT_TRUE(world.out.isEmpty());
}

TEST(BatteryCommand, OtherFirstWordsPrintTheUsage) {
    CommandWorld world;
    world.power.state = sampleBattery();
    for (const char* word : {"--json", "Status", "stats"}) {
        world.usagePrinted = 0;
        EXPECT_EQ(runBatteryCommand({word}, world.context()), 0);
        EXPECT_EQ(world.usagePrinted, 1) << word;
    }
    EXPECT_TRUE(world.sent.empty());
}

TEST(BatteryCommand, LimitIsCheckedBeforeAnythingIsSent) {
    struct Case {
        QStringList words;
        int status;
        QString link;
    };
    const Case cases[] = {
        {{"limit", "50"}, 0, "vantrel://battery/limit/50"},
        {{"limit", "100"}, 0, "vantrel://battery/limit/100"},
        {{"limit", "080"}, 0, "vantrel://battery/limit/80"},
        {{"limit", "+75"}, 0, "vantrel://battery/limit/75"},
        {{"limit", "49"}, 2, {}},
        {{"limit", "101"}, 2, {}},
        {{"limit", "80%"}, 2, {}},
        {{"limit", " 80"}, 2, {}},
        {{"limit", "-80"}, 2, {}},
        {{"limit", "99999999999999999999"}, 2, {}},
        {{"limit"}, 2, {}},
    };
    for (const Case& k : cases) {
        CommandWorld world;
        EXPECT_EQ(runBatteryCommand(k.words, world.context()), k.status) << k.words.join(' ').toStdString();
        if (k.status == 2) {
            EXPECT_EQ(world.err, "Give a limit from 50 to 100.\n");
            EXPECT_TRUE(world.sent.empty());
            continue;
        }
        ASSERT_EQ(world.sent.size(), 1u);
        EXPECT_EQ(world.sent[0]["arguments"]["url"], k.link.toStdString());
        const QString n = k.link.section('/', -1);
        EXPECT_EQ(world.out, QStringLiteral("Asked Vantrel to hold the battery at %1%.\n").arg(n).toUtf8());
    }
}

TEST(BatteryCommand, ChargeRequestsGoThroughTheAppAndReportItsAnswer) {
    struct Case {
        const char* word;
        const char* link;
        const char* success;
    };
    const Case cases[] = {
        {"top-up", "vantrel://battery/topup", "Asked Vantrel to charge to 100% until it's unplugged."},
        {"discharge", "vantrel://battery/discharge", "Asked Vantrel to run down to the limit."},
        {"calibrate", "vantrel://battery/calibrate", "Asked Vantrel to calibrate (100%, down to 10%, back to 100%)."},
    };
    for (const Case& k : cases) {
        CommandWorld world;
        EXPECT_EQ(runBatteryCommand({k.word}, world.context()), 0);
        ASSERT_EQ(world.sent.size(), 1u);
        EXPECT_EQ(world.sent[0], Json({{"op", "run"}, {"action", "open_link"}, {"arguments", {{"url", k.link}}},
                                       {"client", "tester"}}));
        EXPECT_EQ(world.out, QByteArray(k.success) + '\n');
    }
}
