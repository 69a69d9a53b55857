#include "shared/charge/charge_vocabulary.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vantrel {
namespace {

using A = ChargeAction;
using O = ChargeOrigin;

TEST(AutomationPolicy, AllowsOnlyWhatBothPolicyAndCeilingList) {
    AutomationPolicy policy;
    policy.allowed[O::cli] = {A::chargeSettings, A::discharge};
    policy.allowed[O::mcp] = {A::setLimit, A::discharge};
    policy.allowed[O::interactive] = {A::setLimit};
    policy.allowed[O::keepAwake] = {A::lidAwake};
    struct Row {
        O origin;
        ChargeActions actions;
        bool allowed;
    };
    const Row rows[] = {
        {O::interactive, {A::setLimit}, false},
        {O::cli, {}, false},
        {O::cli, {A::chargeSettings}, false},
        {O::cli, {A::discharge}, true},
        {O::cli, {A::discharge, A::chargeSettings}, false},
        {O::mcp, {A::setLimit}, true},
        {O::mcp, {A::setLimit, A::discharge}, false},
        {O::keepAwake, {A::lidAwake}, true},
        {O::keepAwake, {A::topUp}, false},
        {O::link, {A::topUp}, false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(policy.allows(row.origin, row.actions), row.allowed) << rawValue(row.origin).toStdString();
    for (O origin : kChargeOrigins) EXPECT_FALSE(AutomationPolicy{}.allows(origin, {A::topUp}));
}

TEST(AutomationPolicy, CeilingsBoundWhatAPolicyMayHold) {
    struct Row {
        O origin;
        ChargeActions actions;
        bool within;
    };
    const Row rows[] = {
        {O::interactive, {}, true},     {O::interactive, {A::topUp}, false}, {O::mcp, {A::discharge}, false},
        {O::link, {A::lidAwake}, false}, {O::cli, {A::discharge, A::calibrate}, true},
        {O::schedule, {A::powerModes}, true}, {O::cli, {A::chargeSettings}, false},
    };
    for (const auto& row : rows) {
        AutomationPolicy p;
        p.allowed[row.origin] = row.actions;
        EXPECT_EQ(p.isWithinCeilings(), row.within) << rawValue(row.origin).toStdString();
    }
}

TEST(AutomationPolicy, JsonIgnoresOrderAndRefusesUnknownNames) {
    const auto a = AutomationPolicy::fromJson(nlohmann::json::parse(R"({"allowed":{"cli":["topUp","setLimit"]}})"));
    const auto b = AutomationPolicy::fromJson(nlohmann::json::parse(R"({"allowed":{"cli":["setLimit","topUp","topUp"]}})"));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, *b);
    EXPECT_EQ(AutomationPolicy::fromJson(a->toJson()), a);
    for (const char* bad : {R"({"allowed":{"robot":[]}})", R"({"allowed":{"cli":["fly"]}})", R"({})", R"({"allowed":[]})"})
        EXPECT_FALSE(AutomationPolicy::fromJson(nlohmann::json::parse(bad))) << bad;
}

TEST(ChargeVocabulary, RawValuesRoundTrip) {
    for (O o : kChargeOrigins) EXPECT_EQ(chargeOriginFromRaw(rawValue(o)), o);
    for (A a : kChargeActions) EXPECT_EQ(chargeActionFromRaw(rawValue(a)), a);
    for (ChargeRight r : kChargeRights) EXPECT_EQ(chargeRightFromRaw(rawValue(r)), r);
    for (int i = 0; i < kHelperErrorCount; ++i)
        EXPECT_EQ(helperErrorFromRaw(rawValue(static_cast<HelperError>(i))), static_cast<HelperError>(i));
    EXPECT_EQ(rawValue(ChargeRight::admin), chargeServiceName() + ".admin");
    EXPECT_EQ(chargeServiceName(), chargeBundleIdentifier() + ".ChargeHelper");
    EXPECT_FALSE(chargeOriginFromRaw("Interactive"));
    EXPECT_EQ(message(HelperError::tooLarge), message(HelperError::malformed));
    EXPECT_EQ(message(HelperError::handshakeRequired), message(HelperError::incompatibleProtocol));
    EXPECT_EQ(title(A::lidAwake), "Keep running with the lid closed");
}

} // namespace
} // namespace vantrel
