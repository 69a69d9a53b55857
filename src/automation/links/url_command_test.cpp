#include "automation/links/url_command.h"

#include "automation/links/link_text.h"

#include <gtest/gtest.h>

using namespace vantrel;

namespace {

using A = StripAction;

TEST(LinkText, KeepsSchemeAndHostAsWritten) {
    auto link = LinkText::parse(QStringLiteral("vantrel://DiskCleanup/Open/x?text=a%20b&y#frag"));
    ASSERT_TRUE(link);
    EXPECT_EQ(link->scheme, QStringLiteral("vantrel"));
    EXPECT_EQ(link->host, QStringLiteral("DiskCleanup"));
    EXPECT_EQ(link->segments, QStringList({QStringLiteral("Open"), QStringLiteral("x")}));
    EXPECT_EQ(link->command(), QStringLiteral("open"));
    EXPECT_EQ(link->queryItem(QStringLiteral("text")), QStringLiteral("a b"));
    EXPECT_EQ(link->queryItem(QStringLiteral("y")), QString());
    EXPECT_FALSE(link->queryItem(QStringLiteral("z")));

    auto upper = LinkText::parse(QStringLiteral("VANTREL://awake/on"));
    ASSERT_TRUE(upper);
    EXPECT_EQ(upper->scheme, QStringLiteral("VANTREL"));

    for (const char* bad : {"", "no url at all", "vantrel://a b/c", "://x"})
        EXPECT_FALSE(LinkText::parse(QString::fromUtf8(bad))) << bad;
}

TEST(LinkText, DecodesSegmentsOrLeavesBrokenOnes) {
    EXPECT_EQ(decodeLinkSegment(QStringLiteral("My%20Strip")), QStringLiteral("My Strip"));
    EXPECT_EQ(decodeLinkSegment(QStringLiteral("caf%C3%A9")), QStringLiteral("caf\u00E9"));
    EXPECT_EQ(decodeLinkSegment(QStringLiteral("50%")), QStringLiteral("50%"));
    EXPECT_EQ(decodeLinkSegment(QStringLiteral("%zz")), QStringLiteral("%zz"));
    EXPECT_EQ(decodeLinkSegment(QStringLiteral("%FF")), QStringLiteral("%FF"));
}

TEST(URLCommand, ParsesWindowLinks) {
    struct Case {
        const char* link;
        std::optional<URLCommand> expected;
    };
    const Case cases[] = {
        {"vantrel://windows/on", URLCommand::setOn(true)},
        {"vantrel://windows/OFF/ignored", URLCommand::setOn(false)},
        {"vantrel://windows/focus/left", URLCommand::action(A::focusLeft)},
        {"vantrel://windows/focus/7", URLCommand::action(A::focus7)},
        {"vantrel://windows/width/Centre", URLCommand::action(A::centerColumn)},
        {"vantrel://windows/width/center", URLCommand::action(A::centerColumn)},
        {"vantrel://windows/move/display", URLCommand::action(A::moveToNextDisplay)},
        {"vantrel://windows/fill/grid", URLCommand::action(A::grid)},
        {"vantrel://windows/stack/heights", URLCommand::action(A::equalizeHeights)},
        {"vantrel://windows/overview", URLCommand::action(A::overview)},
        {"vantrel://windows/search", URLCommand::action(A::search)},
        {"vantrel://windows/pause", URLCommand::action(A::togglePause)},
        {"vantrel://windows/strip/My%20Strip", URLCommand::applyStrip(QStringLiteral("My Strip"))},
        {"vantrel://windows/layout/Work", URLCommand::applyStrip(QStringLiteral("Work"))},
        {"vantrel://windows/strip", std::nullopt},
        {"vantrel://windows/overview/now", std::nullopt},
        {"vantrel://windows/focus", std::nullopt},
        {"vantrel://windows/focus/0", std::nullopt},
        {"vantrel://windows", std::nullopt},
        {"vantrel://Windows/on", std::nullopt},
        {"Vantrel://windows/on", std::nullopt},
        {"other://windows/on", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(URLCommand::parse(QString::fromUtf8(c.link)), c.expected) << c.link;
}

TEST(URLCommand, KindsAndPayloads) {
    auto strip = URLCommand::applyStrip(QStringLiteral("A"));
    EXPECT_EQ(strip.kind(), URLCommand::Kind::applyStrip);
    EXPECT_EQ(strip.stripName(), QStringLiteral("A"));
    EXPECT_FALSE(strip.stripAction());
    EXPECT_EQ(URLCommand::setOn(true).on(), true);
    EXPECT_EQ(URLCommand::action(A::wider).stripAction(), A::wider);
    EXPECT_EQ(URLCommand::stripAction(QStringLiteral("width"), QStringLiteral("33")), A::width33);
    EXPECT_FALSE(URLCommand::stripAction(QStringLiteral("width"), QStringLiteral("40")));
}

} // namespace
