#include "automation/consent/agent_access_store.h"

#include "kit/base/virtual_main_loop.h"
#include "platform/core/user_defaults.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace vantrel;

namespace {

AgentAccessSettings loaded(const QByteArray& stored) {
    MemoryUserDefaults defaults;
    if (!stored.isNull()) defaults.setValue(kAgentAccessSettingsKey, stored);
    VirtualClock clock;
    AgentAccessStore store(defaults, clock);
    return store.settings();
}

} // namespace

TEST(AgentAccessStore, LoadsStoredSwitches) {
    struct Case {
        QByteArray stored;
        AgentAccessSettings expected;
    };
    const Case cases[] = {
        {QByteArray(), {}},
        {"", {}},
        {R"({"allowsActions":true})", {true, false, false}},
        {R"({"allowsActions":"yes"})", {}},
        {R"({"allowsActions":true,"allowsDestructive":null})", {}},
        {R"({"allowsActions":true,"allowsDestructive":true,"sharesClipboard":true,"other":1})", {true, true, true}},
        {"not json", {}},
        {"[true]", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(loaded(c.stored), c.expected) << c.stored.toStdString();
}

TEST(AgentAccessStore, SavingOnlyOnChangeAndRoundTrip) {
    MemoryUserDefaults defaults;
    VirtualClock clock;
    AgentAccessStore store(defaults, clock);
    QSignalSpy spy(&store, &AgentAccessStore::changed);
    store.setSettings({true, false, true});
    const int writes = defaults.writeCount();
    store.setSettings({true, false, true});
    EXPECT_EQ(defaults.writeCount(), writes);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(defaults.data(kAgentAccessSettingsKey),
              QByteArray(R"({"allowsActions":true,"allowsDestructive":false,"sharesClipboard":true})"));
    AgentAccessStore again(defaults, clock);
    EXPECT_EQ(again.settings(), (AgentAccessSettings{true, false, true}));
}

TEST(AgentAccessStore, TokensAreUpperCaseUuidsValidFor120SecondsAndExpiredOnesDropped) {
    MemoryUserDefaults defaults;
    VirtualClock clock;
    AgentAccessStore store(defaults, clock);
    const QDateTime start = clock.now();
    const QString first = store.issueConfirmToken("quit_app", R"({"app":"Mail"})", "ci");
    EXPECT_EQ(first.size(), 36);
    EXPECT_EQ(first, first.toUpper());
    EXPECT_EQ(first.count('-'), 4);
    const PendingConfirmation& p = store.pending().at(first);
    EXPECT_EQ(p.action, "quit_app");
    EXPECT_EQ(p.arguments, R"({"app":"Mail"})");
    EXPECT_EQ(p.client, "ci");
    EXPECT_EQ(p.expires, start.addSecs(120));

    clock.advance(119.9);
    store.issueConfirmToken("quit_app", "{}", "ci");
    EXPECT_EQ(store.pending().count(first), 1u); // still alive just before 120 s
    clock.advance(0.1);
    const QString third = store.issueConfirmToken("quit_app", "{}", "ci");
    EXPECT_EQ(store.pending().count(first), 0u); // expired at exactly 120 s
    EXPECT_EQ(store.pending().size(), 2u);
    EXPECT_NE(third, first);
}
