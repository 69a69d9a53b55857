#pragma once

// A floating panel that opens over other apps and takes the keyboard: every
// key press inside it is offered to `onKey` before the focused control sees
// it, and losing focus calls `onResignKey`. Generic: the clipboard picker and
// the command bar each set their own hooks.

#include <QWidget>
#include <functional>

class QKeyEvent;

namespace vantrel {

class ClipPickerPanel final : public QWidget {
public:
    explicit ClipPickerPanel(QWidget* parent = nullptr);
    ~ClipPickerPanel() override;

    // True when the key was used; it then goes no further.
    std::function<bool(QKeyEvent&)> onKey = [](QKeyEvent&) { return false; };
    std::function<void()> onResignKey = [] {};
    void resetHooks();

    // Replaces the content view (the old one is deleted).
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }

    // 720 wide, at most 560 high, centred on `available` and raised by 8 %.
    static QRect frameFor(const QRect& available);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* m_content = nullptr;
};

} // namespace vantrel
