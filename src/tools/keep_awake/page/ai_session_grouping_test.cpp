#include "tools/keep_awake/page/keep_awake_texts.h"

#include <gtest/gtest.h>

using namespace vantrel;

namespace {

AISession session(int pid, const char* folder, std::int64_t started, std::optional<bool> busy = std::nullopt,
                  std::optional<QString> waiting = std::nullopt, double cpu = 0, std::optional<bool> transcript = std::nullopt) {
    AISession s;
    s.pid = pid;
    s.started = started;
    if (folder) s.folder = QString::fromUtf8(folder);
    s.reportedBusy = busy;
    s.waitingFor = waiting;
    s.cpuPercent = cpu;
    s.transcriptWorking = transcript;
    return s;
}

std::vector<int> pids(const std::vector<AISession>& list) {
    std::vector<int> out;
    for (const auto& s : list) out.push_back(s.pid);
    return out;
}

} // namespace

TEST(AISessionGrouping, KindsFollowTheWorkingRule) {
    struct Case {
        AISession s;
        AISessionKind kind;
    };
    const std::vector<Case> cases = {
        {session(1, "/a", 1, true, "input"), AISessionKind::needsYou}, // waiting beats busy
        {session(1, "/a", 1, false, std::nullopt, 50), AISessionKind::idle},
        {session(1, "/a", 1, std::nullopt, std::nullopt, 2.9, true), AISessionKind::working},
        {session(1, "/a", 1, std::nullopt, std::nullopt, 2.9), AISessionKind::idle},
        {session(1, "/a", 1, std::nullopt, std::nullopt, 3.0), AISessionKind::working},
    };
    for (const auto& c : cases) EXPECT_EQ(kindOf(c.s), c.kind);
}

TEST(AISessionGrouping, Edges) {
    const QString home = "/home/me";
    EXPECT_TRUE(AISessionGroup::make({}, AISessionFilter::all, {}, home).empty());
    EXPECT_EQ(AISessionCounts::of({}, {}), AISessionCounts{});

    // Two idle, unwatched: both folded.
    const std::vector<AISession> idle = {session(1, "/w/site", 10, false), session(2, "/w/site", 20, false)};
    auto groups = AISessionGroup::make(idle, AISessionFilter::all, {}, home);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_TRUE(groups[0].rows.empty());
    EXPECT_EQ(pids(groups[0].foldedIdle), (std::vector<int>{2, 1}));
    EXPECT_EQ(groups[0].summary(), "2 sessions · idle");
    // One watched: it moves to the rows; the counts still see both.
    groups = AISessionGroup::make(idle, AISessionFilter::all, {idle[0].id()}, home);
    EXPECT_EQ(pids(groups[0].rows), std::vector<int>{1});
    EXPECT_EQ(groups[0].counts, (AISessionCounts{0, 0, 2, 1}));
    EXPECT_TRUE(AISessionGroup::make(idle, AISessionFilter::selected, {}, home).empty());

    // needsYou filter: only the folder with a waiting session, counting all of it.
    const std::vector<AISession> mixed = {session(1, "/w/a", 10, std::nullopt, "input"), session(2, "/w/a", 11, true),
                                          session(3, "/w/b", 12, true)};
    groups = AISessionGroup::make(mixed, AISessionFilter::needsYou, {}, home);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].name, "a");
    EXPECT_EQ(groups[0].counts.total(), 2);

    // No folder: one group, never a location.
    groups = AISessionGroup::make({session(1, nullptr, 1), session(2, nullptr, 2)}, AISessionFilter::all, {}, home);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].id, "");
    EXPECT_EQ(groups[0].name, "No folder");
    EXPECT_EQ(groups[0].location, std::nullopt);
}

TEST(AISessionGrouping, SameNamesGetTheirParentsAndOrderFollowsNeedsThenNames) {
    const QString home = "/home/me";
    const std::vector<AISession> same = {session(1, "/home/me/Projects/site", 1), session(2, "/Volumes/x/site", 2),
                                         session(3, "/home/me/site", 3)};
    auto groups = AISessionGroup::make(same, AISessionFilter::all, {}, home);
    ASSERT_EQ(groups.size(), 3u);
    std::map<QString, QString> where;
    for (const auto& g : groups) where[g.id] = g.location.value_or("");
    EXPECT_EQ(where["/home/me/Projects/site"], "~/Projects");
    EXPECT_EQ(where["/Volumes/x/site"], "/Volumes/x");
    EXPECT_EQ(where["/home/me/site"], "~");

    auto names = [&](const std::vector<AISession>& list) {
        QStringList out;
        for (const auto& g : AISessionGroup::make(list, AISessionFilter::all, {}, home)) out << g.name;
        return out;
    };
    EXPECT_EQ(names({session(1, "/w/beta", 1), session(2, "/w/alpha", 2, std::nullopt, "input")}), QStringList({"alpha", "beta"}));
    EXPECT_EQ(names({session(1, "/w/beta", 1, std::nullopt, "input"), session(2, "/w/alpha", 2)}), QStringList({"beta", "alpha"}));
    EXPECT_EQ(names({session(1, "/w/beta", 1), session(2, "/w/alpha", 2)}), QStringList({"alpha", "beta"}));
    EXPECT_EQ(names({session(1, "/w/item10", 1), session(2, "/w/item9", 2)}), QStringList({"item9", "item10"}));

    // Within a folder: needs you, working, idle; newest first; then the smaller pid.
    const std::vector<AISession> order = {session(5, "/w/a", 10, false), session(4, "/w/a", 10, true),
                                          session(3, "/w/a", 20, true), session(2, "/w/a", 5, std::nullopt, "x"),
                                          session(1, "/w/a", 10, true)};
    groups = AISessionGroup::make(order, AISessionFilter::working, {}, home);
    EXPECT_EQ(pids(groups[0].rows), (std::vector<int>{3, 1, 4}));
}

TEST(AISessionGrouping, Summaries) {
    AISessionGroup g;
    g.counts = {1, 0, 0, 0};
    EXPECT_EQ(g.summary(), "1 session · 1 working");
    g.counts = {0, 1, 2, 0};
    EXPECT_EQ(g.summary(), "3 sessions · 1 needs you");
    g.counts = {1, 2, 0, 5};
    EXPECT_EQ(g.summary(), "3 sessions · 2 need you · 1 working");
}
