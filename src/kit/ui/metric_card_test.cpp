#include "kit/ui/metric_card.h"

#include "kit/base/virtual_main_loop.h"
#include "kit/ui/brand_colors.h"
#include "kit/ui/sparkline.h"
#include "kit/ui/view_test_support.h"

#include <gmock/gmock.h>
#include <limits>

namespace vantrel {
namespace {

TEST(Sparkline, Points) {
    // capacity 60, 10 samples: the line covers the right 9/59 of the width.
    std::vector<double> ten(10, 50.0);
    auto pts = Sparkline::points(ten, 100, 60, 590, 34);
    ASSERT_EQ(pts.size(), 10u);
    EXPECT_DOUBLE_EQ(pts.back().x(), 590);
    EXPECT_DOUBLE_EQ(pts.front().x(), 590 - 9 * 10.0);

    struct Row {
        std::vector<double> values;
        double maximum;
        int capacity;
        std::vector<QPointF> expected;
    };
    const Row rows[] = {
        {{}, 100, 60, {}},
        {{1, 2}, 2, 1, {{0, 17.5}, {100, 1}}},        // capacity 1: the step is the whole width
        {{1, 2}, 2, 0, {{0, 17.5}, {100, 1}}},        // capacity 0 too
        {{0, 150}, 100, 2, {{0, 34}, {100, 1}}},    // a larger sample raises the top
        {{0, 0}, 0, 2, {{0, 34}, {100, 34}}},       // flat line 1 above the bottom, no division by zero
        {{40, 20}, 100, 2, {{0, 20.8}, {100, 27.4}}}, // stays in the lower part
        {{-10, 0}, 10, 2, {{0, 67}, {100, 34}}},    // negatives fall below the lower edge
    };
    for (const auto& r : rows) {
        auto got = Sparkline::points(r.values, r.maximum, r.capacity, 100, 35);
        ASSERT_EQ(got.size(), r.expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x(), r.expected[i].x(), 1e-9);
            EXPECT_NEAR(got[i].y(), r.expected[i].y(), 1e-9) << i;
        }
    }
    // More samples than capacity: the oldest lie left of the view.
    auto many = Sparkline::points(std::vector<double>(5, 1), 1, 3, 100, 35);
    EXPECT_LT(many.front().x(), 0);
}

TEST(Sparkline, DrawsNothingWithFewerThanTwoSamples) {
    for (const std::vector<double>& values : {std::vector<double>{}, std::vector<double>{5}}) {
        Sparkline line(values, 10, brand::blue(), 60);
        line.resize(100, 34);
        QImage img(100, 34, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        line.render(&img, QPoint(), QRegion(), QWidget::RenderFlags());
        bool painted = false;
        for (int y = 0; y < 34 && !painted; ++y)
            for (int x = 0; x < 100 && !painted; ++x) painted = img.pixelColor(x, y).alpha() > 0;
        EXPECT_FALSE(painted);
    }
}

TEST(MeterBar, ClampsAndSlidesOverThreeTenths) {
    const std::pair<double, double> rows[] = {{-0.2, 0}, {1.7, 1}, {0.5, 0.5}};
    for (auto [in, out] : rows) {
        MeterBar bar(in, brand::success());
        EXPECT_DOUBLE_EQ(bar.shownFraction(), out);
        testing::showAt(&bar, 120);
        EXPECT_EQ(bar.height(), 6);
    }
    VirtualMainLoop loop;
    MeterBar bar(0.2, brand::success(), &loop);
    bar.setFraction(0.8);
    loop.advance(0.15);
    EXPECT_GT(bar.shownFraction(), 0.2);
    EXPECT_LT(bar.shownFraction(), 0.8);
    EXPECT_GT(bar.shownFraction(), 0.5) << "ease-out: most of the way by half time";
    loop.advance(0.2);
    EXPECT_DOUBLE_EQ(bar.shownFraction(), 0.8);
    EXPECT_EQ(loop.timerCount(), 0u);
}

TEST(MetricBadge, DefaultsToSecondary) {
    QWidget parent;
    parent.setPalette(makePalette(ColorScheme::light));
    auto* plain = new MetricBadgeView({"OK", std::nullopt}, &parent);
    EXPECT_EQ(plain->textColor().rgb(), toneColor(Tone::secondary, ColorScheme::light).rgb());
    EXPECT_NEAR(plain->fill().alphaF(), 0.15, 0.01);
    auto* red = new MetricBadgeView({"Hot", brand::danger()}, &parent);
    EXPECT_EQ(red->textColor(), brand::danger().light);
    red->move(0, 30);
    testing::showAt(&parent, 80);
}

TEST(MetricCard, LayoutAndRendering) {
    VirtualMainLoop loop;
    for (auto scheme : {ColorScheme::light, ColorScheme::dark}) {
        MetricCard::Content c{"Memory", "memorychip", MetricBadge{"Normal", brand::success()}, "12.4", QString("GB"),
                              "of 16 GB used · 3.6 GB compressed", DynamicColor::fixed(toneColor(Tone::secondary, scheme))};
        auto* spark = new Sparkline({20, 30, 25, 60, 45, 70, 65}, 100, brand::blue(), 20);
        spark->setFixedHeight(20);
        MetricCard card(c, spark);
        testing::showAt(&card, 260, scheme);
        EXPECT_EQ(card.titleLabel()->text(), "MEMORY");
        EXPECT_EQ(card.band()->height(), 34);
        EXPECT_EQ(spark->y() + spark->height(), 34) << "a shorter visual sits at the bottom";
        EXPECT_EQ(spark->width(), card.band()->width());
        EXPECT_NE(card.badgeView(), nullptr);
        EXPECT_EQ(card.unitLabel()->text(), "GB");
        testing::saveScreenshot(&card, scheme == ColorScheme::dark ? "metric_card_dark" : "metric_card_light");
    }
    MetricCard::Content bare{"Disk", "internaldrive", std::nullopt, "512", std::nullopt,
                             QString("/Volumes/A very long volume name/with a folder/at the end").repeated(2),
                             brand::warning()};
    MetricCard card(bare, new MeterBar(0.4, brand::blue()));
    testing::showAt(&card, 200);
    card.repaint();
    EXPECT_EQ(card.badgeView(), nullptr);
    EXPECT_EQ(card.unitLabel(), nullptr);
    EXPECT_TRUE(card.valueLabel()->shownText() == "512");

    MetricCard::Content wide{"Network", "gauge.with.dots.needle.33percent", std::nullopt, "123,456,789,012.5",
                             QString("KB/s"), "Down", brand::warning()};
    MetricCard narrow(wide, new QWidget);
    testing::showAt(&narrow, 160);
    narrow.repaint();
    EXPECT_DOUBLE_EQ(narrow.valueLabel()->shownScale(), 0.7);
    EXPECT_TRUE(narrow.valueLabel()->shownText().endsWith(QChar(0x2026)));
    QString shown = card.footerLabel()->shownText();
    EXPECT_TRUE(shown.startsWith("/Volumes"));
    EXPECT_TRUE(shown.endsWith("end"));
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << "cut in the middle";
}

} // namespace
} // namespace vantrel
