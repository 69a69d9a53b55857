#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class QVBoxLayout;

namespace vantrel {

class ColorPickerStore;
class UndoManager;

// "No colours yet", "1 colour", "12 colours".
QString historyCountText(int count);
QString clearHistoryQuestion(int count);

// The recent colours as tiles, newest first, with their count and "Clear History".
class ColorHistorySection final : public QWidget {
    Q_OBJECT
public:
    // Asks to clear the given number of colours; true clears.
    using ConfirmClear = std::function<bool(QWidget* parent, int count)>;
    ColorHistorySection(ColorPickerStore& store, UndoManager* undo, ConfirmClear confirm = {}, QWidget* parent = nullptr);

private:
    void rebuild();

    ColorPickerStore& m_store;
    UndoManager* m_undo;
    ConfirmClear m_confirm;
    QVBoxLayout* m_layout;
    QWidget* m_body = nullptr;
    bool m_pending = false;
};

} // namespace vantrel
