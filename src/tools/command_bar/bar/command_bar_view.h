#pragma once

// The content of the Command Bar panel: the search field, the results (or a
// hint) and the message line. Built afresh at every opening; reports its
// height so the panel can fit it.

#include <QWidget>
#include <functional>

class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace vantrel {

class CommandBarStore;
class TextLabel;
struct VantrelCommand;

class CommandBarRow final : public QWidget {
    Q_OBJECT
public:
    CommandBarRow(const VantrelCommand& command, int number, bool isSelected, std::function<void()> onClick,
                  QWidget* parent = nullptr);
    bool isSelected() const { return m_selected; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_selected;
    bool m_hovered = false;
    std::function<void()> m_onClick;
};

class CommandBarView final : public QWidget {
    Q_OBJECT
public:
    CommandBarView(CommandBarStore& store, std::function<void(double)> onHeight, QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }
    // The height the content needs: header, body and, while shown, the message.
    double contentHeight() const;
    void reportHeight();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();

    CommandBarStore& m_store;
    std::function<void(double)> m_onHeight;
    QLineEdit* m_field;
    QWidget* m_body = nullptr;
    QScrollArea* m_scroll;
    QWidget* m_messageLine;
    TextLabel* m_message;
    QVBoxLayout* m_layout;
    double m_lastReported = 0;
};

} // namespace vantrel
