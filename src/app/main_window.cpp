#include "app/main_window.h"

#include <QAction>
#include <QActionGroup>
#include <QEvent>
#include <QToolBar>
#include <QToolButton>

#include "model/navigation/sidebar_item.h"
#include "kit/ui/symbols.h"
#include "shell/shell_state.h"
#include "shell/shell_window.h"
#include <QMenuBar>
#include <QUndoStack>

namespace vantrel {

namespace {
QAction* addCommand(QMenu* menu, const QString& text, const char* name, std::function<void()> action,
                    const QKeySequence& key = {}) {
    QAction* item = menu->addAction(text);
    item->setObjectName(name);
    if (!key.isEmpty()) {
        item->setShortcut(key);
        item->setShortcutContext(Qt::ApplicationShortcut);
    }
    QObject::connect(item, &QAction::triggered, item, [action = std::move(action)] {
        if (action) action();
    });
    return item;
}
} // namespace

MainWindow::MainWindow(Commands commands, QWidget* parent) : QMainWindow(parent), m_commands(std::move(commands)) {
    setObjectName("main");
    setWindowTitle("Vantrel");
    setMinimumSize(880, 580);
    resize(1100, 720);

    QMenu* appMenu = menuBar()->addMenu("Vantrel");
    addCommand(appMenu, "About Vantrel", "aboutAction", m_commands.about);
    m_checkForUpdates = addCommand(appMenu, "Check for Updates\u2026", "checkForUpdatesAction", m_commands.checkForUpdates);
    appMenu->addSeparator();
    addCommand(appMenu, "Settings\u2026", "settingsAction", m_commands.settings, QKeySequence(Qt::CTRL | Qt::Key_Comma));
    appMenu->addSeparator();
    addCommand(appMenu, "Quit Vantrel", "quitAction", m_commands.quit, QKeySequence(Qt::CTRL | Qt::Key_Q));
    refreshCommands();
}

void MainWindow::setUndoStack(QUndoStack* stack) {
    if (!stack)
        return;
    QMenu* edit = menuBar()->addMenu("Edit");
    edit->setObjectName("editMenu");
    QAction* undo = stack->createUndoAction(edit, "Undo");
    undo->setObjectName("undoAction");
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    QAction* redo = stack->createRedoAction(edit, "Redo");
    redo->setObjectName("redoAction");
    redo->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    // Window shortcuts: a text field in focus keeps Ctrl+Z for its own typing.
    edit->addAction(undo);
    edit->addAction(redo);
}

namespace {
QIcon navigationIcon(const char* symbol, const QPalette& palette) {
    return QIcon(symbolPixmap(symbol, 16, palette.color(QPalette::WindowText), 2.0));
}

struct PickerPage {
    SidebarItem item;
    const char* title;
};
const PickerPage kPickerPages[] = {{SidebarItem::general(), "General"},
                                   {SidebarItem::permissions(), "Permissions"},
                                   {SidebarItem::shortcuts(), "Shortcuts"},
                                   {SidebarItem::agents(), "AI Agents"},
                                   {SidebarItem::about(), "About"}};
} // namespace

void MainWindow::setShell(ShellWindow* shell) {
    m_shell = shell;
    setCentralWidget(shell);
    shell->setFocusPolicy(Qt::ClickFocus);

    m_toolbar = addToolBar("Navigation");
    m_toolbar->setObjectName("navigationToolbar");
    m_toolbar->setMovable(false);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_back = m_toolbar->addAction(navigationIcon("chevron.left", palette()), "Back", shell, &ShellWindow::goBack);
    m_back->setObjectName("backAction");
    m_back->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_BracketLeft));
    m_forward = m_toolbar->addAction(navigationIcon("chevron.right", palette()), "Forward", shell, &ShellWindow::goForward);
    m_forward->setObjectName("forwardAction");
    m_forward->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_BracketRight));

    auto* spacer = new QWidget(m_toolbar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_pagePickerSpacer = m_toolbar->addWidget(spacer);
    m_pagePicker = new QActionGroup(this);
    m_pagePicker->setObjectName("settingsPagePicker");
    m_pagePicker->setExclusive(true);
    for (const PickerPage& page : kPickerPages) {
        QAction* segment = m_toolbar->addAction(page.title);
        segment->setCheckable(true);
        segment->setData(page.item.storedValue());
        m_pagePicker->addAction(segment);
        if (auto* button = qobject_cast<QToolButton*>(m_toolbar->widgetForAction(segment)))
            button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        connect(segment, &QAction::triggered, shell, [shell, item = page.item] { shell->open(item); });
    }
    connect(shell, &ShellWindow::titleChanged, this, [this](const QString& title) {
        setWindowTitle(title.isEmpty() ? QStringLiteral("Vantrel") : title);
        refreshToolbar();
    });
    refreshToolbar();
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // The toolbar's drawn icons follow the appearance.
    if (event->type() == QEvent::PaletteChange && m_back) {
        m_back->setIcon(navigationIcon("chevron.left", palette()));
        m_forward->setIcon(navigationIcon("chevron.right", palette()));
    }
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Nothing is typed at launch: a focused search field would blink its
    // cursor and wake the app twice a second. Ctrl+K and Ctrl+F focus it.
    if (m_shell && !focusWidget()) m_shell->setFocus(Qt::OtherFocusReason);
}

void MainWindow::refreshToolbar() {
    if (!m_shell) return;
    m_back->setEnabled(m_shell->canGoBack());
    m_forward->setEnabled(m_shell->canGoForward());
    // The picker shows on the five settings pages, never during a search.
    const QString current = m_shell->current().storedValue();
    bool onSettingsPage = false;
    for (QAction* segment : m_pagePicker->actions()) {
        const bool isCurrent = segment->data().toString() == current;
        segment->setChecked(isCurrent);
        onSettingsPage = onSettingsPage || isCurrent;
    }
    const bool shows = onSettingsPage && !m_shell->shell().isSearching();
    for (QAction* segment : m_pagePicker->actions()) segment->setVisible(shows);
}

void MainWindow::refreshCommands() {
    m_checkForUpdates->setEnabled(!m_commands.canCheckForUpdates || m_commands.canCheckForUpdates());
}

} // namespace vantrel
