#include "kit/ui/notices.h"

#include "kit/base/virtual_main_loop.h"
#include "kit/ui/brand_colors.h"
#include "kit/ui/vantrel_toast.h"
#include "kit/ui/view_test_support.h"

#include <gmock/gmock.h>

namespace vantrel {
namespace {

TEST(ToolNotice, KindsCarrySymbolColourAndWord) {
    struct Row {
        ToolNotice::Kind kind;
        QString symbol;
        const DynamicColor& color;
        QString word;
    };
    const Row rows[] = {
        {ToolNotice::Kind::warning, "exclamationmark.triangle.fill", brand::warning(), "Warning"},
        {ToolNotice::Kind::problem, "xmark.octagon.fill", brand::danger(), "Problem"},
        {ToolNotice::Kind::info, "info.circle.fill", brand::info(), "Note"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(ToolNotice::symbol(r.kind), r.symbol);
        EXPECT_EQ(&ToolNotice::color(r.kind), &r.color);
        EXPECT_EQ(ToolNotice::word(r.kind), r.word);
    }
    EXPECT_DOUBLE_EQ(ToolNotice::fillOpacity(ColorScheme::dark), 0.13);
    EXPECT_DOUBLE_EQ(ToolNotice::fillOpacity(ColorScheme::light), 0.09);
    EXPECT_DOUBLE_EQ(ToolNotice::borderOpacity(ColorScheme::dark), 0.26);
    EXPECT_DOUBLE_EQ(ToolNotice::borderOpacity(ColorScheme::light), 0.22);
}

TEST(ToolNotice, TitleAndMessageTonesAndAccessibilityLabel) {
    ToolNotice withTitle(ToolNotice::Kind::problem, QString("Helper stopped"), "Reinstall it.");
    EXPECT_EQ(withTitle.messageLabel()->currentColor(), toneColor(Tone::secondary, colorScheme(&withTitle)));
    EXPECT_EQ(withTitle.textColumn()->accessibleName(), "Problem: Helper stopped. Reinstall it.");
    ToolNotice plain(ToolNotice::Kind::info, std::nullopt, "Works best with a trackpad.");
    testing::showAt(&withTitle, 400, ColorScheme::dark);
    testing::showAt(&plain, 400);
    EXPECT_EQ(plain.titleLabel(), nullptr);
    EXPECT_EQ(plain.messageLabel()->currentColor(), toneColor(Tone::primary, colorScheme(&plain)));
    EXPECT_EQ(plain.textColumn()->accessibleName(), "Note: Works best with a trackpad.");
}

TEST(ToolNotice, ButtonsDismissAndArrangement) {
    int primary = 0, secondary = 0, dismissed = 0;
    ToolNotice none(ToolNotice::Kind::warning, std::nullopt, "No buttons.");
    EXPECT_EQ(none.primaryButton(), nullptr);
    EXPECT_EQ(none.dismissButton(), nullptr);

    ToolNotice onlySecondary(ToolNotice::Kind::warning, std::nullopt, "One button.", std::nullopt,
                             ToolNotice::Action{"Later", [&] { ++secondary; }});
    testing::showAt(&onlySecondary, 500);
    auto* later = onlySecondary.secondaryButton();
    EXPECT_EQ(testing::positionIn(later, &onlySecondary).x() + later->width(), 500 - 14);

    ToolNotice both(ToolNotice::Kind::warning, QString("Title"), "Two buttons.",
                    ToolNotice::Action{"Open System Settings", [&] { ++primary; }},
                    ToolNotice::Action{"Quit & Reopen", [&] { ++secondary; }}, [&] { ++dismissed; });
    testing::showAt(&both, 600);
    EXPECT_FALSE(both.buttonsStacked());
    EXPECT_LT(both.secondaryButton()->x(), both.primaryButton()->x()) << "secondary, then primary";
    EXPECT_EQ(both.dismissButton()->toolTip(), "Dismiss");
    testing::click(both.primaryButton());
    testing::click(both.secondaryButton());
    testing::click(both.dismissButton());
    EXPECT_EQ(primary, 1);
    EXPECT_EQ(secondary, 1);
    EXPECT_EQ(dismissed, 1);
    testing::saveScreenshot(&both, "notice_wide");

    testing::showAt(&both, 220);
    EXPECT_TRUE(both.buttonsStacked());
    EXPECT_LT(testing::positionIn(both.secondaryButton(), &both).y(), testing::positionIn(both.primaryButton(), &both).y());
    EXPECT_EQ(testing::positionIn(both.primaryButton(), &both).x() + both.primaryButton()->width(), 220 - 14);
    testing::saveScreenshot(&both, "notice_narrow");
}

struct PermissionFixture : ::testing::Test {
    VirtualMainLoop loop;
    DisplayPreferences prefs{true, false};
    VantrelToast toast{loop, &prefs};
    int requests = 0, starts = 0, quits = 0;
    bool startSucceeds = true;
    ViewEnvironment env;

    void SetUp() override {
        env.toast = &toast;
        env.relaunch = {[this] {
                            ++starts;
                            return startSucceeds;
                        },
                        [this] { ++quits; }};
    }
};

TEST_F(PermissionFixture, ButtonsFollowTheNeedForRelaunch) {
    PermissionNotice relaunching({"Screen Recording", "Lets Vantrel see the screen.", true}, ToolID::screenShareShield,
                                 std::nullopt, [&] { ++requests; }, env);
    EXPECT_EQ(relaunching.titleLabel()->text(), "Screen Share Shield needs Screen Recording");
    EXPECT_EQ(relaunching.messageLabel()->text(), "Lets Vantrel see the screen.");
    ASSERT_NE(relaunching.secondaryButton(), nullptr);
    EXPECT_EQ(relaunching.secondaryButton()->text(), "Quit & Reopen");
    EXPECT_EQ(relaunching.primaryButton()->text(), "Open System Settings");
    EXPECT_EQ(relaunching.dismissButton(), nullptr);
    EXPECT_EQ(relaunching.kind(), ToolNotice::Kind::warning);
    testing::showAt(&relaunching, 640);
    testing::saveScreenshot(&relaunching, "permission_notice");

    PermissionNotice plain({"Accessibility", "Lets Vantrel move windows.", false}, ToolID::windowSnapping,
                           QString("Snapping needs it to move windows."), [&] { ++requests; }, env);
    EXPECT_EQ(plain.secondaryButton(), nullptr);
    EXPECT_EQ(plain.messageLabel()->text(), "Snapping needs it to move windows.");
    testing::showAt(&plain, 640);
    testing::click(plain.primaryButton());
    EXPECT_EQ(requests, 1);
}

TEST_F(PermissionFixture, QuitAndReopenQuitsOnlyOnceTheNewCopyStarted) {
    PermissionNotice notice({"Input Monitoring", "Lets Vantrel see key presses.", true}, ToolID::keyboardSounds,
                            std::nullopt, [&] { ++requests; }, env);
    testing::showAt(&notice, 640);
    startSucceeds = false;
    testing::click(notice.secondaryButton());
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(quits, 0) << "stays running when the new copy did not start";
    ASSERT_TRUE(toast.queue().current().has_value());
    EXPECT_EQ(toast.queue().current()->item.text, QString::fromUtf8(kRelaunchFailedText));
    EXPECT_EQ(requests, 0);

    startSucceeds = true;
    testing::click(notice.secondaryButton());
    EXPECT_EQ(quits, 1);
}

TEST(NoticeStack, TakesNoSpaceWithoutNotices) {
    NoticeStack stack;
    EXPECT_FALSE(stack.hasVisibleNotice());
    EXPECT_TRUE(stack.isHidden());
    auto* a = new ToolNotice(ToolNotice::Kind::info, std::nullopt, "A");
    auto* b = new ToolNotice(ToolNotice::Kind::info, std::nullopt, "B");
    stack.addNotice(a);
    stack.addNotice(b);
    EXPECT_FALSE(stack.isHidden());
    testing::showAt(&stack, 400);
    EXPECT_EQ(b->y() - (a->y() + a->height()), 10);
    a->hide();
    b->hide();
    EXPECT_TRUE(stack.isHidden());
    b->show();
    EXPECT_FALSE(stack.isHidden());
    delete b;
    EXPECT_TRUE(stack.isHidden());
}

} // namespace
} // namespace vantrel
