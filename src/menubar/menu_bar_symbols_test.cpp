#include "menubar/menu_bar_symbols.h"

#include "kit/ui/symbols.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

int inkedPixels(const QString& symbol) {
    QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        paintMenuBarSymbol(p, QRectF(0, 0, 24, 24), symbol, Qt::black);
    }
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) inked += qAlpha(image.pixel(x, y)) > 0;
    return inked;
}

// Every symbol the tray item, the panel and its rows show has a real form:
// drawn here, or by the kit (a filled variant may use the kit's outline).
TEST(MenuBarSymbols, EverySymbolShownHasADrawnForm) {
    const char* shown[] = {"record.circle",   "record.circle.fill", "pause.circle.fill", "cup.and.saucer.fill",
                           "battery.75percent", "battery.100percent.bolt", "bolt.fill",   "powerplug.fill",
                           "pause.fill",      "rectangle.dashed",   "macwindow",         "display",
                           "stop.fill",       "video",              "photo",             "ellipsis.circle",
                           "gearshape",       "power",              "chevron.right"};
    for (const char* name : shown) {
        const QString s = QString::fromUtf8(name);
        const bool drawn = hasMenuBarDrawnSymbol(s) || hasDrawnSymbol(s) ||
                           (s.endsWith(".fill") && hasDrawnSymbol(s.chopped(5)));
        EXPECT_TRUE(drawn) << name;
        EXPECT_GT(inkedPixels(s), 10) << name;
    }
}

TEST(MenuBarSymbols, OwnFormsDifferFromEachOther) {
    QImage a(24, 24, QImage::Format_ARGB32_Premultiplied), b(24, 24, QImage::Format_ARGB32_Premultiplied);
    a.fill(Qt::transparent);
    b.fill(Qt::transparent);
    {
        QPainter pa(&a), pb(&b);
        paintMenuBarSymbol(pa, QRectF(0, 0, 24, 24), "record.circle", Qt::black);
        paintMenuBarSymbol(pb, QRectF(0, 0, 24, 24), "stop.fill", Qt::black);
    }
    EXPECT_NE(a, b);
}

} // namespace
} // namespace vantrel
