#pragma once

// "Try It Here": a working imitation of the clipboard picker over six made-up
// copies. Search, chips, arrows and Return behave as in the real picker;
// choosing only says what the real one would have done.

#include <QWidget>
#include <optional>

class QLineEdit;
class QVBoxLayout;

namespace vantrel {

class ClipboardHistoryStore;
class ClipboardPageState;
class TextLabel;

class ClipboardSamplePicker final : public QWidget {
    Q_OBJECT
public:
    ClipboardSamplePicker(ClipboardHistoryStore& store, ClipboardPageState& page, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return m_search; }
    // Runs a choice of the result at `index`, as Return or a click does.
    void choose(int index);
    int selection() const { return m_selection; }
    QString hintLine() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void queryOrFilterChanged();

    ClipboardHistoryStore& m_store;
    ClipboardPageState& m_page;
    QLineEdit* m_search = nullptr;
    QWidget* m_chips = nullptr;
    QWidget* m_list = nullptr;
    TextLabel* m_hints = nullptr;
    TextLabel* m_caption = nullptr;
    int m_selection = 0;
    std::optional<QString> m_note;
};

} // namespace vantrel
