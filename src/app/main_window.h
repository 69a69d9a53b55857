#pragma once

#include <QMainWindow>
#include <QString>
#include <functional>
#include <vector>

class QListWidget;
class QLabel;

namespace vantrel {

// The window "main". Until the shell's pages arrive it lists the tools this
// build offers; its Quit command goes through the app's quit path.
class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    struct ToolRow {
        QString name;
        QString summary;
    };

    explicit MainWindow(std::function<void()> quit, QWidget* parent = nullptr);

    void setTools(const std::vector<ToolRow>& tools);
    int toolCount() const;

private:
    std::function<void()> m_quit;
    QListWidget* m_list = nullptr;
    QLabel* m_empty = nullptr;
};

} // namespace vantrel
