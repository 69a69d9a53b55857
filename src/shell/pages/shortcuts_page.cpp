#include "shell/pages/shortcuts_page.h"

#include "kit/services/shortcuts/shortcut_recorder.h"
#include "kit/ui/brand_colors.h"
#include "kit/ui/settings_rows.h"
#include "kit/ui/tiles.h"
#include "shell/pages/page_model.h"
#include "model/directory/tool_reader.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainterPath>
#include <QVBoxLayout>

namespace vantrel {

ShortcutsView::ShortcutsView(const ShellEnvironment& environment, QWidget* parent)
    : ShellPage(environment, Frame::settings, 20, parent) {
    setObjectName(QStringLiteral("page.shortcuts"));
    // The controls live across rebuilds so typing keeps its focus.
    m_controls = new QWidget(this);
    auto* row = new QHBoxLayout(m_controls);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    m_searchField = new QLineEdit(m_controls);
    m_searchField->setObjectName(QStringLiteral("shortcutSearch"));
    m_searchField->setAccessibleName(QStringLiteral("Search shortcuts"));
    m_searchField->setPlaceholderText(QStringLiteral("Search by tool, action or keys (⌘⇧2, ctrl opt k)"));
    m_searchField->setMaximumWidth(380);
    m_problemsBox = new QCheckBox(QStringLiteral("Only shortcuts that can't be used"), m_controls);
    row->addWidget(m_searchField, 1);
    row->addWidget(m_problemsBox);
    row->addStretch(1);
    connect(m_searchField, &QLineEdit::textChanged, this, [this](const QString& text) { setSearch(text); });
    connect(m_problemsBox, &QCheckBox::toggled, this, [this](bool on) { setProblemsOnly(on); });
    watch(m_env.directory);
    watch(m_env.shortcuts.source);
    rebuild();
}

void ShortcutsView::setSearch(const QString& text) {
    if (m_search == text) return;
    m_search = text;
    if (m_searchField->text() != text) m_searchField->setText(text);
    scheduleRebuild();
}

void ShortcutsView::setProblemsOnly(bool on) {
    if (m_problemsOnly == on) return;
    m_problemsOnly = on;
    m_problemsBox->setChecked(on);
    scheduleRebuild();
}

void ShortcutsView::setExpanded(ToolID tool, bool expanded) {
    if (expanded) m_expanded.insert(tool);
    else m_expanded.erase(tool);
    scheduleRebuild();
}

void ShortcutsView::restoreAll() {
    restoreShortcutDefaults(allShortcutEntries(*m_env.directory, m_env.shortcuts));
    scheduleRebuild();
}

void ShortcutsView::restoreTool(ToolID tool) {
    if (m_env.shortcuts.catalogue) restoreShortcutDefaults(m_env.shortcuts.catalogue(tool));
    scheduleRebuild();
}

void ShortcutsView::build(QVBoxLayout* column) {
    const std::vector<ShortcutEntry> all = allShortcutEntries(*m_env.directory, m_env.shortcuts);
    const ShortcutSummary summary = shortcutSummary(all);
    auto* restoreButton = actionButton(QStringLiteral("Restore All Defaults…"), int(ButtonStyle::standard), [this] {
        if (m_env.dialogs.ask(this, {QStringLiteral("Restore every Vantrel shortcut?"),
                                     QStringLiteral("Every tool's shortcuts go back to how they came. App Shortcuts' "
                                                    "shortcuts and the ones you gave layouts, setups and presets are kept."),
                                     QStringLiteral("Restore All Defaults"), true}))
            restoreAll();
    });
    TextLabel* summaryLabel = nullptr;
    column->addWidget(settingsHeaderCard(QStringLiteral("keyboard.fill"), QColor(110, 116, 128),
                                         QStringLiteral("Keyboard Shortcuts"), summary.text, restoreButton, &summaryLabel));
    if (summary.isWarning) summaryLabel->setColor(brand::warning());
    column->addWidget(m_controls);
    m_controls->show();

    const std::vector<ShortcutBlockModel> blocks = shownShortcutBlocks(all, m_search, m_problemsOnly);
    const bool filtered = !m_search.isEmpty() || m_problemsOnly;
    if (blocks.empty()) {
        auto* empty = new QWidget;
        auto* v = new QVBoxLayout(empty);
        v->setContentsMargins(0, 30, 0, 30);
        auto* icon = new SymbolView(m_problemsOnly ? QStringLiteral("checkmark.circle") : QStringLiteral("keyboard"), 32);
        icon->setTone(Tone::secondary);
        icon->setFixedSize(36, 36);
        auto* title = new TextLabel(m_problemsOnly ? QStringLiteral("Every shortcut works") : QStringLiteral("No matching shortcuts"),
                                    TextStyle::title3);
        title->setTextStyle(TextStyle::title3, QFont::Bold);
        auto* detail = new TextLabel(m_problemsOnly ? QStringLiteral("None are taken by macOS or another app.")
                                                    : QStringLiteral("Try other words or keys."),
                                     TextStyle::body, Tone::secondary);
        for (QWidget* w : std::initializer_list<QWidget*>{icon, title, detail}) v->addWidget(w, 0, Qt::AlignHCenter);
        column->addWidget(empty);
    }
    for (const ShortcutBlockModel& b : blocks) column->addWidget(block(b.entries, b.tool, filtered, all));
    auto* foot = new TextLabel(QStringLiteral("Shortcuts work in every app, even with Vantrel's window closed. macOS's own "
                                              "shortcuts are in System Settings › Keyboard › Keyboard Shortcuts."),
                               TextStyle::caption, Tone::secondary);
    foot->setWraps(true);
    column->addWidget(foot);
}

QWidget* ShortcutsView::block(const std::vector<ShortcutEntry>& shown, ToolID tool, bool filtered,
                              const std::vector<ShortcutEntry>& all) {
    const QString name = info(tool).name;
    auto* block = new QWidget;
    block->setObjectName(QStringLiteral("shortcutBlock.") + rawValue(tool));
    auto* v = new QVBoxLayout(block);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(8);
    const bool collapsible = shown.size() > 10 && !filtered;
    const bool expanded = isExpanded(tool);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    if (collapsible) {
        auto* disclosure = actionButton(QString(), int(ButtonStyle::borderless), [this, tool, expanded] { setExpanded(tool, !expanded); });
        disclosure->setSymbol(expanded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"));
        disclosure->setIconOnly(true);
        disclosure->setAccessibleName((expanded ? QStringLiteral("Hide ") : QStringLiteral("Show ")) + name +
                                      QStringLiteral("'s shortcuts"));
        disclosure->setObjectName(QStringLiteral("disclosure"));
        header->addWidget(disclosure);
    }
    header->addWidget(new ToolTile(tool, 22));
    header->addWidget(new TextLabel(name, TextStyle::headline));
    if (collapsible && !expanded)
        header->addWidget(new TextLabel(QStringLiteral("%1 shortcuts").arg(shown.size()), TextStyle::body, Tone::secondary));
    if (m_env.directory->isOn(tool) == false) {
        QWidget* badge = capsuleBadge(QStringLiteral("Tool is off"),
                                      QStringLiteral("Its shortcuts work once ") + name + QStringLiteral(" is on"));
        header->addWidget(badge);
    }
    header->addStretch(1);
    const ShellEnvironment env = m_env;
    header->addWidget(actionButton(QStringLiteral("Open ") + name, int(ButtonStyle::link),
                                   [env, tool] { env.open(SidebarItem::tool(tool)); }));
    const bool restorable = std::any_of(shown.begin(), shown.end(), [](const ShortcutEntry& e) { return e.set && e.defaultCombo; });
    if (restorable) {
        auto* restore = actionButton(QStringLiteral("Restore Defaults…"), int(ButtonStyle::standard), [this, tool, name] {
            if (m_env.dialogs.ask(this, {QStringLiteral("Restore ") + name + QStringLiteral("'s shortcuts?"),
                                         QStringLiteral("They go back to how they came with Vantrel."),
                                         QStringLiteral("Restore Defaults"), true}))
                restoreTool(tool);
        });
        restore->setSmall(true);
        header->addWidget(restore);
    }
    v->addLayout(header);

    if (!collapsible || expanded) {
        auto* rows = new RoundedSurface(12);
        rows->setFill(FillLevel::quinary);
        auto* rv = new QVBoxLayout(rows);
        rv->setContentsMargins(0, 0, 0, 0);
        rv->setSpacing(0);
        std::vector<ShortcutEntry> toolEntries;
        for (const ShortcutEntry& e : all)
            if (e.tool == tool) toolEntries.push_back(e);
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const ShortcutDivider d = shortcutDivider(shown, i);
            if (d.heading) {
                auto* heading = new TextLabel(*d.heading, TextStyle::caption, Tone::secondary);
                heading->setTextStyle(TextStyle::caption, QFont::DemiBold);
                heading->setContentsMargins(14, i == 0 ? 10 : 12, 14, 2);
                rv->addWidget(heading);
            } else if (d.separator) {
                rv->addWidget(insetDivider());
            }
            rv->addWidget(row(shown[i], toolEntries));
        }
        v->addWidget(rows);
    }
    return block;
}

QWidget* ShortcutsView::row(const ShortcutEntry& entry, const std::vector<ShortcutEntry>& toolEntries) {
    const std::optional<QString> problem = entry.problem ? entry.problem() : std::nullopt;
    const std::optional<QString> detail = problem ? problem : entry.note;
    const QString name = info(entry.tool).name;
    QWidget* control = nullptr;
    if (entry.set) {
        auto* recorder = new ShortcutRecorder(m_env.shortcuts.layouts);
        recorder->setShortcut(entry.get ? entry.get() : std::nullopt);
        recorder->setDefaultShortcut(entry.defaultCombo);
        recorder->setClearHelp(QStringLiteral("No shortcut: use ") + name + QStringLiteral("'s page or the menu bar"));
        recorder->setOnSuspend(entry.suspend);
        recorder->setOnResume(entry.resume);
        const ShortcutServices services = m_env.shortcuts;
        recorder->setValidate([entry, toolEntries, services](const KeyCombo& combo) {
            return checkShortcut(combo, entry, toolEntries, services);
        });
        QPointer<ShortcutsView> self(this);
        recorder->setOnShortcutChanged([set = entry.set, self](const std::optional<KeyCombo>& combo) {
            set(combo);
            if (self) self->scheduleRebuild();
        });
        control = recorder;
    } else {
        auto* holder = new QWidget;
        auto* h = new QHBoxLayout(holder);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(10);
        const std::optional<KeyCombo> combo = entry.get ? entry.get() : std::nullopt;
        auto* keys = new TextLabel(combo ? combo->displayString() : QStringLiteral("None"), TextStyle::body, Tone::secondary);
        keys->setFontExplicit(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        h->addWidget(keys);
        const ShellEnvironment env = m_env;
        const ToolID tool = entry.tool;
        h->addWidget(actionButton(QStringLiteral("Change in ") + name, int(ButtonStyle::link),
                                  [env, tool] { env.open(SidebarItem::tool(tool)); }));
        control = holder;
    }
    auto* row = new SettingsRow(entry.title, detail, problem.has_value(), std::nullopt, control);
    row->setObjectName(QStringLiteral("shortcutRow.") + entry.id);
    return row;
}

} // namespace vantrel
