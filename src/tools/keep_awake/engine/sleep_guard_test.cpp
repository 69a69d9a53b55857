#include "tools/keep_awake/engine/sleep_guard.h"

#include <gtest/gtest.h>

using namespace vantrel;
namespace G = vantrel::KeepAwakeSleepGuard;

namespace {

PowerAssertionRecord record(std::int32_t pid, const QString& process, const QString& type, const QString& name,
                            std::optional<std::uint32_t> id = std::nullopt, bool on = true) {
    PowerAssertionRecord r;
    r.pid = pid;
    r.process = process;
    r.type = type;
    r.name = name;
    r.id = id;
    r.isOn = on;
    return r;
}

constexpr std::int32_t kOwn = 500;
const QString kSys = QStringLiteral("PreventUserIdleSystemSleep");

} // namespace

TEST(SleepGuard, CompletionTextsAndSentences) {
    using C = G::Completion;
    const std::vector<std::tuple<C, const char*, std::optional<QString>>> cases = {
        {C::endOfTurn, "Codex ended its turn", "The end of a turn doesn't show the whole task is done"},
        {C::waitingForInput, "Codex is waiting for you", "It needs your answer before it can carry on"},
        {C::waitingForOperation, "Codex is waiting for an operation to finish", "It hasn't finished what it's doing"},
        {C::confirmedCompletion, "Codex finished", std::nullopt},
        {C::processTerminated, "Codex was closed", "A closed session doesn't show the task was done"},
        {C::processorQuiet, "Codex went quiet", "Its processor use can't show whether it finished or is waiting for you"},
    };
    for (const auto& [completion, text, sentence] : cases) {
        EXPECT_EQ(G::completionText("Codex", completion), text);
        EXPECT_EQ(G::completionSentence(completion), sentence);
    }
    EXPECT_EQ(G::sleepAsUsualNote(C::endOfTurn, "Claude Code in web", "14:05"),
              "Turned off at 14:05: Claude Code in web ended its turn. The end of a turn doesn't show the whole task "
              "is done, so your Mac will sleep as usual instead of now.");
}

TEST(SleepGuard, WaitingReasonPrefersManualThenWatchesThenApps) {
    EXPECT_EQ(G::waitingReason(true, {"Codex"}, {"Xcode"}), "a manual session is running");
    EXPECT_EQ(G::waitingReason(false, {"Codex", "Aider"}, {"Xcode"}), "Keep Awake is waiting for Codex and Aider");
    EXPECT_EQ(G::waitingReason(false, {}, {"Xcode"}), "Xcode is open");
    EXPECT_EQ(G::waitingReason(false, {}, {"Xcode", "Final Cut Pro", "Logic"}), "Xcode, Final Cut Pro, and Logic are open");
    EXPECT_EQ(G::waitingReason(false, {}, {}), std::nullopt);
}

TEST(SleepGuard, InsideHoldTexts) {
    EXPECT_EQ(G::insideHoldTexts({"agent", "limit", "link.night", "calibrate"}),
              QStringList({"Battery Care (an agent at work)", "Battery Care (charging to the limit)",
                           "a Vantrel link or script (night)", "Battery Care (calibrate)"}));
}

TEST(SleepGuard, OutsideAndOtherHoldsLeaveOutOwnOffAndDisplayOnAssertions) {
    const QString own = G::kOwnName;
    const std::vector<PowerAssertionRecord> records = {
        record(kOwn, "Vantrel", kSys, own, 7),                                    // ours, listed id
        record(kOwn, "Vantrel", kSys, own, 99),                                   // ours by name, other id
        record(10, "caffeinate", kSys, "", 1, false),                             // off
        record(11, "backupd", "PreventDiskIdle", "Backup", 2),                    // not an awake type
        record(12, "powerd", "PreventUserIdleDisplaySleep", "Powerd - Prevent sleep while display is on", 3),
        record(13, "powerd", "PreventSystemSleep", "Something else", 4),
        record(14, "", "NoIdleSleepAssertion", "", 5),
        record(15, "zoom.us", "PreventUserIdleDisplaySleep", "Meeting", 6),
        record(15, "zoom.us", kSys, "Meeting", 8),
    };
    const auto outside = G::outsideHolds(records, {7}, kOwn);
    ASSERT_TRUE(outside);
    ASSERT_EQ(outside->size(), 5u);
    EXPECT_EQ((*outside)[0].id, 99u); // kept here, dropped by otherHolds
    EXPECT_EQ(G::otherHolds(records, {7}, kOwn, {"Battery Care (an agent at work)"}),
              QStringList({"Battery Care (an agent at work)", "powerd", "process 14", "zoom.us"}));
    EXPECT_EQ(G::otherHolds(std::nullopt, {}, kOwn, {}), std::nullopt);
    EXPECT_EQ(G::outsideHolds(std::vector<PowerAssertionRecord>{}, {}, kOwn), std::vector<PowerAssertionRecord>{});
}

TEST(SleepGuard, HolderNames) {
    EXPECT_EQ(G::holderName(record(kOwn, "Vantrel", kSys, "Battery Care"), kOwn), "Vantrel (Battery Care)");
    EXPECT_EQ(G::holderName(record(9, "Vantrel", kSys, G::kOwnName), kOwn), "another copy of Vantrel’s Keep Awake");
    EXPECT_EQ(G::holderName(record(9, "vantrel", kSys, "Vantrel: build"), kOwn), "the vantrel command (build)");
    EXPECT_EQ(G::holderName(record(9, "", kSys, ""), kOwn), "process 9");
}

TEST(SleepGuard, HolderListsAndOutsideReasons) {
    std::vector<PowerAssertionRecord> five;
    for (int i = 0; i < 5; ++i) five.push_back(record(20 + i, QStringLiteral("app%1").arg(i), kSys, ""));
    EXPECT_EQ(G::holderList(five, kOwn), "app0, app1, app2 and 2 more");
    EXPECT_EQ(G::outsideReason(five, {}, kOwn, {}), "app0, app1, app2 and 2 more are keeping it awake");
    const std::vector<PowerAssertionRecord> sameProcess = {record(30, "zoom.us", kSys, "a"), record(30, "zoom.us", kSys, "b")};
    EXPECT_EQ(G::outsideReason(sameProcess, {}, kOwn, {}), "zoom.us is keeping it awake");
    EXPECT_EQ(G::outsideReason(std::vector<PowerAssertionRecord>{}, {}, kOwn, {}), std::nullopt);
    EXPECT_EQ(G::outsideReason(std::nullopt, {}, kOwn, {}),
              "Vantrel couldn’t check what else is keeping it awake, so it won’t put it to sleep");
    EXPECT_EQ(G::outsideReason(std::nullopt, {}, kOwn, {"Battery Care (an agent at work)"}),
              "Vantrel is also keeping it awake: Battery Care (an agent at work)");
}

TEST(SleepGuard, StayAwakeNotes) {
    G::Snapshot empty{std::vector<PowerAssertionRecord>{}, {}, kOwn, {}};
    EXPECT_EQ(G::stayAwakeNote(true, {}, {}, false, empty), "Your Mac stays awake: a manual session is running.");
    EXPECT_EQ(G::stayAwakeNote(false, {}, {}, true, empty), "Your Mac will sleep as usual, as you chose.");
    EXPECT_EQ(G::stayAwakeNote(false, {}, {}, false, std::nullopt), std::nullopt);
    EXPECT_EQ(G::stayAwakeNote(false, {}, {}, false, empty), std::nullopt);
    G::Snapshot unreadable{std::nullopt, {}, kOwn, {}};
    EXPECT_EQ(G::stayAwakeNote(false, {}, {}, false, unreadable),
              "Your Mac stays awake: Vantrel couldn’t check what else is keeping it awake, so it won’t put it to sleep.");
    G::Snapshot inside{std::vector<PowerAssertionRecord>{}, {}, kOwn, {"lid-closed sleep is still turned off"}};
    EXPECT_EQ(G::stayAwakeNote(false, {}, {}, false, inside),
              "Your Mac stays awake: Vantrel is also keeping it awake: lid-closed sleep is still turned off.");
}

TEST(SleepGuard, EndingNotesAndTheAnnouncement) {
    using K = G::Ending::Kind;
    const std::vector<std::pair<G::Ending, std::optional<QString>>> cases = {
        {G::Ending::of(K::keepAwakeChanged), std::nullopt},
        {G::Ending::keptAwake("a manual session is running"),
         "Codex ended its turn at 9:00. Your Mac stays awake: a manual session is running."},
        {G::Ending::of(K::cancelledByYou), "Codex ended its turn at 9:00. You cancelled going to sleep."},
        {G::Ending::of(K::systemSlept), "Codex ended its turn at 9:00. Your Mac went to sleep before the countdown ended."},
        {G::Ending::of(K::systemWoke), "Codex ended its turn at 9:00. Going to sleep was cancelled when your Mac woke."},
        {G::Ending::of(K::screenLocked),
         "Codex ended its turn at 9:00. Going to sleep was cancelled when the screen was locked."},
        {G::Ending::of(K::userSwitched), "Codex ended its turn at 9:00. Going to sleep was cancelled when you switched user."},
    };
    for (const auto& [ending, note] : cases) EXPECT_EQ(G::endingNote(ending, "Codex ended its turn", "9:00"), note);
    EXPECT_EQ(G::countdownAnnouncement("Codex finished", 1),
              "Codex finished. Your Mac will sleep in 1 seconds. Cancel Sleep is in the countdown and in Vantrel's menu.");
}
