#include "kit/ui/symbols.h"

#include "app/catalog/tool_id.h"
#include "app/permissions/app_permission.h"
#include "kit/services/batteries/device_battery.h"
#include "kit/testing/test_environment.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

QImage drawn(const QString& symbol, int side = 24) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    paintDrawnSymbol(p, QRectF(0, 0, side, side), symbol, Qt::black);
    p.end();
    return image;
}

int inkedPixels(const QImage& image) {
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) inked += qAlpha(image.pixel(x, y)) > 0;
    return inked;
}

// Names the views pass as literals: the kit, the shell's pages and sidebar,
// the main window's toolbar and the menu-bar item and panel.
const char* const kViewSymbols[] = {
    // kit
    "checkmark.circle.fill", "exclamationmark.triangle.fill", "info.circle.fill", "info.circle", "xmark",
    "xmark.octagon.fill", "star", "star.fill", "plus", "lock.shield", "chevron.right",
    // main window toolbar
    "chevron.left",
    // sidebar
    "house", "square.grid.2x2", "magnifyingglass", "xmark.circle.fill",
    // pages of the main window
    "square.grid.2x2.fill", "gearshape.fill", "hand.raised.fill", "keyboard.fill", "sparkles", "folder", "doc.on.doc",
    "gearshape.2", "shippingbox", "clock.arrow.circlepath", "internaldrive", "door.left.hand.open", "eye",
    "hand.point.up.left", "tray.2", "heart", "lock.fill", "eye.slash.fill", "gauge.with.needle", "keyboard",
    "macwindow.badge.plus", "hand.raised", "circle.fill", "circle", "circle.dashed", "questionmark.circle",
    "checkmark.circle", "checkmark", "nosign", "chevron.down", "command.square", "macbook", "menubar.rectangle",
    "terminal",
    // menu-bar item and panel
    "record.circle", "record.circle.fill", "pause.circle.fill", "cup.and.saucer.fill", "battery.75percent",
    "battery.100percent.bolt", "bolt.fill", "powerplug.fill", "pause.fill", "rectangle.dashed", "macwindow", "display",
    "stop.fill", "video", "photo", "ellipsis.circle", "gearshape", "power",
};

QStringList appSymbols() {
    QStringList names;
    for (const char* name : kViewSymbols) names << QString::fromLatin1(name);
    for (ToolID tool : allTools()) names << info(tool).symbol;
    for (ToolCategory category : allCategories()) names << symbol(category);
    for (AppPermission permission : allAppPermissions()) names << symbol(permission);
    for (int raw = 0;; ++raw) {
        const auto kind = deviceKindFromRawValue(raw);
        if (!kind) break;
        names << kindSymbol(*kind);
    }
    names.removeDuplicates();
    return names;
}

// Every symbol the app shows has a form of its own, never the lettered fallback.
TEST(Symbols, EveryNameTheAppUsesHasItsOwnForm) {
    const QStringList names = appSymbols();
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        EXPECT_TRUE(hasDrawnSymbol(name)) << name.toStdString();
        EXPECT_GT(inkedPixels(drawn(name)), 10) << name.toStdString();
    }
    // A sheet of them all, at a sidebar size and at a tile size, for a look.
    const int columns = 8, cell = 150;
    QImage sheet(columns * cell, int((names.size() + columns - 1) / columns) * 56, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    QFont font = p.font();
    font.setPixelSize(9);
    p.setFont(font);
    for (int i = 0; i < names.size(); ++i) {
        const QPointF origin((i % columns) * cell, (i / columns) * 56);
        paintDrawnSymbol(p, QRectF(origin + QPointF(4, 4), QSizeF(14, 14)), names[i], Qt::black);
        paintDrawnSymbol(p, QRectF(origin + QPointF(24, 4), QSizeF(32, 32)), names[i], QColor(30, 90, 200));
        p.setPen(Qt::darkGray);
        p.drawText(QRectF(origin + QPointF(4, 40), QSizeF(cell - 8, 14)), Qt::AlignLeft, names[i]);
    }
    p.end();
    sheet.save(testing::screenshotDir() + QStringLiteral("/symbols.png"));
}

// Two names draw alike only where they mean the same picture.
TEST(Symbols, DifferentNamesDrawDifferentForms) {
    const QList<QSet<QString>> aliases = {{"bolt", "bolt.fill"}};
    const QStringList names = appSymbols();
    QHash<QByteArray, QString> seen;
    for (const QString& name : names) {
        const QImage image = drawn(name, 48);
        const QByteArray key(reinterpret_cast<const char*>(image.constBits()), int(image.sizeInBytes()));
        if (auto it = seen.find(key); it != seen.end()) {
            EXPECT_TRUE(aliases.contains(QSet<QString>{it.value(), name}))
                << name.toStdString() << " draws like " << it.value().toStdString();
        }
        seen.insert(key, name);
    }
}

TEST(Symbols, UnknownNameGetsTheGenericGlyph) {
    EXPECT_FALSE(hasDrawnSymbol(QStringLiteral("no.such.symbol")));
    EXPECT_GT(inkedPixels(drawn(QStringLiteral("no.such.symbol"))), 10);
}

// Every file is a picture of its own name: no alias hides it, and it draws ink.
TEST(Symbols, EveryFileDrawsAndAnswersToItsName) {
    const QFileInfoList files = QDir(QStringLiteral(":/symbols")).entryInfoList({QStringLiteral("*.svg")}, QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    for (const QFileInfo& file : files) {
        const QString name = file.completeBaseName();
        EXPECT_EQ(symbolResource(name), file.filePath()) << name.toStdString();
        EXPECT_GT(inkedPixels(drawn(name)), 10) << name.toStdString();
    }
}

// The colour asked for is the only colour drawn.
TEST(Symbols, TintedToTheColourAsked) {
    const QColor tint(200, 40, 30);
    for (const char* name : {"checkmark.circle.fill", "gearshape.2", "photo"}) {
        QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            paintSymbol(p, QRectF(0, 0, 32, 32), QString::fromLatin1(name), tint);
        }
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const QColor c = QColor::fromRgba(image.pixel(x, y));
                if (c.alpha() < 255) continue;
                ASSERT_EQ(c.rgb(), tint.rgb()) << name << " at " << x << "," << y;
            }
    }
}

TEST(Symbols, RecordAndStopDiffer) {
    EXPECT_NE(drawn(QStringLiteral("record.circle")), drawn(QStringLiteral("stop.fill")));
}

// Cut-outs clear only the symbol's own layer, never what lies beneath it.
TEST(Symbols, CutOutsKeepTheBackground) {
    QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        paintDrawnSymbol(p, QRectF(0, 0, 24, 24), QStringLiteral("xmark.circle.fill"), Qt::black);
    }
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) ASSERT_EQ(qAlpha(image.pixel(x, y)), 255) << x << "," << y;
}

} // namespace
} // namespace vantrel
