#include "tools/color_picker/views/color_settings_blocks.h"

#include "kit/services/shortcuts/shortcut_recorder.h"
#include "kit/services/shortcuts/shortcut_registry.h"
#include "kit/ui/settings_rows.h"

#include <QComboBox>
#include <QFrame>
#include <QVBoxLayout>

namespace vantrel {
namespace {

std::optional<KeyCombo>& field(ColorPickerSettings& s, ColorShortcut shortcut) {
    switch (shortcut) {
    case ColorShortcut::pick: return s.shortcut;
    case ColorShortcut::pickToPalette: return s.paletteShortcut;
    case ColorShortcut::pickSeveral: return s.multiShortcut;
    case ColorShortcut::floatingPalette: return s.floatingShortcut;
    }
    return s.shortcut;
}

QWidget* insetDivider() {
    auto* holder = new QWidget;
    auto* l = new QHBoxLayout(holder);
    l->setContentsMargins(14, 0, 0, 0);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setStyleSheet(QStringLiteral("color: rgba(0,0,0,0.1);"));
    l->addWidget(line);
    return holder;
}

} // namespace

QString shortcutRowTitle(ColorShortcut shortcut) {
    switch (shortcut) {
    case ColorShortcut::pick: return QStringLiteral("Pick a colour");
    case ColorShortcut::pickToPalette: return QStringLiteral("Pick and add to the palette");
    case ColorShortcut::pickSeveral: return QStringLiteral("Pick several colours");
    case ColorShortcut::floatingPalette: return QStringLiteral("Show or hide the floating palette");
    }
    return {};
}

std::optional<QString> shortcutRowDetail(ColorShortcut shortcut, const std::map<ColorShortcut, QString>& problems) {
    if (auto it = problems.find(shortcut); it != problems.end())
        return it->second;
    if (shortcut == ColorShortcut::pick)
        return QStringLiteral("Works from any app, with Vantrel's window closed.");
    return std::nullopt;
}

QString historyLimitTitle(int limit) { return QStringLiteral("%1 colours").arg(limit); }

QWidget* makeColorHistoryBlock(ColorPickerStore& store) {
    ColorPickerStore* s = &store;
    auto* block = new SettingsBlock(QStringLiteral("History"));
    block->setObjectName(QStringLiteral("historyBlock"));
    block->addRow(new SettingsToggleRow(QStringLiteral("Keep recent colours"),
                                        QStringLiteral("Only the colour and when, on this Mac."),
                                        Binding<bool>{[s] { return s->settings().keepsHistory; },
                                                      [s](bool on) {
                                                          ColorPickerSettings next = s->settings();
                                                          next.keepsHistory = on;
                                                          s->setSettings(next);
                                                      }},
                                        QStringLiteral("Turning this off also clears it, and nothing is saved while it's off.")));
    block->addRow(insetDivider());
    auto* limit = new QComboBox;
    limit->setObjectName(QStringLiteral("historyLimit"));
    limit->setAccessibleName(QStringLiteral("Keep up to"));
    for (int choice : ColorPickerSettings::historyLimitChoices) {
        limit->addItem(historyLimitTitle(choice), choice);
        if (choice == store.settings().historyLimit)
            limit->setCurrentIndex(limit->count() - 1);
    }
    limit->setEnabled(store.settings().keepsHistory);
    QObject::connect(limit, &QComboBox::activated, limit, [s, limit](int index) {
        ColorPickerSettings next = s->settings();
        next.historyLimit = limit->itemData(index).toInt();
        s->setSettings(next);
    });
    block->addRow(new SettingsRow(QStringLiteral("Keep up to"), std::nullopt, false, std::nullopt, limit));
    return block;
}

ColorShortcutsBlock::ColorShortcutsBlock(ColorPickerStore& store, const KeyboardLayouts* layouts,
                                         const ShortcutRegistry* owners, QWidget* parent)
    : QWidget(parent), m_store(store) {
    setObjectName(QStringLiteral("shortcutsBlock"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    auto* block = new SettingsBlock(QStringLiteral("Shortcuts"));
    ColorPickerStore* s = &store;
    for (ColorShortcut which : kColorShortcuts) {
        if (which != ColorShortcut::pick)
            block->addRow(insetDivider());
        auto* recorder = new ShortcutRecorder(layouts);
        recorder->setShortcut(store.shortcut(int(which)));
        if (which == ColorShortcut::pick)
            recorder->setDefaultShortcut(KeyCombo{8, 0x1C0000, QStringLiteral("C")});
        recorder->setClearHelp(QStringLiteral("No shortcut: use the menu bar or this page"));
        recorder->setOnShortcutChanged([s, which](const std::optional<KeyCombo>& combo) {
            ColorPickerSettings next = s->settings();
            field(next, which) = combo;
            s->setSettings(next);
        });
        recorder->setOnSuspend([s] { s->suspendShortcuts(); });
        recorder->setOnResume([s] { s->registerShortcuts(); });
        if (owners)
            recorder->setValidate([owners, which](const KeyCombo& combo) { return owners->problem(combo, {}, ownerName(which)); });
        const auto detail = shortcutRowDetail(which, store.shortcutProblems());
        auto* row = new SettingsRow(shortcutRowTitle(which), detail, store.shortcutProblems().contains(which), std::nullopt,
                                    recorder);
        row->setObjectName(QStringLiteral("shortcutRow%1").arg(int(which)));
        block->addRow(row);
    }
    l->addWidget(block);
    connect(&store, &ColorPickerStore::changed, this, [this] { refresh(); });
}

void ColorShortcutsBlock::refresh() {
    for (ColorShortcut which : kColorShortcuts) {
        auto* row = findChild<SettingsRow*>(QStringLiteral("shortcutRow%1").arg(int(which)));
        if (!row)
            continue;
        if (auto* recorder = qobject_cast<ShortcutRecorder*>(row->control()); recorder && !recorder->isRecording())
            recorder->setShortcut(m_store.shortcut(int(which)));
        if (TextLabel* detail = row->detailLabel()) {
            const auto text = shortcutRowDetail(which, m_store.shortcutProblems());
            detail->setText(text.value_or(QString()));
            detail->setVisible(text.has_value());
        }
    }
}

} // namespace vantrel
