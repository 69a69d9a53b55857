#pragma once

#include <QMainWindow>
#include <QString>
#include <functional>
#include <vector>

class QAction;
class QActionGroup;
class QToolBar;
class QUndoStack;

namespace vantrel {

class ShellWindow;

// The window "main": it hosts the shell and carries the app's commands.
class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    struct Commands {
        std::function<void()> about;            // "About Vantrel"
        std::function<void()> checkForUpdates;  // "Check for Updates…"
        std::function<bool()> canCheckForUpdates;
        std::function<void()> quit;             // "Quit Vantrel", Ctrl+Q
        std::function<void()> settings;         // "Settings…", Ctrl+,
    };
    explicit MainWindow(Commands commands, QWidget* parent = nullptr);

    // Replaces the plain tool list with the shell, and adds its toolbar:
    // Back and Forward (Ctrl+[ and Ctrl+]) and the settings-page picker.
    void setShell(ShellWindow* shell);
    ShellWindow* shell() const { return m_shell; }
    // Adds the Edit menu: Undo (Ctrl+Z) and Redo (Ctrl+Shift+Z) of the stack, named after its steps.
    void setUndoStack(QUndoStack* stack);
    // Re-reads whether updates can be checked (the updater told us it changed).
    void refreshCommands();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    Commands m_commands;
    QAction* m_checkForUpdates = nullptr;
    ShellWindow* m_shell = nullptr;
    QToolBar* m_toolbar = nullptr;
    QAction* m_back = nullptr;
    QAction* m_forward = nullptr;
    QActionGroup* m_pagePicker = nullptr;
    QAction* m_pagePickerSpacer = nullptr;
    void refreshToolbar();
};

} // namespace vantrel
