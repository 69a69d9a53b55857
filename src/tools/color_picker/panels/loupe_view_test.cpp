#include "tools/color_picker/panels/loupe_view.h"
#include "tools/color_picker/panels/multi_pick_bar.h"
#include "tools/color_picker/panels/pick_overlay.h"

#include "kit/base/virtual_main_loop.h"
#include "kit/testing/test_environment.h"
#include "platform/displays/sim_displays.h"
#include "platform/input/sim_event_taps.h"
#include "platform/input/sim_pointer_monitor.h"
#include "platform/platform.h"
#include "tools/color_picker/picking/color_picker_store.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace vantrel;

namespace {

void save(QWidget& w, const QString& name) {
    w.grab().save(vantrel::testing::screenshotDir() + QStringLiteral("/colour_%1.png").arg(name));
}

QImage checks(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, ((x / 3 + y / 3) % 2) ? qRgb(40 + x * 7 % 200, 90, 200) : qRgb(240, 180, 40 + y * 9 % 200));
    return image;
}

LoupeContent content(int cells, QImage patch, QString value = "#3366CC") {
    return {std::move(patch), cells, ColorValue{RGBSpace::sRGB, 0.2, 0.4, 0.8, 1}, std::move(value), "HEX · 1204, 388",
            "Click: copy · ⇥ format · ⌥ palette · ⎋ cancel"};
}

} // namespace

TEST(LoupeView, StartsAtItsNaturalSizeAndWidensOnlyForLongValues) {
    LoupeView loupe(150);
    EXPECT_EQ(loupe.size(), QSize(166, 232));
    EXPECT_EQ(loupe.cells(), 15);
    LoupeContent shortTexts = content(15, checks(15, 15));
    shortTexts.detail = "HEX · 4, 8";
    shortTexts.hint = "⎋ finish";
    loupe.apply(shortTexts);
    EXPECT_EQ(loupe.width(), 166) << "short texts keep the natural width";
    const int rebuilds = loupe.gridRebuilds();
    loupe.apply(shortTexts);
    EXPECT_EQ(loupe.width(), 166);
    EXPECT_EQ(loupe.gridRebuilds(), rebuilds) << "same content: same size, same grid";

    loupe.apply(content(15, checks(15, 15), "color(display-p3 0.123456 0.654321 0.987654 / 0.5)"));
    EXPECT_GT(loupe.width(), 166);
    EXPECT_LE(loupe.width(), 440);
    loupe.apply(content(15, checks(15, 15), QString("--brand-") + QString(120, 'x') + "-end"));
    EXPECT_EQ(loupe.width(), 440);
    EXPECT_LT(loupe.shownValue().size(), loupe.content().value.size());
    EXPECT_TRUE(loupe.shownValue().startsWith("--brand-"));
    EXPECT_TRUE(loupe.shownValue().endsWith("-end")) << "truncated in the middle";
    save(loupe, "loupe_long_value");
}

TEST(LoupeView, GridFollowsTheCellSizeAndThePatch) {
    struct Case {
        double zoom;
        int cells;
        bool grid;
        const char* shot;
    };
    for (const Case& c : {Case{120, 9, true, "loupe_grid_on"}, Case{120, 31, false, "loupe_grid_off"},
                          Case{150, 21, true, nullptr}}) {
        LoupeView loupe(c.zoom);
        loupe.apply(content(c.cells, checks(c.cells, c.cells)));
        EXPECT_EQ(loupe.cells(), c.cells);
        EXPECT_EQ(!loupe.grid().lines.empty(), c.grid) << c.zoom << "/" << c.cells;
        EXPECT_FALSE(loupe.grid().empty) << "the middle cell is outlined either way";
        if (c.shot)
            save(loupe, c.shot);
    }
    // At the edge of a display the patch is padded grey; without a patch the square is black.
    const QImage frame = checks(40, 40);
    LoupeView edge(150);
    edge.apply(content(15, PickSession::patch(frame, 39, 2, 15)));
    save(edge, "loupe_edge");
    LoupeView none(150);
    none.apply(content(15, QImage()));
    const QImage shot = none.grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(none.width() / 2 - 40, 30)), QColor(Qt::black));
}

TEST(MultiPickBar, CountsEnablesUndoAndStaysCentred) {
    const Screen screen{1, QRectF(0, 0, 1440, 900), QRectF(0, 70, 1440, 805), 2, std::nullopt};
    MultiPickBar bar(screen, 900);
    EXPECT_EQ(bar.label()->text(), "Click colours to add them to ");
    EXPECT_FALSE(bar.undoButton()->isEnabled());
    EXPECT_TRUE(bar.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_FALSE(bar.doneButton()->autoDefault());
    EXPECT_EQ(bar.doneButton()->toolTip(), "D: copy every picked colour and finish");

    struct Case {
        int count;
        QString name;
        QString text;
        bool undo;
        const char* shot;
    };
    for (const Case& c : {Case{0, "Brand", "Click colours to add them to Brand", false, "bar_0"},
                          Case{1, "Brand", "1 colour added to Brand", true, "bar_1"},
                          Case{3, "Brand", "3 colours added to Brand", true, "bar_3"},
                          Case{0, "Brand", "Click colours to add them to Brand", false, nullptr}}) {
        bar.update(c.count, c.name);
        EXPECT_EQ(bar.label()->text(), c.text);
        EXPECT_EQ(bar.undoButton()->isEnabled(), c.undo);
        EXPECT_EQ(bar.height(), 44);
        EXPECT_GE(bar.width(), 300);
        // Centred on the visible frame, 28 pt above its bottom.
        EXPECT_NEAR(bar.x() + bar.width() / 2.0, 720, 1);
        EXPECT_EQ(bar.y(), 900 - 70 - 28 - 44);
        if (c.shot)
            save(bar, c.shot);
    }
    const int narrow = bar.width();
    bar.update(2, QString("A palette with a rather long name for its colours"));
    EXPECT_GT(bar.width(), narrow);
    EXPECT_NEAR(bar.x() + bar.width() / 2.0, 720, 1);

    int undos = 0, dones = 0;
    bar.onUndo = [&] { ++undos; };
    bar.onDone = [&] { ++dones; };
    bar.undoButton()->click();
    bar.doneButton()->click();
    EXPECT_EQ(undos, 1);
    EXPECT_EQ(dones, 1);
}

TEST(PickOverlay, KeysMapToThePicksKeys) {
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        QString text;
        int code;
        QString chars;
        bool shift, option, command;
    };
    for (const Case& c : {Case{Qt::Key_Equal, {}, "=", 24, {}, false, false, false},
                          Case{Qt::Key_Plus, Qt::KeypadModifier, "+", 69, {}, false, false, false},
                          Case{Qt::Key_Minus, Qt::KeypadModifier, "-", 78, {}, false, false, false},
                          Case{Qt::Key_Enter, Qt::KeypadModifier | Qt::AltModifier, "\r", 76, {}, false, true, false},
                          Case{Qt::Key_Backtab, Qt::ShiftModifier, {}, 48, {}, true, false, false},
                          Case{Qt::Key_Right, Qt::ShiftModifier, {}, 124, {}, true, false, false},
                          Case{Qt::Key_Z, Qt::ControlModifier, "\x1a", -1, "z", false, false, true},
                          Case{Qt::Key_D, Qt::ShiftModifier, "D", -1, "d", true, false, false}}) {
        const PickKey k = pickKeyFromQt(c.key, c.mods, c.text);
        EXPECT_EQ(k.keyCode, c.code) << c.key;
        EXPECT_EQ(k.characters, c.chars) << c.key;
        EXPECT_EQ(k.shift, c.shift) << c.key;
        EXPECT_EQ(k.option, c.option) << c.key;
        EXPECT_EQ(k.command, c.command) << c.key;
    }
}

TEST(PickOverlay, CoversEachScreenWithItsCaptureAndCarriesTheLoupe) {
    VirtualMainLoop loop;
    SimDisplays displays(loop, nlohmann::json::parse(R"({"displays": [
        {"id": 1, "bounds": [0, 0, 640, 400]}, {"id": 2, "bounds": [640, 0, 320, 200]}]})"));
    SimEventTaps taps;
    SimPointerMonitor pointer(loop, taps, QPointF(600, 380), [] { return 400.0; });
    Platform platform;
    platform.loop = &loop;
    platform.displays = &displays;
    platform.pointer = &pointer;
    auto surfaces = std::make_unique<PickOverlays>(&displays);
    PickOverlays* overlays = surfaces.get();
    std::map<std::uint32_t, ColorCapture::Frame> frames;
    frames[1] = {1, {checks(640, 400), PixelColorSpace::named(kCGColorSpaceSRGB)}, std::nullopt};
    frames[2] = {2, {checks(320, 200), PixelColorSpace::named(kCGColorSpaceSRGB)}, std::nullopt};
    ColorPickerSettings settings;
    PickSession session(platform, loop, frames, {PickMode::multiple, settings, settings.format, "Brand", {}},
                        std::move(surfaces));
    std::optional<PickSession::Outcome> outcome;
    session.run([&](PickSession::Outcome o) { outcome = o; });
    loop.advance(0);
    ASSERT_EQ(overlays->overlays().size(), 2u);
    PickOverlayView* first = overlays->overlays()[0];
    EXPECT_EQ(first->geometry(), QRect(0, 0, 640, 400));
    EXPECT_EQ(overlays->overlays()[1]->geometry(), QRect(640, 0, 320, 200));
    EXPECT_TRUE(first->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(first->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(first->windowFlags().testFlag(Qt::FramelessWindowHint));
    ASSERT_TRUE(overlays->loupe());
    EXPECT_EQ(overlays->loupe()->parentWidget(), first);
    // Near the bottom-right corner the loupe sits above and to the left of the pointer.
    EXPECT_LT(overlays->loupe()->geometry().right(), 600);
    EXPECT_LT(overlays->loupe()->geometry().bottom(), 380);
    EXPECT_TRUE(overlays->lastAnnouncement().startsWith("Pick several colours."));
    EXPECT_EQ(overlays->lastAnnouncementPriority(), kAnnounceHigh);
    ASSERT_TRUE(overlays->bar());
    save(*first, "overlay");

    session.moveTo({700, 250}); // the second display
    EXPECT_EQ(overlays->loupe()->parentWidget(), overlays->overlays()[1]);
    // Keys reach the session through the overlay, Tab included.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, "\t");
    QCoreApplication::sendEvent(first, &tab);
    EXPECT_TRUE(session.chosenFormat());
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    int picks = 0;
    session.onPick = [&](const PickSession::Pick&) { ++picks; };
    QCoreApplication::sendEvent(overlays->overlays()[1], &click);
    EXPECT_EQ(picks, 1);
    overlays->bar()->doneButton()->click();
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->copyAll);
    EXPECT_TRUE(overlays->overlays().empty());
}
