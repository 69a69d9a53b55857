#include "tools/color_picker/picking/loupe_geometry.h"

#include <gtest/gtest.h>

using namespace vantrel;

TEST(LoupeGeometry, GridShowsOnlyWhenCellsAreAtLeastSixPoints) {
    struct Case {
        double width;
        int cells;
        std::size_t lines;
    };
    for (const Case& c : {Case{120, 9, 16}, Case{120, 21, 0}, Case{120, 31, 0}, Case{150, 21, 40}, Case{190, 31, 60}}) {
        const auto g = LoupeGeometry::grid(c.width, c.cells);
        EXPECT_EQ(g.lines.size(), c.lines) << c.width << " / " << c.cells;
        // The middle cell is outlined whether or not the grid shows.
        const double cell = c.width / c.cells;
        EXPECT_DOUBLE_EQ(g.outer.left(), (c.cells / 2) * cell - 1);
        EXPECT_DOUBLE_EQ(g.outer.width(), cell + 2);
        EXPECT_DOUBLE_EQ(g.inner.width(), cell + 1);
        EXPECT_NEAR(g.inner.center().x(), c.width / 2, 1e-9);
    }
    EXPECT_TRUE(LoupeGeometry::grid(0, 15).empty);
    EXPECT_TRUE(LoupeGeometry::grid(120, 0).empty);
}

TEST(LoupeGeometry, WidthFollowsTheTextsUpTo440) {
    EXPECT_EQ(LoupeGeometry::naturalSize(150), QSizeF(166, 232));
    EXPECT_DOUBLE_EQ(LoupeGeometry::fittedWidth(150, 60, 100, 120), 166);       // short texts: natural width
    EXPECT_DOUBLE_EQ(LoupeGeometry::fittedWidth(150, 200, 100, 120), 200 + 30 + 12 + 16);
    EXPECT_DOUBLE_EQ(LoupeGeometry::fittedWidth(120, 10, 190, 0), 190 + 12 + 16); // the detail line wins
    EXPECT_DOUBLE_EQ(LoupeGeometry::fittedWidth(150, 900, 0, 0), 440);
}

TEST(LoupeGeometry, OriginSitsBesideThePointerInsideTheHost) {
    const QRectF host(0, 0, 1000, 800);
    const QSizeF loupe(166, 232);
    struct Case {
        const char* name;
        QPointF pointer;
        QPointF origin;
    };
    for (const Case& c : {
             Case{"middle: right and below", {500, 400}, {526, 142}},
             Case{"right edge: to the left", {950, 400}, {950 - 26 - 166, 142}},
             Case{"bottom edge: above", {500, 100}, {526, 126}},
             Case{"bottom-right corner: above and left", {950, 100}, {758, 126}},
             Case{"top-right corner", {995, 795}, {995 - 26 - 166, 795 - 26 - 232}},
         })
        EXPECT_EQ(LoupeGeometry::origin(c.pointer, loupe, host), c.origin) << c.name;
}

TEST(LoupeGeometry, TinyHostAndPointerUnderTheCard) {
    // A host smaller than the loupe: the upper bounds win, left of and below the host's origin.
    EXPECT_EQ(LoupeGeometry::origin({50, 20}, {166, 60}, QRectF(0, 0, 100, 100)), QPointF(100 - 166 - 6, 100 - 60 - 6));
    // The margins push the card over the pointer: it moves off vertically, x stays.
    const QRectF host(0, 0, 200, 150);
    EXPECT_EQ(LoupeGeometry::origin({100, 130}, {166, 100}, host), QPointF(6, 130 - 26 - 100)); // below fits
    EXPECT_EQ(LoupeGeometry::origin({100, 60}, {166, 100}, host), QPointF(6, 60 + 26));         // below would leave it
}
