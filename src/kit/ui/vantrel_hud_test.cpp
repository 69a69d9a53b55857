#include "kit/ui/vantrel_hud.h"

#include "kit/base/virtual_main_loop.h"
#include "kit/ui/brand_colors.h"
#include "kit/ui/floating_panel.h"
#include "kit/ui/view_test_support.h"
#include "kit/ui/widgets.h"

#include <QGuiApplication>
#include <gmock/gmock.h>

namespace vantrel {
namespace {

HudRequest volume(int percent, std::optional<double> level, double duration = 1.6) {
    return {QStringLiteral("Music %1%").arg(percent), QStringLiteral("speaker.wave.2"),
            DynamicColor::fixed(Qt::white), std::nullopt, level, brand::accentColor(), nullptr, duration};
}

TEST(HudModel, MarksOnlyRealChanges) {
    HudModel model;
    EXPECT_EQ(model.symbol(), "checkmark.circle.fill");
    EXPECT_FALSE(model.detail().has_value());
    EXPECT_FALSE(model.level().has_value());
    int notified = 0;
    model.onChange = [&] { ++notified; };
    model.setTitle("Brightness");
    model.setTitle("Brightness");
    model.setLevel(0.5);
    model.setLevel(0.5);
    model.setDetail(std::nullopt);
    EXPECT_EQ(notified, 2);
    EXPECT_EQ(model.changeCount(), 2);
}

TEST(HudModel, LevelClampsAndAnnouncementJoinsDetail) {
    const std::pair<double, double> levels[] = {{-0.3, 0.0}, {0.0, 0.0}, {0.42, 0.42}, {1.0, 1.0}, {1.7, 1.0}};
    for (auto [in, out] : levels) EXPECT_DOUBLE_EQ(HudModel::clampedLevel(in), out);
    HudModel model;
    model.setTitle("Keyboard Sounds");
    EXPECT_EQ(model.announcement(), "Keyboard Sounds");
    model.setDetail(QStringLiteral("Off"));
    EXPECT_EQ(model.announcement(), "Keyboard Sounds, Off");
}

TEST(HudFrame, EightyPointsAboveTheBottomCentred) {
    EXPECT_EQ(VantrelHUD::frameFor({200, 120}, {0, 25, 1000, 700}), QRect(400, 525, 200, 120));
    EXPECT_EQ(VantrelHUD::frameFor({200, 120}, {1000, 0, 800, 600}), QRect(1300, 400, 200, 120));
}

struct HudFixture : ::testing::Test {
    VirtualMainLoop loop;
    DisplayPreferences prefs;
    VantrelHUD hud{loop, &prefs};
};

TEST_F(HudFixture, RepeatedShowsKeepOneHudAndHideAfterTheLast) {
    hud.show(volume(40, 0.4));
    FloatingPanel* panel = hud.panel();
    HudView* view = hud.view();
    loop.advance(1.0);
    hud.show(volume(50, 0.5));
    loop.advance(1.0);
    hud.show(volume(60, 0.6));
    EXPECT_EQ(hud.panel(), panel);
    EXPECT_EQ(hud.view(), view) << "the view is updated in place";
    EXPECT_EQ(view->titleLabel()->text(), "Music 60%");
    loop.advance(1.5);
    EXPECT_TRUE(hud.isPanelVisible());
    EXPECT_DOUBLE_EQ(panel->windowOpacity(), 1.0);
    loop.advance(0.2); // 1.6 s after the last show the fade starts
    EXPECT_LT(panel->windowOpacity(), 1.0);
    loop.advance(0.35);
    EXPECT_FALSE(hud.isPanelVisible());
}

TEST_F(HudFixture, ShowDuringFadeBringsItBack) {
    hud.show(volume(40, 0.4, 1.0));
    loop.advance(1.15); // fading out
    ASSERT_TRUE(hud.isPanelVisible());
    double during = hud.panel()->windowOpacity();
    EXPECT_LT(during, 1.0);
    hud.show(volume(45, 0.45, 1.0));
    loop.advance(0.5);
    EXPECT_TRUE(hud.isPanelVisible());
    EXPECT_DOUBLE_EQ(hud.panel()->windowOpacity(), 1.0);
    loop.advance(0.6 + 0.35);
    EXPECT_FALSE(hud.isPanelVisible());
}

TEST_F(HudFixture, PlacedNearTheBottomOfTheScreen) {
    hud.show(volume(30, 0.3));
    QScreen* screen = QGuiApplication::primaryScreen();
    QRect visible = screen->availableGeometry();
    QRect frame = hud.panel()->geometry();
    EXPECT_EQ(frame.bottom() + 1, visible.bottom() + 1 - 80);
    EXPECT_NEAR(frame.center().x(), visible.center().x(), 1);
}

TEST_F(HudFixture, ReduceMotionShowsAndHidesWithoutFading) {
    prefs.reduceMotion = true;
    hud.show(volume(40, 0.4, 1.0));
    EXPECT_DOUBLE_EQ(hud.panel()->windowOpacity(), 1.0);
    loop.advance(1.0);
    EXPECT_FALSE(hud.isPanelVisible());
}

TEST_F(HudFixture, HideWhenHiddenOnlyCancelsTimer) {
    hud.hide();
    EXPECT_EQ(hud.panel(), nullptr);
    hud.show(volume(10, 0.1, 5));
    prefs.reduceMotion = true;
    hud.hide();
    EXPECT_FALSE(hud.isPanelVisible());
    hud.hide();
    EXPECT_EQ(loop.timerCount(), 0u);
}

TEST_F(HudFixture, PanelPassesClicksAndDetailAndBarFollowTheRequest) {
    HudRequest r = volume(70, std::nullopt);
    hud.show(r);
    EXPECT_TRUE(hud.panel()->passesClicks());
    EXPECT_TRUE(hud.panel()->windowFlags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(hud.panel()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_FALSE(hud.view()->levelBar()->isVisibleTo(hud.view()));
    EXPECT_FALSE(hud.view()->detailLabel()->isVisibleTo(hud.view()));
    EXPECT_EQ(hud.panel()->lastAnnouncementPriority(), 50);

    r.detail = QStringLiteral("Built-in Display");
    r.level = 0.75;
    hud.show(r);
    EXPECT_TRUE(hud.view()->levelBar()->isVisibleTo(hud.view()));
    EXPECT_TRUE(hud.view()->detailLabel()->isVisibleTo(hud.view()));
    EXPECT_EQ(hud.panel()->lastAnnouncement(), "Music 70%, Built-in Display");
    EXPECT_GE(hud.view()->width(), 180);
    for (auto scheme : {ColorScheme::light, ColorScheme::dark}) {
        hud.view()->setPalette(makePalette(scheme));
        testing::saveScreenshot(hud.view(), scheme == ColorScheme::dark ? "hud_dark" : "hud_light");
    }
}

} // namespace
} // namespace vantrel
