#include "tools/gestures/gestures_test_support.h"

#include "kit/testing/test_environment.h"
#include "kit/ui/settings_rows.h"
#include "kit/ui/tool_page.h"
#include "kit/ui/widgets.h"
#include "tools/gestures/gestures_page.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QGraphicsOpacityEffect>
#include <QVariantAnimation>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

using testing::GesturesRig;

QWidget* show(GesturesRig& rig, const char* shot, std::optional<PageTabID> tab = std::nullopt) {
    if (tab) rig.defaults.setValue(QStringLiteral("page.tab.gestures"), rawValue(*tab));
    QWidget* page = makeGesturesPage(*rig.store, &rig.defaults);
    page->resize(820, 1000);
    page->show();
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        rig.processes->waitForAll();
        rig.loop.runPending();
    }
    QApplication::processEvents();
    page->grab().save(vantrel::testing::screenshotDir() + QStringLiteral("/gestures_%1.png").arg(QLatin1String(shot)));
    return page;
}

bool hasText(QWidget* page, const QString& text) {
    for (QLabel* label : page->findChildren<QLabel*>())
        if (label->isVisibleTo(page) && label->text().contains(text)) return true;
    for (QAbstractButton* b : page->findChildren<QAbstractButton*>())
        if (b->isVisibleTo(page) && b->text().contains(text)) return true;
    return false;
}

TEST(GesturesPage, TheSpringComesToRestWithASmallOvershoot) {
    EXPECT_EQ(springPosition(0), 0.0);
    EXPECT_EQ(springPosition(kSpringSettles), 1.0);
    double peak = 0;
    for (double t = 0; t < kSpringSettles; t += 0.005) peak = std::max(peak, springPosition(t));
    // Damping 0.85 overshoots by e^(-pi 0.85 / sqrt(1 - 0.85^2)), about 0.6 %.
    EXPECT_NEAR(peak, 1.0063, 0.001);
    EXPECT_NEAR(springPosition(kSpringSettles - 0.001), 1.0, 0.001);
    EXPECT_GT(springPosition(0.25), 0.85); // most of the way in half the response
}

// The bottom edge's options fade in and out on the spring when its toggle
// changes; a change from elsewhere just shows the result.
TEST(GesturesPage, TheBottomEdgeOptionsFadeWithTheirToggleOnly) {
    GesturesRig rig;
    std::unique_ptr<QWidget> page(show(rig, "edges_media_on", PageTabID::use));
    auto settle = [&] {
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            rig.loop.runPending();
        }
    };
    auto mediaToggle = [&]() -> ToggleSwitch* {
        for (auto* row : page->findChildren<SettingsToggleRow*>())
            if (hasText(row, QStringLiteral("Bottom edge: skip tracks"))) return row->toggle();
        return nullptr;
    };
    auto motion = [&]() -> QVariantAnimation* {
        auto* options = page->findChild<QWidget*>(QStringLiteral("mediaOptions"));
        return options ? options->findChild<QVariantAnimation*>(QStringLiteral("mediaMotion")) : nullptr;
    };
    ASSERT_TRUE(page->findChild<QWidget*>(QStringLiteral("mediaOptions")));
    EXPECT_FALSE(motion());

    ASSERT_TRUE(mediaToggle());
    mediaToggle()->click();
    settle();
    EXPECT_FALSE(rig.store->settings().mediaStrip);
    ASSERT_TRUE(motion()); // leaving: still there, fading
    auto* options = page->findChild<QWidget*>(QStringLiteral("mediaOptions"));
    auto* fade = qobject_cast<QGraphicsOpacityEffect*>(options->graphicsEffect());
    ASSERT_TRUE(fade);
    EXPECT_EQ(fade->opacity(), 1.0);
    motion()->setCurrentTime(motion()->duration());
    EXPECT_FALSE(options->isVisibleTo(page.get()));

    mediaToggle()->click();
    settle();
    EXPECT_TRUE(rig.store->settings().mediaStrip);
    ASSERT_TRUE(motion()); // entering: from nothing
    options = page->findChild<QWidget*>(QStringLiteral("mediaOptions"));
    fade = qobject_cast<QGraphicsOpacityEffect*>(options->graphicsEffect());
    ASSERT_TRUE(fade);
    EXPECT_EQ(fade->opacity(), 0.0);
    motion()->setCurrentTime(90);
    EXPECT_GT(fade->opacity(), 0.2);
    EXPECT_LT(fade->opacity(), 0.8);
    QApplication::processEvents();
    page->grab().save(vantrel::testing::screenshotDir() + QStringLiteral("/gestures_edges_media_fading_in.png"));
    motion()->setCurrentTime(motion()->duration());
    QApplication::processEvents();
    page->grab().save(vantrel::testing::screenshotDir() + QStringLiteral("/gestures_edges_media_faded_in.png"));
    EXPECT_TRUE(options->isVisibleTo(page.get()));
    EXPECT_FALSE(options->graphicsEffect());

    // Off from elsewhere (the menu, a link): no options, nothing moving.
    auto s = rig.store->settings();
    s.mediaStrip = false;
    rig.store->setSettings(s);
    settle();
    EXPECT_FALSE(page->findChild<QWidget*>(QStringLiteral("mediaOptions")));
}

TEST(GesturesPage, ShowsEachFace) {
    {
        GesturesRig rig(nlohmann::json::array(), false);
        std::unique_ptr<QWidget> page(show(rig, "no_trackpad"));
        EXPECT_TRUE(hasText(page.get(), QStringLiteral("No trackpad connected")));
    }
    {
        GesturesRig rig(nlohmann::json::array({nlohmann::json{{"id", 1}}}), false);
        std::unique_ptr<QWidget> page(show(rig, "permission"));
        EXPECT_TRUE(hasText(page.get(), QStringLiteral("Let Vantrel use your trackpad's edges")));
    }
    {
        GesturesRig rig;
        std::unique_ptr<QWidget> page(show(rig, "edges_and_corners", PageTabID::use));
        EXPECT_EQ(gesturesStatusText(*rig.store), QStringLiteral("On · Built-in Trackpad"));
        EXPECT_TRUE(hasText(page.get(), QStringLiteral("Bottom edge: skip tracks")));
        EXPECT_TRUE(hasText(page.get(), QStringLiteral("Touch your trackpad to try it.")));
        EXPECT_EQ(rig.store->previewViewers(), 1);
    }
    {
        GesturesRig rig;
        auto settings = rig.store->settings();
        settings.quietApps = {QStringLiteral("com.example.game")};
        rig.store->setSettings(settings);
        rig.windows->activate(502);
        rig.loop.runPending();
        std::unique_ptr<QWidget> page(show(rig, "quiet_app_notice", PageTabID::settings));
        EXPECT_EQ(gesturesStatusText(*rig.store), QStringLiteral("On · Paused while Game is in front"));
        EXPECT_TRUE(hasText(page.get(), QStringLiteral("Off right now")));
        EXPECT_TRUE(hasText(page.get(), QStringLiteral("Edit…")));
        EXPECT_TRUE(hasText(page.get(), QStringLiteral("Freeze pointer")));
    }
}

TEST(GesturesPage, HeldBackCornerAndShortcutCorner) {
    GesturesRig rig;
    rig.shortcutsOutput = "Lights\nMorning\n";
    auto settings = rig.store->settings();
    settings.topRight.action = CornerAction::captureArea;
    settings.bottomLeft = {CornerAction::shortcut, QStringLiteral("Gone"), {}};
    rig.store->setSettings(settings);
    std::unique_ptr<QWidget> page(show(rig, "corners_not_available", PageTabID::use));
    EXPECT_TRUE(hasText(page.get(), QStringLiteral("Not available in this version. Choose another action.")));
    QComboBox* topRight = page->findChild<QWidget*>(QStringLiteral("topRight"))->findChild<QComboBox*>(QStringLiteral("action"));
    ASSERT_NE(topRight, nullptr);
    EXPECT_EQ(topRight->currentText(), QStringLiteral("Take a screenshot (not available)"));
    EXPECT_EQ(shortcutChoices(rig.store->shortcutNames(), QStringLiteral("Gone")), (QStringList{"Gone", "Lights", "Morning"}));
    const CornerMenu menu = cornerMenu(CornerSetting{}, false);
    EXPECT_EQ(std::count(menu.offered.begin(), menu.offered.end(), CornerAction::topUp), 0);
    EXPECT_EQ(std::count(menu.offered.begin(), menu.offered.end(), CornerAction::copyText), 0);
}

TEST(GesturesPage, PreviewZonesAndLighting) {
    const auto zones = previewZones(TrackpadGesturesSettings{}, 1.6);
    QStringList titles;
    for (const auto& z : previewLegend(zones)) titles << z.title;
    EXPECT_EQ(titles, (QStringList{"Bottom: tracks", "Left: brightness", "Right: volume", "2 corners"}));
    EXPECT_NEAR(zones[0].rect.height(), 0.08, 1e-9);
    EXPECT_NEAR(zones[3].rect.width(), 0.12, 1e-9);
    EXPECT_NEAR(zones[3].rect.height(), 0.192, 1e-9);
    EXPECT_EQ(zones[3].title, QStringLiteral("Top left: play or pause"));
    TrackpadGesturesSettings none;
    none.leftEdge = none.rightEdge = SideAction::off;
    none.mediaStrip = false;
    none.topLeft = none.topRight = {};
    EXPECT_TRUE(previewZones(none, 1.6).empty());
    // A top corner over a whole-edge strip: both light.
    int lit = 0;
    for (const auto& z : zones) lit += z.contains(0.01, 0.99);
    EXPECT_EQ(lit, 2);
    EXPECT_FALSE(zones[1].contains(0.05, 0.5)); // right edge of the left strip is outside
    EXPECT_EQ(previewAspect({TrackpadDevice{1, true, 100, 0}}), 1.6);
}

TEST(GesturesPage, PreviewWithFingers) {
    GesturesRig rig(nlohmann::json::array({nlohmann::json{{"id", 1}}}), true, R"({"isOn": true, "backlightEdge": true})");
    rig.defaults.setValue(QStringLiteral("page.tab.gestures"), QStringLiteral("use"));
    std::unique_ptr<QWidget> page(makeGesturesPage(*rig.store, &rig.defaults));
    page->resize(820, 1000);
    page->show();
    QApplication::processEvents();
    rig.frame(1, {{1, 3, 0.02f, 0.5f, 1}, {2, 3, 0.5f, 0.03f, 1}});
    rig.settle();
    QApplication::processEvents();
    rig.loop.runPending();
    QApplication::processEvents();
    EXPECT_EQ(rig.store->previewTouches().size(), 2u);
    EXPECT_TRUE(hasText(page.get(), QStringLiteral("The zone under your finger lights up.")));
    page->grab().save(vantrel::testing::screenshotDir() + QStringLiteral("/gestures_preview_fingers.png"));
    page.reset();
    QApplication::processEvents();
    EXPECT_EQ(rig.store->previewViewers(), 0);
    EXPECT_TRUE(rig.store->previewTouches().empty());
}

} // namespace
} // namespace vantrel
