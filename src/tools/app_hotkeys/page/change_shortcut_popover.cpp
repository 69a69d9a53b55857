#include "tools/app_hotkeys/page/change_shortcut_popover.h"

#include "kit/ui/widgets.h"
#include "tools/app_hotkeys/core/app_hotkeys_store.h"
#include "tools/app_hotkeys/page/binding_fields.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantrel {

ChangeShortcutPopover::ChangeShortcutPopover(AppHotkeysStore& store, AppBinding binding, QWidget* parent)
    : QFrame(parent), m_store(store), m_binding(std::move(binding)), m_shortcut(m_binding.shortcut), m_layout(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("changeShortcutPopover"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setFixedWidth(400);
    m_layout->setContentsMargins(16, 16, 16, 16);
    m_layout->setSpacing(12);
    rebuild();
}

void ChangeShortcutPopover::rebuild() {
    // Rebuilt from a queued call, never from inside one of these widgets' signals.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) delete child;
    while (QLayoutItem* item = m_layout->takeAt(0)) delete item;
    auto* title = new TextLabel(QStringLiteral("Shortcut for ") + m_binding.target.name, TextStyle::headline, Tone::primary);
    m_layout->addWidget(title);
    m_layout->addWidget(new ShortcutField(
        m_store, m_shortcut, [this](const std::optional<KeyCombo>& combo) { setShortcut(combo); }, m_binding.target.name,
        m_binding.scope, m_binding.id));
    if (m_problem) m_layout->addWidget(makeShortcutProblem(*m_problem));
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    connect(cancel, &QPushButton::clicked, this, [this] { close(); });
    row->addWidget(cancel);
    m_save = new QPushButton(QStringLiteral("Save"));
    m_save->setObjectName(QStringLiteral("popoverSave"));
    m_save->setDefault(true);
    m_save->setEnabled(m_shortcut.has_value());
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    row->addWidget(m_save);
    m_layout->addLayout(row);
    adjustSize();
}

void ChangeShortcutPopover::setShortcut(std::optional<KeyCombo> shortcut) {
    m_shortcut = std::move(shortcut);
    if (m_save) m_save->setEnabled(m_shortcut.has_value());
}

void ChangeShortcutPopover::save() {
    if (!m_shortcut) return;
    const auto& bindings = m_store.settings().bindings;
    const auto it = std::find_if(bindings.begin(), bindings.end(), [&](const AppBinding& b) { return b.id == m_binding.id; });
    if (it == bindings.end()) return;
    if (it->shortcut.sameKeys(*m_shortcut)) {
        close();
        return;
    }
    AppBinding changed = *it;
    changed.shortcut = *m_shortcut;
    if (auto message = m_store.save(changed)) {
        m_problem = std::move(message);
        QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
        return;
    }
    close();
}

void ChangeShortcutPopover::close() {
    hide();
    Q_EMIT closed();
}

void ChangeShortcutPopover::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) close();
    else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) save();
    else QFrame::keyPressEvent(event);
}

} // namespace vantrel
