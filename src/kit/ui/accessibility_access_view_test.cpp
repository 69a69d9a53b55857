#include "kit/ui/accessibility_access_view.h"

#include "kit/base/virtual_main_loop.h"
#include "kit/ui/vantrel_toast.h"
#include "kit/ui/view_test_support.h"

#include <gmock/gmock.h>

namespace vantrel {
namespace {

TEST(AccessibilityAccessView, StepsAndLabels) {
    auto steps = AccessibilityAccessView::steps("Gestures start as soon as the switch is on.");
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[2].detail, "Gestures start as soon as the switch is on. If nothing changes, click Quit & Reopen below.");
    EXPECT_EQ(AccessibilityAccessView::steps("")[2].detail, " If nothing changes, click Quit & Reopen below.");
    EXPECT_EQ(AccessibilityAccessView::stepAccessibilityLabel(2, steps[1]),
              "Step 2: Turn on Vantrel. Flip the switch next to Vantrel. If it isn't listed, click + and choose "
              "Vantrel from Applications.");
}

TEST(AccessibilityAccessView, ButtonsRequestOrRelaunch) {
    VirtualMainLoop loop;
    DisplayPreferences prefs{true, false};
    VantrelToast toast(loop, &prefs);
    int requests = 0, starts = 0, quits = 0;
    bool starting = true;
    ViewEnvironment env;
    env.toast = &toast;
    env.relaunch = {[&] {
                        ++starts;
                        return starting;
                    },
                    [&] { ++quits; }};
    AccessibilityAccessView view(ToolID::middleClick, "Let Vantrel middle-click for you",
                                 "Middle Click posts a middle click when you tap with three fingers.",
                                 "Middle Click starts as soon as the switch is on.", [&] { ++requests; }, env);
    for (auto scheme : {ColorScheme::light, ColorScheme::dark}) {
        testing::showAt(&view, 560, scheme);
        testing::saveScreenshot(&view, scheme == ColorScheme::dark ? "accessibility_access_dark" : "accessibility_access_light");
    }
    EXPECT_EQ(view.stepTexts().size(), 3u);
    EXPECT_TRUE(view.stepTexts()[0]->accessibleName().startsWith("Step 1: Open System Settings. "));
    EXPECT_TRUE(testing::showsText(&view, "Already turned it on? Click Quit & Reopen."));

    testing::click(view.requestButton());
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(starts, 0);

    starting = false;
    testing::click(view.relaunchButton());
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(quits, 0) << "stays running when the new copy did not start";
    EXPECT_TRUE(toast.queue().current().has_value());
    starting = true;
    testing::click(view.relaunchButton());
    EXPECT_EQ(quits, 1);
}

TEST(ToolPlaceholderView, ShowsComingSoonAndCategory) {
    ToolPlaceholderView view(ToolID::colorPicker);
    testing::showAt(&view, 560);
    EXPECT_TRUE(testing::showsText(&view, "Color Picker"));
    EXPECT_TRUE(testing::showsText(&view, "Capture"));
    EXPECT_TRUE(testing::showsText(&view, "Status"));
    EXPECT_EQ(ToolPlaceholderView::footerText(ToolID::colorPicker),
              "New tools arrive in Vantrel updates. This page lights up once Color Picker ships.");
    EXPECT_TRUE(testing::showsText(&view, ToolPlaceholderView::footerText(ToolID::colorPicker)));
    testing::saveScreenshot(&view, "tool_placeholder");
}

} // namespace
} // namespace vantrel
