#pragma once

// The detail pane's popover that records a new combination for one binding
// and saves it through the store.

#include "tools/app_hotkeys/core/app_binding.h"

#include <QFrame>
#include <optional>

class QPushButton;
class QVBoxLayout;

namespace vantrel {

class AppHotkeysStore;

class ChangeShortcutPopover final : public QFrame {
    Q_OBJECT
public:
    ChangeShortcutPopover(AppHotkeysStore& store, AppBinding binding, QWidget* parent = nullptr);

    void setShortcut(std::optional<KeyCombo> shortcut);
    // Closes unless the store refused; a binding removed meanwhile leaves it open.
    void save();
    const std::optional<QString>& problem() const { return m_problem; }
    QPushButton* saveButton() const { return m_save; }

Q_SIGNALS:
    void closed();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void rebuild();
    void close();

    AppHotkeysStore& m_store;
    AppBinding m_binding;
    std::optional<KeyCombo> m_shortcut;
    std::optional<QString> m_problem;
    QVBoxLayout* m_layout;
    QPushButton* m_save = nullptr;
};

} // namespace vantrel
