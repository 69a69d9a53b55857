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
    KeystrokeOverlay overlay{{&loop, [this] { return std::vector{screen}; }, {}, [] { return QPointF(10, 10); }, {}}};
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

} // namespace
} // namespace vantrel
