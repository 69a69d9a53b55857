#include "app/main_window.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QVBoxLayout>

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

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(32, 24, 32, 24);
    layout->setSpacing(24);
    auto* title = new QLabel("Vantrel", central);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.8);
    titleFont.setBold(true);
    title->setFont(titleFont);
    layout->addWidget(title);
    m_list = new QListWidget(central);
    m_list->setObjectName("toolList");
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setWordWrap(true);
    layout->addWidget(m_list, 1);
    m_empty = new QLabel("No tools are available in this build yet.", central);
    m_empty->setObjectName("noTools");
    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_empty, 1);
    setCentralWidget(central);

    QMenu* appMenu = menuBar()->addMenu("Vantrel");
    addCommand(appMenu, "About Vantrel", "aboutAction", m_commands.about);
    m_checkForUpdates = addCommand(appMenu, "Check for Updates\u2026", "checkForUpdatesAction", m_commands.checkForUpdates);
    appMenu->addSeparator();
    addCommand(appMenu, "Settings\u2026", "settingsAction", m_commands.settings, QKeySequence(Qt::CTRL | Qt::Key_Comma));
    appMenu->addSeparator();
    addCommand(appMenu, "Quit Vantrel", "quitAction", m_commands.quit, QKeySequence(Qt::CTRL | Qt::Key_Q));
    refreshCommands();
    setTools({});
}

void MainWindow::setContent(QWidget* content) { setCentralWidget(content); m_list = nullptr; m_empty = nullptr; }

void MainWindow::setTools(const std::vector<ToolRow>& tools) {
    if (!m_list) return;
    m_list->clear();
    for (const auto& tool : tools) {
        auto* item = new QListWidgetItem(tool.name + "\n" + tool.summary, m_list);
        item->setFlags(Qt::ItemIsEnabled);
    }
    m_list->setVisible(!tools.empty());
    m_empty->setVisible(tools.empty());
}

int MainWindow::toolCount() const { return m_list ? m_list->count() : 0; }

void MainWindow::refreshCommands() {
    m_checkForUpdates->setEnabled(!m_commands.canCheckForUpdates || m_commands.canCheckForUpdates());
}

} // namespace vantrel
