#include "menubar/keep_awake_menu_items.h"

#include <QStringList>
#include <set>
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

// A Claude Code session in the folder "p<pid>"; its id is "<pid>-1".
AISession session(int pid) {
    AISession s;
    s.pid = pid;
    s.started = 1;
    s.folder = QStringLiteral("/home/me/p%1").arg(pid);
    return s;
}

// Watches the sessions with these pids.
std::function<bool(const QString&)> watching(std::set<int> pids) {
    return [pids](const QString& id) { return pids.count(id.section('-', 0, 0).toInt()) > 0; };
}

TEST(KeepAwakeDurations, TitlesInOrder) {
    QStringList out;
    for (auto minutes : keepAwakeDurations()) out << keepAwakeDurationTitle(minutes);
    EXPECT_EQ(out, (QStringList{"15 Minutes", "30 Minutes", "1 Hour", "2 Hours", "5 Hours", "Until I Turn It Off"}));
}

TEST(KeepAwakeMenuItems, Shapes) {
    struct Case {
        const char* name;
        Input in;
        QStringList items;
    };
    Input off;
    Input offWithSessions;
    offWithSessions.aiSessions = {session(1)};
    Input manualOnly;
    manualOnly.isOn = true;
    manualOnly.holdSummary = "Until 17:00";
    manualOnly.activeHolds = {Hold::manual};
    Input manualAndAI = manualOnly;
    manualAndAI.activeHolds = {Hold::manual, Hold::ai};
    manualAndAI.aiSessions = {session(1), session(2)};
    manualAndAI.isWatching = watching({1, 2});
    manualAndAI.aiWatches = 2;
    Input everything = manualAndAI;
    everything.activeHolds = {Hold::apps, Hold::ai, Hold::manual};
    everything.pendingSleep = true;
    Input watchedNoHold;
    watchedNoHold.aiSessions = {session(1)};
    watchedNoHold.isWatching = watching({1});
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
    auto busy = session(1);
    busy.cpuPercent = 40;
    auto waiting = session(2);
    waiting.cpuPercent = 99;
    waiting.waitingFor = "input";
    auto unknown = session(3); // no report, no load, no transcript
    in.aiSessions = {busy, waiting, unknown};
    in.isWatching = watching({1});
    std::vector<std::pair<QString, bool>> calls;
    in.watch = [&](const AISession& s) { calls.emplace_back(s.id(), true); };
    in.stopWatching = [&](const QString& id) { calls.emplace_back(id, false); };
    auto ai = keepAwakeItems(in).back();
    EXPECT_FALSE(ai.exclusive);
    EXPECT_EQ(titles(ai.children), (QStringList{QString::fromUtf8("Claude Code in p1 · working"),
                                                "Claude Code in p2", "Claude Code in p3"}));
    EXPECT_EQ(ai.children[0].id, "1-1");
    EXPECT_TRUE(ai.children[0].checked);
    EXPECT_FALSE(ai.children[1].checked);
    ai.children[0].toggle(false);
    ai.children[1].toggle(true);
    EXPECT_EQ(calls, (std::vector<std::pair<QString, bool>>{{"1-1", false}, {"2-1", true}}));
}

} // namespace
} // namespace vantrel
