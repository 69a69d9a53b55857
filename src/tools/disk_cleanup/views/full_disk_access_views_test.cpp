#include "tools/disk_cleanup/views/full_disk_access_views.h"

#include "kit/ui/view_test_support.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

TEST(FullDiskAccessView, ButtonsChangeTheChoiceOrOpenSettings) {
    bool homeOnly = false;
    int opened = 0;
    Binding<bool> binding{[&] { return homeOnly; }, [&](bool v) { homeOnly = v; }};
    FullDiskAccessView view(binding, fullDiskAccessSteps(), [&] { ++opened; });
    testing::showAt(&view, 640);
    view.resize(640, 520);
    testing::saveScreenshot(&view, testing::nextScreenshotName());
    QTest::mouseClick(testing::findButton(&view, QStringLiteral("Open System Settings")), Qt::LeftButton);
    EXPECT_EQ(opened, 1);
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_EQ(opened, 2);
    QTest::mouseClick(testing::findButton(&view, QStringLiteral("Scan Home Folder Only")), Qt::LeftButton);
    EXPECT_TRUE(homeOnly);
    EXPECT_EQ(view.findChild<QWidget*>(QStringLiteral("step1"))->accessibleName(),
              QStringLiteral("Step 1: Open System Settings. The button below opens Privacy & Security › Full Disk Access."));
    EXPECT_EQ(FullDiskAccessView::stepLabel(1, fullDiskAccessSteps()[1]).left(30), QStringLiteral("Step 2: Turn on Vantrel. Flip "));
}

TEST(LimitedAccessBanner, SetUpAccessTurnsHomeOnlyOff) {
    bool homeOnly = true;
    LimitedAccessBanner banner(Binding<bool>{[&] { return homeOnly; }, [&](bool v) { homeOnly = v; }});
    testing::showAt(&banner, 720);
    QTest::mouseClick(testing::findButton(&banner, QStringLiteral("Set Up Access…")), Qt::LeftButton);
    EXPECT_FALSE(homeOnly);
}

} // namespace
} // namespace vantrel
