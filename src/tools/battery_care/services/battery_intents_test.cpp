#include "tools/battery_care/services/battery_intents.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

struct FakeStore {
    std::optional<HelperStatus> status;
    BatteryHelperClient::InstallState state = BatteryHelperClient::InstallState::notInstalled;
    std::vector<AgentAction> log;
    ChargeOrigin origin = ChargeOrigin::interactive;
    std::vector<std::pair<std::int64_t, ChargeOrigin>> limits;
    int refreshes = 0;
    std::optional<HelperStatus> fetched;
    BatteryIntentStore intents() {
        BatteryIntentStore s;
        s.helper = [this] { return status; };
        s.helperState = [this] { return state; };
        s.refreshHelperStatus = [this](std::function<void()> done) {
            ++refreshes;
            status = fetched;
            done();
        };
        s.logAgentAction = [this](const AgentAction& a) { log.push_back(a); };
        s.currentOrigin = [this] { return origin; };
        s.setCurrentOrigin = [this](ChargeOrigin o) { origin = o; };
        s.setLimit = [this](std::int64_t l) { limits.emplace_back(l, origin); };
        return s;
    }
};

HelperStatus allowing(ChargeActions actions) {
    HelperStatus s;
    s.policy.allowed[ChargeOrigin::shortcuts] = std::move(actions);
    return s;
}

const auto kNow = [] { return QDateTime::fromSecsSinceEpoch(1000, Qt::UTC); };

TEST(BatteryIntents, TheGuardChecksThePolicyLogsAndClampsTheLimit) {
    struct Row {
        int asked;
        std::int64_t set;
    };
    for (const Row row : {Row{30, 50}, Row{120, 100}, Row{80, 80}}) {
        FakeStore store;
        store.status = allowing({ChargeAction::setLimit});
        auto target = store.intents();
        std::optional<std::optional<QString>> result;
        BatteryIntents::setChargeLimit(&target, row.asked, kNow, [&](std::optional<QString> e) { result = e; });
        ASSERT_TRUE(result && !*result);
        ASSERT_EQ(store.limits.size(), 1u);
        EXPECT_EQ(store.limits[0].first, row.set);
        EXPECT_EQ(store.limits[0].second, ChargeOrigin::shortcuts); // the change went out under the shortcuts origin
        EXPECT_EQ(store.origin, ChargeOrigin::interactive);          // and the marker is back
        EXPECT_EQ(store.log.back().action, "Change the limit");
        EXPECT_TRUE(store.log.back().allowed);
    }
    FakeStore none; // helper not installed: refused, logged once
    auto target = none.intents();
    std::optional<QString> error;
    BatteryIntents::topUp(&target, kNow, [&](std::optional<QString> e) { error = e; });
    EXPECT_EQ(error, BatteryIntents::shortcutNotAllowed());
    ASSERT_EQ(none.log.size(), 1u);
    EXPECT_EQ(none.log[0].agent, "Shortcuts");
    EXPECT_EQ(none.log[0].action, "Top up");
    EXPECT_FALSE(none.log[0].allowed);
    EXPECT_EQ(none.refreshes, 0);
}

TEST(BatteryIntents, FetchesTheStatusFirstWhenInstalledAndKeepsAnOriginInForce) {
    FakeStore store;
    store.state = BatteryHelperClient::InstallState::installed;
    store.fetched = allowing({ChargeAction::setLimit});
    store.origin = ChargeOrigin::schedule;
    auto target = store.intents();
    std::optional<QString> error = QStringLiteral("unset");
    BatteryIntents::setChargeLimit(&target, 70, kNow, [&](std::optional<QString> e) { error = e; });
    EXPECT_EQ(store.refreshes, 1);
    EXPECT_FALSE(error);
    EXPECT_EQ(store.limits.at(0).second, ChargeOrigin::schedule);
    bool finished = false;
    BatteryIntents::runDown(nullptr, kNow, [&](std::optional<QString> e) { finished = !e; });
    EXPECT_TRUE(finished); // no live store: nothing checked, nothing logged
}

} // namespace
} // namespace vantrel
