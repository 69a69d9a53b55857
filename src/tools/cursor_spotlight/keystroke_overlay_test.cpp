#include "tools/cursor_spotlight/keystroke_overlay.h"

#include "kit/base/virtual_main_loop.h"
#include "kit/testing/test_environment.h"

#include <QDir>
#include <QGuiApplication>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

struct Strip {
    VirtualMainLoop loop;
    Screen screen{1, QRectF(0, 0, 900, 600), QRectF(0, 40, 900, 540), 1, std::nullopt};
    bool reduceMotion = false;
    KeystrokeOverlay overlay{{&loop, [this] { return std::vector{screen}; }, {}, [] { return QPointF(10, 10); }, {}, [this] { return reduceMotion; }}};
    std::vector<QString> labels() const {
        std::vector<QString> out;
        for (const auto& e : overlay.entries()) out.push_back(e.label);
        return out;
    }
};

TEST(KeystrokeOverlay, RepeatsCountAndANewChipAfterTheWindow) {
    Strip s;
    s.overlay.show("⌘ S");
    s.loop.advance(0.5);
    s.overlay.show("⌘ S");
    s.loop.advance(0.7);
    s.overlay.show("⌘ S");
    EXPECT_EQ(s.labels(), std::vector<QString>{QStringLiteral("⌘ S \u00D73")});
    s.loop.advance(0.9);
    s.overlay.show("⌘ S");
    EXPECT_EQ(s.labels().size(), 2u);
    s.overlay.show("⌘ Z");
    s.overlay.show("⌘ S");
    EXPECT_EQ(s.labels().back(), QStringLiteral("⌘ S")) << "another key breaks the repeat";
}

TEST(KeystrokeOverlay, FiveAtMostAndExpiryBetweenOnePointSixAndOnePointSeven) {
    Strip s;
    for (const char* key : {"A", "B", "C", "D", "E", "F", "G"}) s.overlay.show(QString::fromLatin1(key));
    EXPECT_EQ(s.labels(), (std::vector<QString>{"C", "D", "E", "F", "G"}));
    s.loop.advance(1.6);
    EXPECT_FALSE(s.overlay.entries().empty());
    s.loop.advance(0.105); // the tick at 1.7 s, give or take the timer's rounding
    EXPECT_TRUE(s.overlay.entries().empty());
    EXPECT_FALSE(s.overlay.hasExpiryTimer());
}

// (opacity, scale) of each drawn chip, in row order.
std::vector<std::pair<double, double>> looks(const KeystrokeOverlay& overlay) {
    std::vector<std::pair<double, double>> out;
    for (const auto& chip : overlay.chips()) out.emplace_back(chip.opacity, chip.scale);
    return out;
}

TEST(KeystrokeOverlay, ChipsFadeAndScaleInAndOutOnTheLoop) {
    Strip s;
    s.overlay.show("A");
    ASSERT_EQ(s.overlay.chips().size(), 1u);
    EXPECT_EQ(looks(s.overlay).front(), std::make_pair(0.0, 0.85));
    EXPECT_TRUE(s.overlay.isAnimating());
    s.loop.advance(0.075); // half way, eased out: 1 - 0.5²
    EXPECT_NEAR(looks(s.overlay).front().first, 0.75, 0.02);
    EXPECT_NEAR(looks(s.overlay).front().second, 0.85 + 0.15 * 0.75, 0.005);
    s.loop.advance(0.1);
    EXPECT_EQ(looks(s.overlay).front(), std::make_pair(1.0, 1.0));
    EXPECT_FALSE(s.overlay.isAnimating()) << "no frames once nothing moves";

    // A repeat replaces the entry: the old chip fades out in its place, the new one in after it.
    s.overlay.show("A");
    auto chips = s.overlay.chips();
    ASSERT_EQ(chips.size(), 2u);
    EXPECT_TRUE(chips[0].leaving);
    EXPECT_EQ(chips[1].label, QStringLiteral("A \u00D72"));
    EXPECT_EQ(looks(s.overlay), (std::vector<std::pair<double, double>>{{1.0, 1.0}, {0.0, 0.85}}));
    s.loop.advance(0.2);
    ASSERT_EQ(s.overlay.chips().size(), 1u);
    EXPECT_EQ(looks(s.overlay).front(), std::make_pair(1.0, 1.0));

    // Expiry: the entry goes at the 0.1 s tick past 1.6 s, its chip a moment later.
    s.loop.advance(1.53);
    EXPECT_TRUE(s.overlay.entries().empty());
    ASSERT_EQ(s.overlay.chips().size(), 1u);
    EXPECT_TRUE(s.overlay.chips().front().leaving);
    EXPECT_LT(s.overlay.chips().front().opacity, 1.0);
    s.loop.advance(0.15);
    EXPECT_TRUE(s.overlay.chips().empty());
    EXPECT_FALSE(s.overlay.isAnimating());
    EXPECT_EQ(s.loop.timerCount(), 0u);
}

TEST(KeystrokeOverlay, ReduceMotionShowsAndRemovesChipsAtOnce) {
    Strip s;
    s.reduceMotion = true;
    s.overlay.show("A");
    s.overlay.show("B");
    EXPECT_EQ(looks(s.overlay), (std::vector<std::pair<double, double>>{{1.0, 1.0}, {1.0, 1.0}}));
    EXPECT_FALSE(s.overlay.isAnimating());
    s.loop.advance(1.75);
    EXPECT_TRUE(s.overlay.chips().empty());
    EXPECT_EQ(s.loop.timerCount(), 0u);
}

TEST(KeystrokeOverlay, HideDropsFadingChipsWithThePanel) {
    Strip s;
    for (const char* key : {"A", "B", "C", "D", "E", "F"}) s.overlay.show(QString::fromLatin1(key));
    // The sixth pushed the first out: it fades at the head of the row.
    ASSERT_EQ(s.overlay.chips().size(), 6u);
    EXPECT_TRUE(s.overlay.chips().front().leaving);
    s.overlay.hide();
    EXPECT_TRUE(s.overlay.chips().empty());
    EXPECT_EQ(s.loop.timerCount(), 0u);
}

TEST(KeystrokeOverlay, PlacementAndFitting) {
    KeystrokeStyle style;
    EXPECT_EQ(KeystrokeOverlay::panelFrame(QRectF(0, 40, 900, 540), style), QRectF(24, 72, 852, 120));
    style.position = KeystrokeStyle::Position::topCenter;
    EXPECT_EQ(KeystrokeOverlay::panelFrame(QRectF(0, 40, 900, 540), style), QRectF(24, 580 - 120 - 24, 852, 120));
    const std::vector<QString> long_{QStringLiteral("⌘ Something long"), QStringLiteral("⌘ Another long one")};
    EXPECT_EQ(KeystrokeOverlay::fittingCount(long_, 1, 10000), 2u);
    EXPECT_EQ(KeystrokeOverlay::fittingCount(long_, 1, 200), 1u);
    const double scale = KeyChip::fittingScale(long_.back(), 1, 60);
    EXPECT_DOUBLE_EQ(scale, 0.3);
}

TEST(KeystrokeOverlay, StripAtEachPosition) {
    for (auto position : KeystrokeStyle::allPositions) {
        Strip s;
        s.overlay.style.position = position;
        for (const char* key : {"⌘ C", "⌘ V", "⇧ ⌘ 4"}) s.overlay.show(QString::fromUtf8(key));
        s.loop.advance(0.2); // the chips have faded in
        ASSERT_TRUE(s.overlay.panel());
        QWidget* panel = s.overlay.panel();
        panel->setAttribute(Qt::WA_TranslucentBackground, false);
        panel->setStyleSheet(QStringLiteral("background: #5a6f9a;"));
        panel->resize(852, 120);
        QGuiApplication::processEvents();
        QDir().mkpath(testing::screenshotDir());
        panel->grab().save(QDir(testing::screenshotDir()).filePath(QStringLiteral("keystroke_strip_") +
                                                                  rawValue(position) + QStringLiteral(".png")));
        s.overlay.hide();
        EXPECT_FALSE(s.overlay.isShown());
    }
}

TEST(KeystrokeOverlay, StripWhileAChipFadesInAndAnotherOut) {
    Strip s;
    for (const char* key : {"⌘ C", "⌘ V", "⇧ ⌘ 4", "⌘ Z", "⌘ X"}) s.overlay.show(QString::fromUtf8(key));
    s.loop.advance(0.3);
    s.overlay.show(QStringLiteral("⌘ A"));
    s.loop.advance(0.05);
    QWidget* panel = s.overlay.panel();
    ASSERT_TRUE(panel);
    panel->setAttribute(Qt::WA_TranslucentBackground, false);
    panel->setStyleSheet(QStringLiteral("background: #5a6f9a;"));
    panel->resize(852, 120);
    QGuiApplication::processEvents();
    const auto chips = s.overlay.chips();
    ASSERT_EQ(chips.size(), 6u);
    EXPECT_TRUE(chips.front().leaving);
    EXPECT_GT(chips.back().opacity, 0.0);
    EXPECT_LT(chips.back().opacity, 1.0);
    QDir().mkpath(testing::screenshotDir());
    panel->grab().save(QDir(testing::screenshotDir()).filePath(QStringLiteral("keystroke_strip_animating.png")));
}

} // namespace
} // namespace vantrel
