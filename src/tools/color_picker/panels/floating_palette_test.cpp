#include "tools/color_picker/panels/floating_palette.h"

#include "kit/base/virtual_main_loop.h"
#include "kit/testing/test_environment.h"
#include "platform/core/user_defaults.h"
#include "platform/pasteboard/sim_pasteboard.h"
#include "platform/platform.h"
#include "tools/color_picker/picking/color_picker_store.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vantrel;

namespace {

struct FloatingPaletteTest : ::testing::Test {
    QTemporaryDir dir;
    VirtualMainLoop loop;
    MemoryUserDefaults defaults;
    SimPasteboard pasteboard;
    Platform platform;
    std::unique_ptr<ColorPickerStore> store;
    std::unique_ptr<FloatingPaletteController> controller;

    void SetUp() override {
        platform.loop = &loop;
        platform.defaults = &defaults;
        platform.pasteboard = &pasteboard;
        store = std::make_unique<ColorPickerStore>(
            ColorPickerStore::Dependencies{&platform, &loop, dir.filePath("Color Picker"), nullptr, nullptr, false});
        controller = std::make_unique<FloatingPaletteController>(*store, &defaults);
    }
    void save(const char* name) {
        QCoreApplication::processEvents(); // let the layouts settle before the picture
        controller->panel()->grab().save(vantrel::testing::screenshotDir() + QStringLiteral("/colour_palette_%1.png").arg(QLatin1String(name)));
    }
};

} // namespace

TEST_F(FloatingPaletteTest, EmptyThenRecentThenSwatches) {
    controller->show();
    EXPECT_TRUE(store->isFloatingPaletteVisible());
    FloatingPaletteView& view = *controller->view();
    EXPECT_TRUE(view.showsEmptyState());
    EXPECT_EQ(view.paletteMenuTitle(), "Recent Colours");
    EXPECT_EQ(view.footerText(), "Click to copy as HEX");
    save("empty");

    for (int i = 0; i < 30; ++i)
        store->history().add({RGBSpace::sRGB, (i % 6) / 5.0, (i / 6) / 5.0, 0.6, 1}, ColorPickerStore::typedOrigin(), 50);
    view.reload();
    EXPECT_EQ(view.tileCount(), 24) << "the newest 24 recent colours";
    save("recent");

    Palette brand{QUuid::createUuid(), "Brand", "", {}, {}};
    brand.addSwatches({{"Sky", "", {RGBSpace::sRGB, 0.2, 0.6, 0.9, 1}}, {"Sun", "", {RGBSpace::sRGB, 1, 0.8, 0.1, 1}},
                       {"", "", {RGBSpace::displayP3, 0.9, 0.2, 0.3, 1}}});
    store->library().setPalettes({brand});
    view.reload();
    EXPECT_EQ(view.paletteMenuTitle(), "Brand");
    EXPECT_EQ(view.tileCount(), 3);
    EXPECT_FALSE(view.showsEmptyState());
    save("swatches");

    controller->toggle();
    EXPECT_FALSE(store->isFloatingPaletteVisible());
}

TEST_F(FloatingPaletteTest, CopyingRecordsAndClosesUnlessPinned) {
    controller->show();
    const FloatingPaletteItem sky{QUuid::createUuid(), "Sky", {RGBSpace::sRGB, 0.2, 0.6, 0.9, 1}, false};
    controller->view()->copy(sky);
    EXPECT_EQ(pasteboard.text(), QStringLiteral("#3399E6"));
    EXPECT_EQ(store->history().entries().size(), 1u);
    EXPECT_TRUE(store->isFloatingPaletteVisible()) << "pinned by default";

    ColorPickerSettings s = store->settings();
    s.floatingPinned = false;
    store->setSettings(s);
    controller->view()->copy(sky);
    EXPECT_FALSE(store->isFloatingPaletteVisible());

    controller->show();
    pasteboard.refuseNextWrite();
    controller->view()->copy(sky);
    EXPECT_EQ(store->problem(), ColorPickerStore::clipboardProblem());
    EXPECT_TRUE(store->isFloatingPaletteVisible()) << "a failed copy keeps it open";
}

TEST_F(FloatingPaletteTest, RemembersItsFrame) {
    controller->show();
    controller->panel()->setGeometry(40, 50, 300, 260);
    controller.reset();
    controller = std::make_unique<FloatingPaletteController>(*store, &defaults);
    controller->show();
    const QRect restored = controller->panel()->geometry();
    EXPECT_EQ(restored.size(), QSize(300, 260));
    EXPECT_NEAR(restored.x(), 40, 4) << "the window system may add its frame";
    EXPECT_NEAR(restored.y(), 50, 4);
}
