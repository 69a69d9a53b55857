#include "kit/ui/symbols.h"

#include "kit/catalog/tool_id.h"
#include "kit/services/batteries/device_battery.h"
#include "kit/testing/test_environment.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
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

// Names the tools' pages, panels, menus and cards draw, whether or not the
// tool is built yet.
const char* const kToolSymbols =
    "accessibility airpods antenna.radiowaves.left.and.right app.badge app.badge.checkmark app.dashed apple.logo "
    "applepencil applewatch archivebox arrow.backward.to.line.square arrow.clockwise arrow.clockwise.circle.fill "
    "arrow.down arrow.down.circle arrow.down.circle.fill arrow.down.doc arrow.down.left arrow.down.right "
    "arrow.down.right.and.arrow.up.left arrow.down.square arrow.forward.to.line.square arrow.left "
    "arrow.left.and.right arrow.left.and.right.square arrow.left.arrow.right arrow.left.square "
    "arrow.left.to.line arrow.right arrow.right.and.line.vertical.and.arrow.left arrow.right.square "
    "arrow.right.to.line arrow.triangle.2.circlepath arrow.turn.down.left arrow.turn.down.right arrow.up "
    "arrow.up.and.down arrow.up.and.down.text.horizontal arrow.up.arrow.down arrow.up.forward "
    "arrow.up.forward.app arrow.up.left arrow.up.left.and.arrow.down.right arrow.up.right arrow.up.right.square "
    "arrow.up.square arrow.uturn.backward arrow.uturn.backward.circle arrow.uturn.backward.circle.fill "
    "arrow.uturn.forward backward.fill basket.fill battery.0percent battery.100.bolt battery.100percent "
    "battery.100percent.bolt battery.25 battery.25percent battery.50percent battery.75 battery.75percent "
    "beats.headphones bell bell.badge bell.fill bolt bolt.fill brain.head.profile building.2 cable.connector "
    "cable.connector.slash calendar camera camera.viewfinder capslock character.cursor.ibeam checklist checkmark "
    "checkmark.circle checkmark.circle.fill checkmark.seal checkmark.shield chevron.compact.left "
    "chevron.compact.right chevron.down chevron.left chevron.right chevron.up circle circle.circle circle.dashed "
    "circle.dotted circle.fill circle.lefthalf.filled clock clock.arrow.2.circlepath clock.arrow.circlepath "
    "clock.badge.exclamationmark clock.badge.xmark cloud.rain command.square computermouse.fill cube.transparent "
    "cup.and.saucer cup.and.saucer.fill cursorarrow cursorarrow.click cursorarrow.click.2 cursorarrow.rays "
    "cursorarrow.slash delete.left desktopcomputer display display.2 doc.fill doc.on.clipboard "
    "doc.on.clipboard.fill doc.on.doc doc.richtext doc.text doc.text.magnifyingglass doc.text.viewfinder "
    "doc.viewfinder dock.rectangle door.left.hand.open dot.radiowaves.left.and.right drop.fill ellipsis.circle "
    "envelope.fill equal.circle equal.square exclamationmark.arrow.circlepath exclamationmark.bubble "
    "exclamationmark.bubble.fill exclamationmark.circle exclamationmark.circle.fill exclamationmark.octagon "
    "exclamationmark.octagon.fill exclamationmark.shield exclamationmark.triangle exclamationmark.triangle.fill "
    "externaldrive.badge.xmark eye eye.slash eye.slash.circle.fill eye.slash.fill eyedropper eyedropper.full "
    "figure.walk flame flame.fill folder folder.badge.gearshape folder.badge.questionmark folder.fill "
    "forward.end.fill forward.fill gamecontroller.fill gauge.with.dots.needle.33percent gauge.with.needle "
    "gearshape gearshape.2 gearshape.fill globe gobackward.10 gobackward.5 goforward.10 goforward.5 hammer "
    "hand.draw hand.point.up.left hand.point.up.left.fill hand.raised hand.raised.fill hand.tap headphones heart "
    "heart.fill hifispeaker hifispeaker.fill hourglass house icloud.and.arrow.down icloud.slash info.circle "
    "info.circle.fill internaldrive ipad iphone keyboard keyboard.fill largecircle.fill.circle light.max "
    "line.3.horizontal line.3.horizontal.decrease.circle line.3.horizontal.decrease.circle.fill line.diagonal "
    "list.bullet list.bullet.rectangle lock lock.fill lock.open lock.shield macbook macwindow "
    "macwindow.badge.plus macwindow.on.rectangle magicmouse magnifyingglass mappin.and.ellipse memorychip "
    "menubar.arrow.up.rectangle menubar.dock.rectangle menubar.rectangle mic mic.fill mic.slash mic.slash.fill "
    "minus minus.circle minus.magnifyingglass moon moon.circle moon.fill moon.zzz music.note nosign note.text "
    "number.square pause.circle pause.circle.fill pause.fill pause.rectangle.fill pencil.tip "
    "pencil.tip.crop.circle person.2.wave.2 person.crop.rectangle.fill person.crop.square phone.fill photo "
    "photo.on.rectangle photo.stack photo.stack.fill pin.fill pin.slash play.circle play.fill playpause.fill "
    "plus plus.circle plus.circle.fill plus.magnifyingglass plus.square plus.square.on.square plus.viewfinder "
    "power powerplug.fill qrcode.viewfinder questionmark.app.dashed questionmark.circle questionmark.folder "
    "questionmark.square.dashed record.circle record.circle.fill rectangle.3.group "
    "rectangle.and.hand.point.up.left rectangle.and.hand.point.up.left.fill rectangle.dashed "
    "rectangle.dashed.badge.record rectangle.fill rectangle.inset.filled "
    "rectangle.inset.filled.and.person.filled rectangle.lefthalf.filled rectangle.on.rectangle "
    "rectangle.on.rectangle.slash rectangle.portrait.and.arrow.forward.fill "
    "rectangle.portrait.and.arrow.right.fill rectangle.righthalf.filled rectangle.split.2x1 rectangle.split.2x2 "
    "rectangle.split.3x1 rectangle.stack rectangle.stack.badge.minus rectangle.stack.badge.plus rotate.left "
    "rotate.right ruler safari.fill scissors server.rack shield.lefthalf.filled sidebar.right slash.circle "
    "slider.horizontal.3 slider.horizontal.below.rectangle slider.vertical.3 sparkles speaker speaker.fill "
    "speaker.slash speaker.slash.fill speaker.wave.2 speaker.wave.2.circle.fill speaker.wave.2.fill "
    "speaker.wave.3.fill square.2.layers.3d square.3.layers.3d.top.filled square.and.arrow.down "
    "square.and.arrow.down.on.square square.and.arrow.up square.and.arrow.up.on.square square.dashed square.fill "
    "square.grid.2x2 square.grid.2x2.fill square.stack.3d.down.forward square.stack.3d.up "
    "square.stack.3d.up.fill squareshape.split.3x3 star star.fill stethoscope stop.circle stop.circle.fill "
    "stop.fill stopwatch sun.max sun.max.fill sun.min switch.2 terminal terminal.fill text.alignleft "
    "text.badge.plus text.bubble text.cursor text.insert text.quote text.viewfinder textformat.123 "
    "thermometer.low thermometer.medium trash trash.fill trash.square tray tray.2 tray.and.arrow.down "
    "tray.and.arrow.down.fill tray.full trophy.fill video video.fill video.slash viewfinder.rectangular "
    "water.waves waveform waveform.badge.mic waveform.badge.plus waveform.path wifi.slash xmark xmark.circle "
    "xmark.circle.fill xmark.octagon.fill ";

QStringList appSymbols() {
    QStringList names;
    for (const char* name : kViewSymbols) names << QString::fromLatin1(name);
    names << QString::fromLatin1(kToolSymbols).split(u' ', Qt::SkipEmptyParts);
    for (ToolID tool : allTools()) names << info(tool).symbol;
    for (ToolCategory category : allCategories()) names << symbol(category);
    for (int raw = 0;; ++raw) {
        const auto kind = deviceKindFromRawValue(raw);
        if (!kind) break;
        names << kindSymbol(*kind);
    }
    names.removeDuplicates();
    return names;
}

// Every symbol the app shows has a file, never the lettered fallback.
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

// Two names draw alike only where the table sends them to the same file.
TEST(Symbols, DifferentNamesDrawDifferentForms) {
    const QStringList names = appSymbols();
    QHash<QByteArray, QString> seen;
    for (const QString& name : names) {
        const QImage image = drawn(name, 48);
        const QByteArray key(reinterpret_cast<const char*>(image.constBits()), int(image.sizeInBytes()));
        if (auto it = seen.find(key); it != seen.end()) {
            EXPECT_EQ(symbolResource(it.value()), symbolResource(name))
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
