// The picker's panel: placed, faded in (or not, with Reduce Motion), kept out
// of screen capture, and emptied on close.
#include "tools/clipboard_history/picker/clip_picker_presenter.h"

#include "kit/base/virtual_main_loop.h"
#include "kit/testing/test_environment.h"
#include "kit/ui/clip_picker_panel.h"
#include "kit/ui/view_test_support.h"
#include "platform/core/user_defaults.h"
#include "platform/pasteboard/sim_pasteboard.h"
#include "platform/windows/sim_windows.h"
#include "tools/clipboard_history/engine/paste_target.h"
#include "tools/clipboard_history/picker/clip_picker_controller.h"

#include <QApplication>
#include <gtest/gtest.h>

using namespace vantrel;

namespace {

ClipPickerPanel* shownPanel() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = dynamic_cast<ClipPickerPanel*>(w); p && p->isVisible()) return p;
    return nullptr;
}

} // namespace

TEST(ClipPickerPanelView, FadesInOverATenthOfASecondUnlessMotionIsReduced) {
    for (bool reduce : {false, true}) {
        VirtualMainLoop loop;
        SimPasteboard board;
        MemoryUserDefaults defaults;
        SimWindows windows(loop);
        ClipboardHistoryStore::Environment env;
        env.loop = &loop;
        env.pasteboard = &board;
        env.defaults = &defaults;
        env.root = vantrel::testing::makeTempDir("pickerpanel") + "/Clipboard History";
        env.inlineQueues = true;
        ClipboardHistoryStore store(env);
        loop.runPending();
        ClipPickerController::Environment pe;
        pe.loop = &loop;
        pe.pasteboard = &board;
        pe.inlineBackground = true;
        auto picker = std::make_unique<ClipPickerController>(store, pe);
        attachPickerPanel(*picker, {&loop, nullptr, nullptr, &windows, [reduce] { return reduce; }});
        picker->show();
        ClipPickerPanel* panel = shownPanel();
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->width(), 720);
        EXPECT_EQ(windows.captureExclusions(), QStringList{"Clipboard History"});
        if (reduce) {
            EXPECT_DOUBLE_EQ(panel->windowOpacity(), 1.0);
        } else {
            EXPECT_LT(panel->windowOpacity(), 0.05);
            loop.advance(0.05);
            EXPECT_GT(panel->windowOpacity(), 0.3);
            EXPECT_LT(panel->windowOpacity(), 0.8);
            loop.advance(0.06);
            EXPECT_DOUBLE_EQ(panel->windowOpacity(), 1.0);
            QApplication::processEvents();
            vantrel::testing::saveScreenshot(panel, "ClipPicker_panel_faded_in");
        }
        picker->close();
        EXPECT_FALSE(shownPanel());
        EXPECT_FALSE(panel->content());
        picker.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST(ClipPickerPanelView, TheTargetWindowIsFoundByItsNumber) {
    VirtualMainLoop loop;
    SimWindows windows(loop);
    windows.addApp({.pid = 42, .name = QStringLiteral("TextEdit")});
    const AXUIElement w = windows.addWindow(42, {.title = QStringLiteral("Notes"), .frame = QRectF(1500, 80, 600, 400)});
    PasteTarget target;
    target.pid = 42;
    target.window = windows.windowNumber(w);
    EXPECT_EQ(targetWindowTopLeft(&windows, target), QPointF(1500, 80));
    target.window = 999999;
    EXPECT_EQ(targetWindowTopLeft(&windows, target), std::nullopt);
    EXPECT_EQ(targetWindowTopLeft(&windows, std::nullopt), std::nullopt);
}
