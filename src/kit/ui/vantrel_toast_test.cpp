#include "kit/ui/vantrel_toast.h"

#include "kit/base/virtual_main_loop.h"
#include "kit/ui/floating_panel.h"
#include "kit/ui/view_test_support.h"
#include "kit/ui/widgets.h"

#include <QGuiApplication>
#include <gmock/gmock.h>

namespace vantrel {
namespace {

ToastMessage message(const QString& text, std::optional<ToastAction> action = std::nullopt) {
    return {text, QStringLiteral("checkmark.circle.fill"), std::move(action), nullptr};
}

struct ToastFixture : ::testing::Test {
    VirtualMainLoop loop;
    DisplayPreferences prefs{true, false}; // no fades unless a test wants them
    VantrelToast toast{loop, &prefs};

    QString shownText() const {
        auto* view = toast.noticeView();
        return toast.isPanelVisible() && view ? view->textLabel()->text() : QString();
    }
};

TEST_F(ToastFixture, DisplayTimesOnVirtualTime) {
    struct Row {
        ToastPriority priority;
        bool withAction;
        double seconds;
    };
    const Row rows[] = {{ToastPriority::normal, false, 3},
                        {ToastPriority::normal, true, 6},
                        {ToastPriority::important, false, 4},
                        {ToastPriority::important, true, 7}};
    for (const auto& r : rows) {
        std::optional<ToastAction> action;
        if (r.withAction) action = ToastAction{QStringLiteral("Show"), [] {}};
        toast.show(message("Hello", action), r.priority, std::nullopt, false);
        loop.advance(r.seconds - 0.01);
        EXPECT_TRUE(toast.isPanelVisible()) << r.seconds;
        loop.advance(0.02);
        EXPECT_FALSE(toast.isPanelVisible()) << r.seconds;
    }
}

TEST_F(ToastFixture, NormalToastWaitsBehindImportantOneWithActionAndIsShownAfterIt) {
    toast.show(message("Important", ToastAction{QStringLiteral("Undo"), [] {}}), ToastPriority::important,
               std::nullopt, false);
    toast.show(message("Normal"), ToastPriority::normal, std::nullopt, false);
    EXPECT_EQ(shownText(), "Important");
    loop.advance(7.01);
    EXPECT_EQ(shownText(), "Normal");
    loop.advance(3.0);
    EXPECT_FALSE(toast.isPanelVisible());
}

TEST_F(ToastFixture, ToastWaitingBehindAStayingToastIsDroppedAfterEightSeconds) {
    toast.show(message("Recording"), ToastPriority::important, QStringLiteral("recorder"), true);
    toast.show(message("Copied"), ToastPriority::normal, std::nullopt, false);
    loop.advance(60);
    EXPECT_EQ(shownText(), "Recording") << "a staying toast has no timer";
    toast.dismiss(QStringLiteral("recorder"));
    EXPECT_FALSE(toast.isPanelVisible());
    EXPECT_FALSE(toast.queue().waiting().has_value());
}

TEST_F(ToastFixture, LateTimerOfReplacedToastNeverEndsItsSuccessor) {
    toast.show(message("First"), ToastPriority::normal, std::nullopt, false);
    loop.advance(2);
    toast.show(message("Second"), ToastPriority::normal, std::nullopt, false);
    loop.advance(1.5); // the first toast's 3 s would have ended here
    EXPECT_EQ(shownText(), "Second");
    loop.advance(1.6);
    EXPECT_FALSE(toast.isPanelVisible());
}

TEST_F(ToastFixture, ActionButtonRunsActionThenEndsAndCloseOnlyEnds) {
    int runs = 0;
    toast.show(message("Important", ToastAction{QStringLiteral("Show"), [&] { ++runs; }}), ToastPriority::important,
               std::nullopt, false);
    toast.show(message("Waiting"), ToastPriority::normal, std::nullopt, false);
    testing::saveScreenshot(toast.panel(), "toast_with_action");
    testing::click(toast.noticeView()->actionButton());
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(shownText(), "Waiting") << "ending shows the waiting toast";
    testing::click(toast.noticeView()->closeButton());
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(toast.isPanelVisible());
}

TEST_F(ToastFixture, PanelIsFloatingNonActivatingAndAnnouncesText) {
    toast.show(message("Snippet copied."), ToastPriority::normal, std::nullopt, false);
    FloatingPanel* panel = toast.panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(panel->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(panel->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(panel->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_FALSE(panel->passesClicks());
    EXPECT_EQ(panel->windowTitle(), "Vantrel");
    EXPECT_EQ(panel->lastAnnouncement(), "Snippet copied.");
    EXPECT_EQ(panel->lastAnnouncementPriority(), 90);
    EXPECT_EQ(toast.noticeView()->actionButton(), nullptr);
    EXPECT_EQ(toast.noticeView()->closeButton()->accessibleName(), "Close");
    // The one panel is reused.
    toast.show(message("Again"), ToastPriority::normal, std::nullopt, false);
    EXPECT_EQ(toast.panel(), panel);
}

TEST_F(ToastFixture, LongTextWrapsAtThreeHundredSixtyPoints) {
    toast.show(message(QString("A long message about a display that now uses another mode. ").repeated(4)),
               ToastPriority::normal, std::nullopt, false);
    auto* label = toast.noticeView()->textLabel();
    EXPECT_LE(label->width(), 360);
    EXPECT_GT(label->height(), QFontMetrics(label->font()).height() * 2);
    testing::saveScreenshot(toast.panel(), "toast_long_text");
}

TEST(ToastPlacement, GoesBelowTheTopOfTheScreenUnderThePointer) {
    VirtualMainLoop loop;
    DisplayPreferences prefs{true, false};
    int asked = 0;
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    VantrelToast toast(loop, &prefs, [&] {
        ++asked;
        return screen;
    });
    toast.show(message("Display uses 1920 × 1080 now."), ToastPriority::normal, std::nullopt, false);
    EXPECT_EQ(asked, 1);
    QRect frame = toast.panel()->geometry();
    QRect visible = screen->availableGeometry();
    EXPECT_EQ(frame.top(), visible.top() + 12);
    EXPECT_NEAR(frame.center().x(), visible.center().x(), 1);

    // A message that names its screen does not ask for the pointer's.
    ToastMessage onScreen = message("Brightness 50%");
    onScreen.screen = screen;
    toast.show(onScreen, ToastPriority::normal, std::nullopt, false);
    EXPECT_EQ(asked, 1);
}

TEST(ToastFrame, StaysInsideTheVisibleArea) {
    struct Row {
        QSize fitting;
        QRect visible;
        QRect expected;
    };
    const Row rows[] = {
        // centred, 12 below the top of the visible area
        {{300, 50}, {0, 25, 1000, 700}, {350, 37, 300, 50}},
        // never wider than the visible width minus 24
        {{900, 50}, {0, 0, 500, 400}, {12, 12, 476, 50}},
        // a second screen to the right
        {{200, 40}, {1000, 0, 800, 600}, {1300, 12, 200, 40}},
        // taller than the area: raised so it does not leave it below
        {{200, 500}, {0, 0, 400, 300}, {100, -200, 200, 500}},
        // no screen at all
        {{200, 40}, {}, {0, -40, 0, 40}},
    };
    for (const auto& r : rows) EXPECT_EQ(VantrelToast::frameFor(r.fitting, r.visible), r.expected);
}

TEST(ToastLook, ReduceTransparencyMakesTheCapsuleOpaque) {
    for (bool reduce : {false, true}) {
        ToastNoticeView view(message("Muted"), reduce, [] {}, [] {});
        EXPECT_EQ(view.isOpaque(), reduce);
        testing::showAt(&view, view.sizeHint().width(), ColorScheme::dark);
        testing::saveScreenshot(&view, reduce ? "toast_opaque_dark" : "toast_material_dark");
    }
}

TEST(ToastMotion, FadesOnlyWithoutReduceMotion) {
    VirtualMainLoop loop;
    DisplayPreferences prefs;
    VantrelToast toast(loop, &prefs);
    toast.show(message("Fading"), ToastPriority::normal, std::nullopt, false);
    EXPECT_LT(toast.panel()->windowOpacity(), 0.01);
    loop.advance(0.2);
    EXPECT_DOUBLE_EQ(toast.panel()->windowOpacity(), 1.0);
    toast.dismiss();
    EXPECT_TRUE(toast.isPanelVisible()) << "fading out";
    loop.advance(0.25);
    EXPECT_FALSE(toast.isPanelVisible());

    prefs.reduceMotion = true;
    toast.show(message("Still"), ToastPriority::normal, std::nullopt, false);
    EXPECT_DOUBLE_EQ(toast.panel()->windowOpacity(), 1.0);
    toast.dismiss();
    EXPECT_FALSE(toast.isPanelVisible());
}

} // namespace
} // namespace vantrel
