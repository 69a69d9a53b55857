#include "app/main_window.h"
#include "kit/testing/test_environment.h"

#include <QAction>
#include <QMenu>
#include <QUndoStack>
#include <gtest/gtest.h>

using namespace vantrel;

TEST(MainWindow, NameAndSizes) {
    MainWindow window({});
    window.show();
    EXPECT_EQ(window.objectName(), "main");
    EXPECT_EQ(window.size(), QSize(1100, 720));
    EXPECT_EQ(window.minimumSize(), QSize(880, 580));
}

TEST(MainWindow, AppCommandsWithTheirTextsAndKeys) {
    std::vector<QString> ran;
    bool canCheck = false;
    MainWindow::Commands commands;
    commands.about = [&] { ran.push_back("about"); };
    commands.checkForUpdates = [&] { ran.push_back("updates"); };
    commands.canCheckForUpdates = [&] { return canCheck; };
    commands.quit = [&] { ran.push_back("quit"); };
    commands.settings = [&] { ran.push_back("settings"); };
    MainWindow window(commands);
    window.show();
    struct Item {
        const char* name;
        QString text;
        QKeySequence key;
        QString runs;
    };
    const Item items[] = {
        {"aboutAction", "About Vantrel", {}, "about"},
        {"checkForUpdatesAction", "Check for Updates\u2026", {}, "updates"},
        {"settingsAction", "Settings\u2026", QKeySequence(Qt::CTRL | Qt::Key_Comma), "settings"},
        {"quitAction", "Quit Vantrel", QKeySequence(Qt::CTRL | Qt::Key_Q), "quit"},
    };
    for (const Item& item : items) {
        auto* action = window.findChild<QAction*>(item.name);
        ASSERT_NE(action, nullptr) << item.name;
        EXPECT_EQ(action->text(), item.text);
        EXPECT_EQ(action->shortcut(), item.key);
        action->setEnabled(true);
        action->trigger();
        EXPECT_EQ(ran.back(), item.runs);
    }
    // Disabled while the updater can't check; enabled once it can.
    window.refreshCommands();
    EXPECT_FALSE(window.findChild<QAction*>("checkForUpdatesAction")->isEnabled());
    canCheck = true;
    window.refreshCommands();
    EXPECT_TRUE(window.findChild<QAction*>("checkForUpdatesAction")->isEnabled());
}

TEST(MainWindow, EditMenuUndoesAndRedoesTheStackByName) {
    MainWindow window({});
    QUndoStack stack;
    window.setUndoStack(&stack);
    window.show();
    auto* undo = window.findChild<QAction*>("undoAction");
    auto* redo = window.findChild<QAction*>("redoAction");
    ASSERT_TRUE(undo && redo);
    EXPECT_EQ(window.findChild<QMenu*>("editMenu")->title(), "Edit");
    EXPECT_EQ(undo->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    EXPECT_EQ(redo->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    EXPECT_EQ(undo->text(), "Undo");
    EXPECT_FALSE(undo->isEnabled());

    int value = 0;
    struct Step : QUndoCommand {
        int& v;
        Step(int& value) : v(value) { setText("Add to Palette"); }
        void redo() override { v = 1; }
        void undo() override { v = 0; }
    };
    stack.push(new Step(value));
    EXPECT_EQ(undo->text(), "Undo Add to Palette");
    EXPECT_TRUE(undo->isEnabled());
    undo->trigger();
    EXPECT_EQ(value, 0);
    EXPECT_EQ(redo->text(), "Redo Add to Palette");
    redo->trigger();
    EXPECT_EQ(value, 1);
}
