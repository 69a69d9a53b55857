#include "app/main_window.h"
#include "kit/testing/test_environment.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <gtest/gtest.h>

using namespace vantrel;

TEST(MainWindow, SizeNameAndEmptyToolList) {
    MainWindow window([] {});
    window.show();
    EXPECT_EQ(window.objectName(), "main");
    EXPECT_EQ(window.size(), QSize(1100, 720));
    EXPECT_EQ(window.minimumSize(), QSize(880, 580));
    EXPECT_FALSE(window.findChild<QLabel*>("noTools")->isHidden());
    window.grab().save(vantrel::testing::screenshotDir() + "/main-window-empty.png");
}

TEST(MainWindow, ListsOfferedToolsAndQuitGoesThroughTheAppsQuit) {
    int quits = 0;
    MainWindow window([&] { ++quits; });
    window.setTools({{"Keep Awake", "Keep your Mac awake while it works."}});
    window.show();
    EXPECT_EQ(window.toolCount(), 1);
    EXPECT_TRUE(window.findChild<QLabel*>("noTools")->isHidden());
    auto* quit = window.findChild<QAction*>("quitAction");
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(quit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->trigger();
    EXPECT_EQ(quits, 1);
    window.grab().save(vantrel::testing::screenshotDir() + "/main-window-tools.png");
}
