#include "tools/middle_click/middle_click_test_support.h"

#include "kit/testing/test_environment.h"
#include "kit/ui/tool_page.h"
#include "kit/ui/view_environment.h"
#include "tools/middle_click/middle_click_page.h"

#include <QApplication>
#include <QLabel>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

using testing::MiddleClickRig;

QWidget* show(MiddleClickRig& rig, const char* shot) {
    QWidget* page = makeMiddleClickPage(*rig.store, ViewEnvironment{});
    page->resize(820, 900);
    page->show();
    QApplication::processEvents();
    rig.loop.runPending();
    QApplication::processEvents();
    page->grab().save(vantrel::testing::screenshotDir() + QStringLiteral("/middle_click_%1.png").arg(QLatin1String(shot)));
    return page;
}

bool hasText(QWidget* page, const QString& text) {
    for (QLabel* label : page->findChildren<QLabel*>())
        if (label->isVisibleTo(page) && label->text().contains(text)) return true;
    return false;
}

TEST(MiddleClickPage, ShowsEachFace) {
    {
        MiddleClickRig rig(nlohmann::json::array());
        std::unique_ptr<QWidget> page(show(rig, "no_trackpad"));
        EXPECT_TRUE(hasText(page.get(), QStringLiteral("No trackpad connected")));
    }
    {
        MiddleClickRig rig(nlohmann::json::array({nlohmann::json{{"id", 1}}}), false);
        std::unique_ptr<QWidget> page(show(rig, "permission"));
        EXPECT_TRUE(hasText(page.get(), QStringLiteral("Let Vantrel middle-click for you")));
    }
    {
        MiddleClickRig rig;
        rig.preferences->setValue(QStringLiteral("com.apple.AppleMultitouchTrackpad"),
                                  QStringLiteral("TrackpadThreeFingerTapGesture"), qlonglong(2));
        rig.store->refresh();
        std::unique_ptr<QWidget> page(show(rig, "look_up_notice"));
        EXPECT_TRUE(hasText(page.get(), QStringLiteral("macOS uses a three-finger tap for Look Up")));
    }
}

TEST(MiddleClickPage, TheTestAreaCountsASentClickAndExplainsARefusedOne) {
    MiddleClickRig rig;
    std::unique_ptr<QWidget> page(show(rig, "try_it"));
    EXPECT_TRUE(hasText(page.get(), QStringLiteral("Point here and tap the trackpad with three fingers.")));
    // The app's own click reaches the area.
    rig.tap();
    QApplication::processEvents();
    rig.loop.runPending();
    QApplication::processEvents();
    page->grab().save(vantrel::testing::screenshotDir() + QStringLiteral("/middle_click_sent.png"));
    EXPECT_TRUE(hasText(page.get(), QStringLiteral("Middle click sent to Safari (three-finger tap).")));
    TestCardState state;
    state.handle({TestPadEvent::Kind::middleDown, true}, false);
    EXPECT_EQ(state.message, QStringLiteral("Middle click received from Middle Click."));
    EXPECT_EQ(state.countText(), QStringLiteral("1 middle click, 0 released"));
    state.handle({TestPadEvent::Kind::other, false, 3}, false);
    EXPECT_EQ(state.message, QStringLiteral("That was mouse button 4, not the middle button."));
    state.handle({TestPadEvent::Kind::left}, true);
    EXPECT_EQ(state.message, QStringLiteral("That was a left click. Press with exactly three fingers on the trackpad."));
    // A refused click.
    auto s = rig.store->settings();
    s.excludedApps = {QStringLiteral("com.apple.Safari")};
    rig.store->setSettings(s);
    rig.tap(20);
    QApplication::processEvents();
    rig.loop.runPending();
    QApplication::processEvents();
    page->grab().save(vantrel::testing::screenshotDir() + QStringLiteral("/middle_click_refused.png"));
    EXPECT_TRUE(hasText(page.get(), QStringLiteral("Not sent: Middle Click is off in Safari.")));
}

} // namespace
} // namespace vantrel
