#include "tools/cursor_spotlight/cursor_section.h"

#include "kit/ui/view_test_support.h"
#include "tools/cursor_spotlight/spotlight_blocks.h"
#include "tools/cursor_spotlight/spotlight_layers.h"
#include "tools/cursor_spotlight/spotlight_overlay.h"
#include "tools/cursor_spotlight/spotlight_preview.h"
#include "tools/cursor_spotlight/spotlight_test_support.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

using testing::SpotlightRig;

bool showsText(QWidget* root, const QString& text) {
    for (QLabel* label : root->findChildren<QLabel*>())
        if (label->isVisibleTo(root) && label->text() == text) return true;
    return false;
}

TEST(SpotlightLabels, Formats) {
    EXPECT_EQ(pointsLabel(26), QStringLiteral("26 pt"));
    EXPECT_EQ(pointsLabel(26.5), QStringLiteral("27 pt"));
    EXPECT_EQ(percentLabel(0.85), QStringLiteral("85%"));
    EXPECT_EQ(percentLabel(0.2), QStringLiteral("20%"));
    EXPECT_EQ(idleChoiceLabel(1), QStringLiteral("After 1 second"));
    EXPECT_EQ(idleChoiceLabel(10), QStringLiteral("After 10 seconds"));
    EXPECT_EQ(keySecondsLabel(0.8), QStringLiteral("0.8 seconds"));
    EXPECT_EQ(keySecondsLabel(4.0), QStringLiteral("4.0 seconds"));
    EXPECT_EQ(showClicksDetail(SpotlightMode::spotlight), QStringLiteral("A short pulse where each click lands, over the clear circle."));
}

TEST(CursorSection, EachModeWithKeysOnAndOffAndAShortcutProblem) {
    for (SpotlightMode mode : kSpotlightModes) {
        for (bool keys : {false, true}) {
            SpotlightRig rig(/*inputMonitoring=*/!keys);
            auto settings = rig.store->settings();
            settings.style.mode = mode;
            settings.keystrokes.isOn = keys;
            rig.store->setSettings(settings);
            CursorSection section(*rig.store, nullptr, rig.owners.get());
            testing::showAt(&section, 900);
            EXPECT_EQ(showsText(&section, QStringLiteral("Show the keys you press")), true);
            EXPECT_EQ(showsText(&section, QStringLiteral("Which keys")), keys);
            EXPECT_EQ(showsText(&section, QStringLiteral("Needs Input Monitoring.")), keys);
            EXPECT_EQ(showsText(&section, QStringLiteral("Not used in Clicks Only: nothing shows between clicks.")),
                      mode == SpotlightMode::clicksOnly);
            int clickBlocks = 0;
            for (SpotlightBlock* block : section.findChildren<SpotlightBlock*>())
                if (dynamic_cast<ClicksBlock*>(block) && block->isVisibleTo(&section)) ++clickBlocks;
            EXPECT_EQ(clickBlocks, 1) << "shown once: as the mode block in Clicks Only, after the mode area otherwise";
        }
    }
    SpotlightRig rig;
    rig.input->hotKeys().holdByOtherApp(4, 0x1C0000, QStringLiteral("Other"));
    rig.store->registerShortcuts();
    rig.store->setOn(true);
    CursorSection section(*rig.store, nullptr, rig.owners.get());
    testing::showAt(&section, 900);
    EXPECT_TRUE(showsText(&section, QStringLiteral("⌃⌥⌘H is already used by another app or by macOS. Choose a different shortcut.")));
    EXPECT_TRUE(showsText(&section, QStringLiteral("On \u00B7 Halo")));
    EXPECT_TRUE(showsText(&section, QStringLiteral("Cursor Spotlight is on, so what you see here is the real effect.")));
}

TEST(SpotlightPreview, AtRestLiveAndFaded) {
    SpotlightRig rig;
    SpotlightPreview preview(rig.loop);
    preview.setFixedSize(500, 300);
    SpotlightStyle style;
    style.hidesWhenIdle = true;
    style.idleSeconds = 2;
    preview.update(style, false, false);
    testing::showAt(&preview, 500);
    EXPECT_EQ(*preview.layers().pointer, QPointF(210, 150));
    preview.pointerPressed(QPointF(100, 100), Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(preview.layers().pulseCount(), 1u);
    testing::saveScreenshot(&preview, QStringLiteral("SpotlightPreview_pulse"));
    rig.loop.advance(2.5);
    EXPECT_FALSE(preview.layers().isPresent());
    testing::saveScreenshot(&preview, QStringLiteral("SpotlightPreview_faded"));
    preview.pointerMoved(QPointF(120, 120));
    preview.update(style, false, true);
    preview.pointerPressed(QPointF(100, 100), Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(preview.layers().pulseCount(), 0u) << "live: the real overlay pulses";
    testing::saveScreenshot(&preview, QStringLiteral("SpotlightPreview_live"));
}

TEST(SpotlightOverlaySurface, HaloSpotlightAndPulsePictures) {
    SpotlightRig rig;
    for (SpotlightMode mode : kSpotlightModes) {
        VirtualMainLoop loop;
        SpotlightLayers layers(loop);
        layers.setBounds(QRectF(0, 0, 480, 300));
        SpotlightStyle style;
        style.mode = mode;
        layers.apply(style, 2);
        layers.pointer = QPointF(240, 150);
        layers.layout();
        if (mode == SpotlightMode::clicksOnly) {
            layers.pulse(ClickButton::primary, QPointF(200, 150));
            layers.pulse(ClickButton::secondary, QPointF(300, 150));
            loop.advance(0.12);
        }
        QImage image(480, 300, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(90, 110, 160));
        QPainter painter(&image);
        layers.paint(painter);
        painter.end();
        QDir().mkpath(testing::screenshotDir());
        image.save(QDir(testing::screenshotDir()).filePath(QStringLiteral("overlay_surface_") + rawValue(mode) + ".png"));
        if (mode == SpotlightMode::spotlight) {
            EXPECT_NE(image.pixel(5, 5), QColor(90, 110, 160).rgb()) << "dimmed outside the hole";
        }
    }
}

} // namespace
} // namespace vantrel
