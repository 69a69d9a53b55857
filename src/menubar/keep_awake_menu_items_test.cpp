#include "menubar/keep_awake_menu_items.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

using Input = KeepAwakeMenuInput;
using Hold = Input::Hold;

QStringList titles(const std::vector<MenuEntry>& entries) {
    QStringList out;
    for (const MenuEntry& e : entries) out << e.title;
    return out;
}

Input::Session session(const QString& id, bool watched = false) {
    Input::Session s;
    s.id = id;
    s.title = "claude · " + id;
    s.watched = watched;
    return s;
}

TEST(KeepAwakeDurations, TitlesInOrder) {
    QStringList out;
    for (auto minutes : keepAwakeDurations()) out << keepAwakeDurationTitle(minutes);
    EXPECT_EQ(out, (QStringList{"15 Minutes", "30 Minutes", "1 Hour", "2 Hours", "5 Hours", "Until I Turn It Off"}));
}

TEST(AISessionIsWorking, ReportWinsThenLoadOrTranscript) {
    struct Case {
        bool waiting;
        std::optional<bool> busy;
        double cpu;
        std::optional<bool> transcript;
        bool working;
    } cases[] = {
        {true, true, 90, true, false},          {false, true, 0, std::nullopt, true},
        {false, false, 90, true, false},        {false, std::nullopt, 3.0, std::nullopt, true},
        {false, std::nullopt, 2.9, std::nullopt, false}, {false, std::nullopt, 2.9, true, true},
        {false, std::nullopt, 2.9, false, false},
    };
    for (const Case& c : cases) {
        Input::Session s;
        s.waitingFor = c.waiting;
        s.reportedBusy = c.busy;
        s.cpuPercent = c.cpu;
        s.transcriptWorking = c.transcript;
        EXPECT_EQ(aiSessionIsWorking(s), c.working) << c.waiting << c.cpu;
    }
}

TEST(KeepAwakeMenuItems, Shapes) {
    struct Case {
        const char* name;
        Input in;
        QStringList items;
    };
    Input off;
    Input offWithSessions;
    offWithSessions.aiSessions = {session("1")};
    Input manualOnly;
    manualOnly.isOn = true;
    manualOnly.holdSummary = "Until 17:00";
    manualOnly.activeHolds = {Hold::manual};
    Input manualAndAI = manualOnly;
    manualAndAI.activeHolds = {Hold::manual, Hold::ai};
    manualAndAI.aiSessions = {session("1", true), session("2", true)};
    manualAndAI.aiWatches = 2;
    Input everything = manualAndAI;
    everything.activeHolds = {Hold::apps, Hold::ai, Hold::manual};
    everything.pendingSleep = true;
    Input watchedNoHold;
    watchedNoHold.aiSessions = {session("1", true)};
    watchedNoHold.aiWatches = 1;
    Input twoWatches = watchedNoHold;
    twoWatches.aiWatches = 2;
    Case cases[] = {
        {"off", off, {"Keep Awake", "Keep Awake For"}},
        {"off with sessions", offWithSessions, {"Keep Awake", "Keep Awake For", "Keep Awake While AI Works"}},
        {"manual only", manualOnly, {"Turn Off Keep Awake", "Until 17:00", "Keep Awake For"}},
        {"manual and ai",
         manualAndAI,
         {"Turn Off Keep Awake", "Until 17:00", "Stop Manual Session", "Stop Monitoring AI Sessions", "Keep Awake For",
          "Keep Awake While AI Works"}},
        {"every hold and a countdown",
         everything,
         {"Turn Off Keep Awake", "Until 17:00", "Cancel Sleep", "Stop Manual Session", "Stop Monitoring AI Sessions",
          "Pause App Rules", "Keep Awake For", "Keep Awake While AI Works"}},
        {"one watch, nothing holds",
         watchedNoHold,
         {"Keep Awake", "Keep Awake For", "Keep Awake While AI Works", "Stop Monitoring AI Session"}},
        {"two watches",
         twoWatches,
         {"Keep Awake", "Keep Awake For", "Keep Awake While AI Works", "Stop Monitoring AI Sessions"}},
    };
    for (const Case& c : cases) EXPECT_EQ(titles(keepAwakeItems(c.in)), c.items) << c.name;
}

TEST(KeepAwakeMenuItems, ToggleStartsWithTheDefaultLength) {
    Input in;
    std::vector<std::optional<int>> started;
    in.startManual = [&](std::optional<int> m) { started.push_back(m); };
    in.shortcut = KeyCombo{40, 0x100000, "K"};
    auto items = keepAwakeItems(in);
    EXPECT_EQ(items[0].shortcut, in.shortcut);
    items[0].toggle(true);
    in.defaultMinutes = 60;
    keepAwakeItems(in)[0].toggle(true);
    keepAwakeItems(in)[1].children[4].run();
    EXPECT_EQ(started, (std::vector<std::optional<int>>{std::nullopt, 60, 300}));
}

TEST(KeepAwakeMenuItems, SessionsShowWorkingAndWatching) {
    Input in;
    auto busy = session("1", true);
    busy.cpuPercent = 40;
    auto waiting = session("2");
    waiting.cpuPercent = 99;
    waiting.waitingFor = true;
    in.aiSessions = {busy, waiting};
    std::vector<std::pair<QString, bool>> calls;
    in.setWatching = [&](const QString& id, bool on) { calls.emplace_back(id, on); };
    auto ai = keepAwakeItems(in).back();
    EXPECT_FALSE(ai.exclusive);
    EXPECT_EQ(titles(ai.children), (QStringList{QString::fromUtf8("claude · 1 · working"), QString::fromUtf8("claude · 2")}));
    EXPECT_TRUE(ai.children[0].checked);
    EXPECT_FALSE(ai.children[1].checked);
    ai.children[0].toggle(false);
    ai.children[1].toggle(true);
    EXPECT_EQ(calls, (std::vector<std::pair<QString, bool>>{{"1", false}, {"2", true}}));
}

} // namespace
} // namespace vantrel
