#include "kit/ui/chips.h"

#include "kit/ui/brand_colors.h"
#include "kit/ui/flow_layout.h"
#include "kit/ui/ui_test_doubles.h"
#include "kit/ui/view_test_support.h"

#include <QLocale>
#include <gmock/gmock.h>
#include <limits>

namespace vantrel {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

TEST(FlowLayout, RowsMeasureAndPlace) {
    const std::vector<QSizeF> three{{40, 20}, {40, 30}, {40, 10}};
    struct Row {
        std::vector<QSizeF> sizes;
        double width;
        QSizeF measured;
    };
    const Row rows[] = {
        {{}, 100, {0, 0}},
        {three, 100, {88, 30 + 8 + 10}},
        {three, inf, {136, 30}},
        {{{150, 20}}, 100, {150, 20}},
        {{{46, 10}, {46, 10}}, 100, {100, 10}}, // exactly W still fits
    };
    for (const auto& r : rows) EXPECT_EQ(FlowLayout::measure(r.sizes, r.width, 8), r.measured) << r.width;

    auto left = FlowLayout::place(three, QRectF(0, 0, 100, 100), 8, false);
    EXPECT_EQ(left, (std::vector<QPointF>{{0, 0}, {48, 0}, {0, 38}}));
    auto centred = FlowLayout::place(three, QRectF(0, 0, 100, 100), 8, true);
    EXPECT_EQ(centred[0], QPointF(6, 0));
    EXPECT_EQ(centred[2], QPointF(30, 38));
    auto wide = FlowLayout::place({{150, 20}}, QRectF(0, 0, 100, 100), 8, true);
    EXPECT_EQ(wide[0], QPointF(-25, 0));
}

TEST(FlowLayout, LaysOutChipsInWidget) {
    QWidget box;
    auto* flow = new FlowLayout(8, false, &box);
    std::vector<FilterChip*> chips;
    for (QString t : {"Pictures", "Movies", "Documents", "Archives", "Other"}) {
        chips.push_back(new FilterChip(t, std::nullopt, t == "Movies", [] {}));
        flow->addWidget(chips.back());
    }
    EXPECT_EQ(FlowLayout::measure({}, 100, 8), QSizeF(0, 0));
    testing::showAt(&box, 200);
    EXPECT_EQ(chips[0]->pos(), QPoint(0, 0));
    EXPECT_GT(chips.back()->y(), 0);
    testing::saveScreenshot(&box, "flow_chips");
}

TEST(FilterChip, CountSelectionAndClick) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    int clicks = 0;
    QWidget parent;
    parent.setPalette(makePalette(ColorScheme::light));
    auto* plain = new FilterChip("Large Files", std::nullopt, false, [&] { ++clicks; }, &parent);
    EXPECT_TRUE(plain->countText().isEmpty());
    auto* counted = new FilterChip("Duplicates", 1234, true, [&] { ++clicks; }, &parent);
    EXPECT_EQ(counted->countText(), "1,234");
    EXPECT_EQ(counted->textColor(), QColor(Qt::white));
    EXPECT_NEAR(counted->countColor().alphaF(), 0.8, 0.01);
    EXPECT_EQ(counted->fill(), brand::accentColor().light);
    EXPECT_EQ(plain->fill(), fillColor(FillLevel::quaternary, ColorScheme::light));
    EXPECT_EQ(plain->textColor(), toneColor(Tone::primary, ColorScheme::light));
    EXPECT_TRUE(counted->isChecked());
    EXPECT_FALSE(plain->isChecked());
    testing::showAt(&parent, 300);
    counted->move(0, 0);
    plain->move(0, 40);
    testing::click(counted);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(counted->isChecked()) << "the caller owns the selection";
    testing::saveScreenshot(counted, "filter_chip_selected");
}

TEST(DetailToggle, BoundSwitchWithDetail) {
    testing::FakeSetting setting;
    DetailToggle toggle("Show in menu bar", "Adds an icon to the menu bar.", setting.binding());
    testing::showAt(&toggle, 360);
    EXPECT_EQ(toggle.detailLabel()->currentColor(), toneColor(Tone::secondary, colorScheme(&toggle)));
    testing::click(toggle.toggle());
    EXPECT_TRUE(setting.value);
    testing::saveScreenshot(&toggle, "detail_toggle");
}

} // namespace
} // namespace vantrel
