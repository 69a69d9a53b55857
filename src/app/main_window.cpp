#include "app/main_window.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QVBoxLayout>

namespace vantrel {

MainWindow::MainWindow(std::function<void()> quit, QWidget* parent)
    : QMainWindow(parent), m_quit(std::move(quit)) {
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
    QAction* quitAction = appMenu->addAction("Quit Vantrel");
    quitAction->setObjectName("quitAction");
    quitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quitAction->setShortcutContext(Qt::ApplicationShortcut);
    connect(quitAction, &QAction::triggered, this, [this] {
        if (m_quit) m_quit();
    });

    setTools({});
}

void MainWindow::setTools(const std::vector<ToolRow>& tools) {
    m_list->clear();
    for (const auto& tool : tools) {
        auto* item = new QListWidgetItem(tool.name + "\n" + tool.summary, m_list);
        item->setFlags(Qt::ItemIsEnabled);
    }
    m_list->setVisible(!tools.empty());
    m_empty->setVisible(tools.empty());
}

int MainWindow::toolCount() const { return m_list->count(); }

} // namespace vantrel
