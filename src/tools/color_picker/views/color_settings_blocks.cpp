#include "tools/color_picker/views/color_settings_blocks.h"

#include "kit/services/shortcuts/shortcut_recorder.h"
#include "kit/services/shortcuts/shortcut_registry.h"
#include "kit/ui/app_lists.h"
#include "kit/ui/settings_rows.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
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

ColorPickerSettings withoutRule(ColorPickerSettings settings, const QString& bundleID) {
    auto& rules = settings.appRules;
    rules.erase(std::remove_if(rules.begin(), rules.end(), [&](const AppFormatRule& r) { return r.bundleID == bundleID; }),
                rules.end());
    return settings;
}

std::optional<ColorPickerSettings> withNewRule(const ColorPickerSettings& settings, const QString& bundleID) {
    for (const auto& r : settings.appRules)
        if (r.bundleID == bundleID)
            return std::nullopt;
    ColorPickerSettings next = settings;
    next.appRules.push_back({bundleID, FormatChoice::builtIn(ColorFormat::swiftUI)});
    return next;
}

std::optional<ColorPickerSettings> withRuleFormat(ColorPickerSettings settings, const QString& bundleID,
                                                  const FormatChoice& format) {
    for (auto& r : settings.appRules)
        if (r.bundleID == bundleID) {
            r.format = format;
            return settings;
        }
    return std::nullopt;
}

QString ruleTitle(const AppLookup* apps, const QString& bundleID) {
    const auto path = apps ? apps->applicationPath(bundleID) : std::nullopt;
    if (!path)
        return bundleID;
    QString name = apps->displayName(*path);
    return name.remove(QStringLiteral(".app"));
}

QWidget* makeColorAppRulesBlock(ColorPickerStore& store, const AppLookup* apps, std::function<QStringList()> chooseApps) {
    ColorPickerStore* s = &store;
    const ColorPickerSettings& settings = store.settings();
    auto* block = new SettingsBlock(QStringLiteral("App Rules"));
    block->setObjectName(QStringLiteral("appRulesBlock"));
    auto* caption = new TextLabel(QStringLiteral("Picks started in these apps copy in their format. Tab in the loupe still wins."),
                                  TextStyle::caption, Tone::secondary);
    caption->setWraps(true);
    caption->setContentsMargins(14, 10, 14, 0);
    block->addRow(caption);
    const std::vector<FormatChoice> choices = settings.formatChoices();
    for (const AppFormatRule& rule : settings.appRules) {
        auto* control = new QWidget;
        auto* row = new QHBoxLayout(control);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        auto* icon = new QLabel;
        if (apps)
            if (auto pixmap = smallAppIcon(*apps, rule.bundleID))
                icon->setPixmap(pixmap->scaled(18, 18, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        icon->setFixedSize(18, 18);
        row->addWidget(icon);
        auto* format = new QComboBox;
        format->setAccessibleName(QStringLiteral("Format"));
        const FormatChoice shown = settings.resolved(rule.format);
        for (const FormatChoice& c : choices) {
            format->addItem(settings.displayName(c));
            if (c == shown)
                format->setCurrentIndex(format->count() - 1);
        }
        QObject::connect(format, &QComboBox::activated, format, [s, choices, id = rule.bundleID](int index) {
            if (auto next = withRuleFormat(s->settings(), id, choices[std::size_t(index)]))
                s->setSettings(*next);
        });
        row->addWidget(format);
        auto* remove = new KitButton(QStringLiteral("Remove"), ButtonStyle::standard);
        remove->setSmall(true);
        QObject::connect(remove, &QPushButton::clicked, remove,
                         [s, id = rule.bundleID] { s->setSettings(withoutRule(s->settings(), id)); });
        row->addWidget(remove);
        auto* ruleRow = new SettingsRow(ruleTitle(apps, rule.bundleID), std::nullopt, false, std::nullopt, control);
        ruleRow->setObjectName(QStringLiteral("rule:") + rule.bundleID);
        block->addRow(ruleRow);
    }
    auto* footer = new QWidget;
    auto* footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(14, 10, 14, 10);
    auto* add = new KitButton(QStringLiteral("Add App"), ButtonStyle::standard);
    add->setObjectName(QStringLiteral("addApp"));
    add->setSymbol(QStringLiteral("plus"));
    QObject::connect(add, &QPushButton::clicked, add, [s, chooseApps] {
        if (!chooseApps)
            return;
        for (const QString& id : chooseApps())
            if (auto next = withNewRule(s->settings(), id))
                s->setSettings(*next);
    });
    footerRow->addWidget(add);
    footerRow->addStretch(1);
    block->addRow(footer);
    return block;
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
