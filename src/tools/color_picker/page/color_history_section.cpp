#include "tools/color_picker/page/color_history_section.h"

#include "kit/ui/adaptive_grid.h"
#include "kit/ui/page_card.h"
#include "kit/ui/widgets.h"
#include "tools/color_picker/picking/color_picker_store.h"
#include "tools/color_picker/views/history_tile.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantrel {

QString historyCountText(int count) {
    if (count <= 0)
        return QStringLiteral("No colours yet");
    return QStringLiteral("%1 colour%2").arg(count).arg(count == 1 ? QString() : QStringLiteral("s"));
}

QString clearHistoryQuestion(int count) { return QStringLiteral("Clear all %1 colours from History?").arg(count); }

ColorHistorySection::ColorHistorySection(ColorPickerStore& store, UndoManager* undo, ConfirmClear confirm, QWidget* parent)
    : QWidget(parent), m_store(store), m_undo(undo), m_confirm(std::move(confirm)) {
    setObjectName(QStringLiteral("historySection"));
    if (!m_confirm)
        m_confirm = [](QWidget* parent, int count) {
            QMessageBox box(QMessageBox::NoIcon, clearHistoryQuestion(count), QStringLiteral("Palettes aren't affected."),
                            QMessageBox::Cancel, parent);
            QPushButton* clear = box.addButton(QStringLiteral("Clear History"), QMessageBox::DestructiveRole);
            box.exec();
            return box.clickedButton() == clear;
        };
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    auto later = [this] {
        if (m_pending)
            return;
        m_pending = true;
        QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
    };
    connect(&store, &ColorPickerStore::changed, this, later);
    connect(&store.history(), &ColorHistory::entriesChanged, this, later);
    rebuild();
}

void ColorHistorySection::rebuild() {
    m_pending = false;
    if (m_body) {
        m_body->hide();
        m_body->setParent(nullptr);
        m_body->deleteLater();
    }
    const auto& entries = m_store.history().entries();
    const int count = int(entries.size());
    m_body = new QWidget;
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    auto* countLabel = new TextLabel(historyCountText(count), TextStyle::body, Tone::secondary);
    countLabel->setObjectName(QStringLiteral("historyCount"));
    header->addWidget(countLabel);
    header->addStretch(1);
    auto* clear = new KitButton(QStringLiteral("Clear History"), ButtonStyle::standard);
    clear->setObjectName(QStringLiteral("clearHistory"));
    clear->setEnabled(count > 0);
    ColorPickerStore* s = &m_store;
    connect(clear, &QPushButton::clicked, this, [this, s] {
        const int n = int(s->history().entries().size());
        if (m_confirm(this, n))
            s->clearHistory();
    });
    header->addWidget(clear);
    column->addLayout(header);

    if (!m_store.settings().keepsHistory) {
        auto* off = new QHBoxLayout;
        off->setSpacing(6);
        off->addWidget(new SymbolView(QStringLiteral("clock.badge.xmark"), 13));
        auto* text = new TextLabel(QStringLiteral("History is off, so picks aren't kept. Turn it on in History below."),
                                   TextStyle::body, Tone::secondary);
        text->setObjectName(QStringLiteral("historyOff"));
        text->setWraps(true);
        off->addWidget(text, 1);
        column->addLayout(off);
    } else if (entries.empty()) {
        auto* text = new TextLabel(
            QStringLiteral("Colours you pick or copy appear here. Nothing is kept but the colour and when it was picked."),
            TextStyle::body, Tone::secondary);
        text->setObjectName(QStringLiteral("historyEmpty"));
        text->setAlignment(Qt::AlignCenter);
        text->setWraps(true);
        text->setMinimumHeight(60);
        column->addWidget(new PageCard(16, text));
    } else {
        auto* grid = new QWidget;
        grid->setObjectName(QStringLiteral("historyGrid"));
        auto* layout = new AdaptiveGridLayout(168, 10, 10, grid);
        const QDateTime now = QDateTime::currentDateTime();
        for (const auto& entry : entries)
            layout->addWidget(new HistoryTile(m_store, m_undo, entry, now));
        column->addWidget(grid);
    }
    m_layout->addWidget(m_body);
}

} // namespace vantrel
