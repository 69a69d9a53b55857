#include "tools/command_bar/page/command_bar_page.h"

#include "kit/catalog/tool_id.h"
#include "kit/services/search/file_search.h"
#include "kit/services/shortcuts/shortcut_recorder.h"
#include "kit/services/shortcuts/shortcut_registry.h"
#include "kit/ui/brand_colors.h"
#include "kit/ui/key_caps.h"
#include "kit/ui/look.h"
#include "kit/ui/settings_rows.h"
#include "kit/ui/shell_cards.h"
#include "kit/ui/tool_cards.h"
#include "kit/ui/tool_page.h"
#include "kit/ui/widgets.h"
#include "kit/services/shortcuts/hot_key.h"
#include "tools/command_bar/bar/command_bar_store.h"
#include "tools/command_bar/page/command_bar_samples.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace vantrel {

namespace {

QString u(const char* text) { return QString::fromUtf8(text); }

QWidget* factRow(const QString& text, const QString& symbol, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(14, 9, 14, 9);
    h->setSpacing(8);
    auto* icon = new SymbolView(symbol, 13, row);
    icon->setTone(Tone::secondary);
    icon->setFixedSize(18, 18);
    h->addWidget(icon, 0, Qt::AlignTop);
    auto* label = new TextLabel(text, TextStyle::callout, Tone::secondary, row);
    label->setWraps(true);
    h->addWidget(label, 1);
    return row;
}

SettingsBlock* group(const QString& title, const std::vector<QWidget*>& rows, QWidget* parent) {
    auto* block = new SettingsBlock(title, parent);
    for (QWidget* row : rows) block->addRow(row);
    return block;
}

Binding<bool> settingBinding(CommandBarStore& store, bool CommandBarSettings::*field) {
    CommandBarStore* s = &store;
    return {[s, field] { return s->settings().*field; },
            [s, field](bool on) {
                CommandBarSettings settings = s->settings();
                settings.*field = on;
                s->setSettings(settings);
            }};
}

QString homeAbbreviated(const QString& path, const QString& home) {
    const QString clean = QDir::cleanPath(path);
    if (clean == home) return u("~");
    if (clean.startsWith(home + u'/')) return u("~") + clean.mid(home.size());
    return clean;
}

// A row that answers a click over its whole rectangle, with a light fill
// under the pointer (or the accent while selected).
class ClickRow final : public QWidget {
public:
    ClickRow(std::function<void()> onClick, QWidget* parent) : QWidget(parent), m_onClick(std::move(onClick)) {
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
    }
    std::optional<QColor> selectedFill;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (selectedFill) p.fillPath(roundedRectPath(QRectF(rect()), 8), *selectedFill);
        else if (underMouse()) {
            QColor fill = toneColor(Tone::primary, colorScheme(this));
            fill.setAlphaF(0.06);
            p.fillPath(roundedRectPath(QRectF(rect()), 6), fill);
        }
    }
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onClick) m_onClick();
    }

private:
    std::function<void()> m_onClick;
};

} // namespace

std::vector<MenuEntry> commandBarMenuItems(CommandBarStore& store) {
    CommandBarStore* s = &store;
    std::optional<KeyCombo> key;
    const auto& shortcut = store.settings().shortcut;
    if (shortcut && !store.shortcutProblem() && shortcut->keyEquivalent()) key = shortcut;
    return {MenuEntry::button(u("Open Command Bar"), [s] { s->show(QString()); }, key)};
}

// ---- the sample ----

CommandBarPreviewView::CommandBarPreviewView(CommandBarStore& store, CommandBarPageState& page, QWidget* parent)
    : QWidget(parent), m_store(store), m_page(page) {
    setObjectName(QStringLiteral("commandBarSample"));
    setAccessibleName(u("Sample of the Command Bar"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(18, 18, 18, 18);
    auto* bar = new RoundedSurface(14, this);
    bar->setFillColor([](ColorScheme scheme) { return windowBackgroundColor(scheme); });
    bar->setBorder([](ColorScheme scheme) { return separatorColor(scheme); }, 1);
    bar->setMaximumWidth(620);
    auto* centred = new QHBoxLayout;
    centred->addStretch(0);
    centred->addWidget(bar, 1);
    centred->addStretch(0);
    outer->addLayout(centred);
    auto* column = new QVBoxLayout(bar);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* fieldRow = new QWidget(bar);
    fieldRow->setFixedHeight(46);
    auto* h = new QHBoxLayout(fieldRow);
    h->setContentsMargins(14, 0, 14, 0);
    h->setSpacing(10);
    auto* glass = new SymbolView(u("magnifyingglass"), 16, fieldRow);
    glass->setTone(Tone::secondary);
    glass->setFixedSize(20, 20);
    h->addWidget(glass);
    m_field = new QLineEdit(fieldRow);
    m_field->setObjectName(QStringLiteral("sampleField"));
    m_field->setAccessibleName(u("Sample command"));
    m_field->setPlaceholderText(u("Type here: saf, 25, awake 1h\u2026"));
    m_field->setFrame(false);
    m_field->setFont(systemFont(17));
    m_field->setStyleSheet(u("background: transparent;"));
    m_field->setText(page.sampleQuery());
    m_field->installEventFilter(this);
    h->addWidget(m_field, 1);
    auto* badge = new TextLabel(u("Sample"), TextStyle::caption, Tone::secondary, fieldRow);
    badge->setTextStyle(TextStyle::caption, QFont::DemiBold);
    h->addWidget(badge);
    column->addWidget(fieldRow);
    m_list = new QWidget(bar);
    m_list->setMinimumHeight(230);
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(6, 6, 6, 6);
    m_listLayout->setSpacing(2);
    column->addWidget(m_list);
    m_footer = new TextLabel(QString(), TextStyle::caption, Tone::secondary, bar);
    m_footer->setObjectName(QStringLiteral("sampleFooter"));
    m_footer->setContentsMargins(14, 7, 14, 7);
    m_footer->setWraps(true);
    column->addWidget(m_footer);

    connect(m_field, &QLineEdit::textEdited, this, [this](const QString& text) { m_page.setSampleQuery(text); });
    connect(&m_page, &CommandBarPageState::sampleQueryChanged, this, [this] {
        if (m_field->text() != m_page.sampleQuery()) m_field->setText(m_page.sampleQuery());
        m_selection = 0;
        m_note.clear();
        rebuild();
    });
    connect(&m_page, &CommandBarPageState::sampleRequested, this, [this] { m_field->setFocus(Qt::OtherFocusReason); });
    connect(&m_store, &CommandBarStore::changed, this, &CommandBarPreviewView::rebuild);
    rebuild();
}

void CommandBarPreviewView::rebuild() {
    while (QLayoutItem* item = m_listLayout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const auto list = CommandBarPreview::sampleResults(m_page.sampleQuery(), m_store.settings());
    auto header = [this](const QString& title, const QString& hint) {
        auto* row = new QWidget(m_list);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(10, 5, 10, 1);
        auto* t = new TextLabel(title, TextStyle::caption, Tone::secondary, row);
        t->setFontExplicit(systemFont(11, QFont::Medium));
        h->addWidget(t);
        h->addStretch(1);
        if (!hint.isEmpty()) {
            auto* hl = new TextLabel(hint, TextStyle::caption, Tone::secondary, row);
            hl->setFontExplicit(systemFont(11, QFont::Medium));
            h->addWidget(hl);
        }
        m_listLayout->addWidget(row);
    };
    if (list.samples.empty()) {
        auto* none = new TextLabel(u("No sample matches \u201C") + m_page.sampleQuery() + u("\u201D."), TextStyle::body,
                                   Tone::secondary, m_list);
        none->setMinimumHeight(60);
        m_listLayout->addWidget(none);
    } else {
        header(CommandBarPreview::groupTitle(m_page.sampleQuery()), QString());
        bool filesShown = false;
        for (std::size_t i = 0; i < list.samples.size(); ++i) {
            const CommandBarSample& s = list.samples[i];
            if (!filesShown && s.source == CommandBarSample::Source::files) {
                filesShown = true;
                header(u("Files"), u("Return opens \u00B7 \u2318Return shows in Finder"));
            }
            VantrelCommand c;
            c.id = s.id;
            c.title = s.title;
            c.subtitle = s.subtitle;
            c.symbol = s.icon.kind == CommandBarSample::Icon::Kind::symbol ? s.icon.value
                       : s.icon.kind == CommandBarSample::Icon::Kind::app  ? s.icon.fallback
                                                                           : u("doc");
            const int position = int(i);
            auto* row = new ClickRow(
                [this, position] { QMetaObject::invokeMethod(this, [this, position] { choose(position); }, Qt::QueuedConnection); },
                m_list);
            row->setObjectName(QStringLiteral("sampleRow"));
            row->setAccessibleName(s.title + u(", ") + s.subtitle);
            row->setFixedHeight(38);
            auto* rowLayout = new QHBoxLayout(row);
            rowLayout->setContentsMargins(10, 0, 10, 0);
            rowLayout->setSpacing(10);
            const bool selected = position == m_selection;
            auto* icon = new SymbolView(c.symbol, 14, row);
            icon->setFixedSize(22, 22);
            icon->setColor(selected ? DynamicColor::fixed(Qt::white) : brand::accentText());
            rowLayout->addWidget(icon);
            auto* texts = new QVBoxLayout;
            texts->setSpacing(1);
            auto* title = new TextLabel(s.title, TextStyle::body, Tone::primary, row);
            title->setFontExplicit(systemFont(13, QFont::Medium));
            auto* subtitle = new TextLabel(s.subtitle, TextStyle::caption, Tone::secondary, row);
            subtitle->setFontExplicit(systemFont(11));
            subtitle->setOneLine(Qt::ElideRight);
            if (selected) {
                title->setFixedColor(Qt::white);
                subtitle->setFixedColor(QColor(255, 255, 255, 204));
            }
            texts->addWidget(title);
            texts->addWidget(subtitle);
            rowLayout->addLayout(texts, 1);
            auto* number = new TextLabel(u("\u2318") + QString::number(position + 1), TextStyle::caption, Tone::tertiary, row);
            number->setFontExplicit(systemFont(11, QFont::Medium));
            if (selected) number->setFixedColor(QColor(255, 255, 255, 179));
            rowLayout->addWidget(number);
            if (selected) row->selectedFill = brand::accentColor().resolve(colorScheme(this));
            m_listLayout->addWidget(row);
        }
    }
    if (list.filesHidden) {
        auto* notice = new QWidget(m_list);
        notice->setObjectName(QStringLiteral("filesHiddenNotice"));
        auto* h = new QHBoxLayout(notice);
        h->setContentsMargins(10, 6, 10, 6);
        h->setSpacing(8);
        h->addWidget(new TextLabel(u("Files aren't shown: Find files is off."), TextStyle::callout, Tone::secondary, notice));
        auto* link = new KitButton(u("File Search"), ButtonStyle::link, notice);
        connect(link, &QPushButton::clicked, this, [this] { m_page.setSection(CommandBarPageSection::fileSearch); });
        h->addWidget(link);
        h->addStretch(1);
        m_listLayout->addWidget(notice);
    }
    m_listLayout->addStretch(1);
    m_footer->setText(m_note.isEmpty() ? u("\u2191 \u2193 choose \u00B7 Return runs \u00B7 \u23181\u2013\u23189 run a result") : m_note);
}

void CommandBarPreviewView::choose(int position) {
    const auto list = CommandBarPreview::sampleResults(m_page.sampleQuery(), m_store.settings());
    if (position < 0 || position >= int(list.samples.size())) return;
    m_selection = position;
    m_note = CommandBarPreview::chooseNote(list.samples[position]);
    rebuild();
}

bool CommandBarPreviewView::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_field || event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const int count = int(CommandBarPreview::sampleResults(m_page.sampleQuery(), m_store.settings()).samples.size());
    switch (key->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up:
        if (count > 0) {
            const int step = key->key() == Qt::Key_Down ? 1 : -1;
            m_selection = ((std::min(m_selection, count - 1) + step) % count + count) % count;
            m_note.clear();
            rebuild();
        }
        return true;
    case Qt::Key_Escape:
        if (m_page.sampleQuery().isEmpty()) return false;
        m_page.setSampleQuery(QString());
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: choose(m_selection); return true;
    default: return false;
    }
}

// ---- the page ----

CommandBarPage::CommandBarPage(CommandBarStore& store, CommandBarPageState& page, const KeyboardLayouts* layouts,
                               ShortcutRegistry* owners, QWidget* parent)
    : QWidget(parent), m_store(store), m_page(page), m_layouts(layouts), m_owners(owners) {
    setObjectName(QStringLiteral("commandBarPage"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* header = new QWidget(this);
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(24, 14, 24, 8);
    headerColumn->setSpacing(10);
    auto* headerRow = new QHBoxLayout;
    headerRow->setSpacing(10);
    auto* icon = new SymbolView(u("command.square"), 34, header);
    icon->setColor(categoryColor(ToolCategory::productivity));
    icon->setFixedSize(40, 40);
    headerRow->addWidget(icon);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(8);
    auto* title = new TextLabel(info(ToolID::commandBar).name, TextStyle::title2, Tone::primary, header);
    title->setTextStyle(TextStyle::title2, QFont::Bold);
    titleLine->addWidget(title);
    m_status = new TextLabel(QString(), TextStyle::callout, Tone::secondary, header);
    m_status->setObjectName(QStringLiteral("commandBarStatus"));
    titleLine->addWidget(m_status);
    titleLine->addStretch(1);
    titles->addLayout(titleLine);
    titles->addWidget(new TextLabel(u("Find anything. Do anything."), TextStyle::callout, Tone::secondary, header));
    headerRow->addLayout(titles, 1);
    m_open = new KitButton(u("Open Command Bar"), ButtonStyle::standard, header);
    m_open->setObjectName(QStringLiteral("openCommandBar"));
    connect(m_open, &QPushButton::clicked, this, [this] { m_store.show(QString()); });
    headerRow->addWidget(m_open);
    m_switch = new ToggleSwitch(ToggleSwitch::Size::regular, header);
    m_switch->setAccessibleName(u("Command Bar"));
    m_switch->bind({[this] { return m_store.settings().isOn; }, [this](bool on) { m_store.setOn(on); }});
    headerRow->addWidget(m_switch);
    headerColumn->addLayout(headerRow);
    auto* tabs = new QHBoxLayout;
    tabs->setContentsMargins(-10, 0, 0, 0);
    std::vector<QVariant> cases;
    for (CommandBarPageSection section :
         {CommandBarPageSection::overview, CommandBarPageSection::fileSearch, CommandBarPageSection::settings})
        cases.push_back(int(section));
    m_sectionTabs = new SectionTabs(
        cases,
        Binding<QVariant>{[this] { return QVariant(int(m_page.section())); },
                          [this](QVariant v) { m_page.setSection(CommandBarPageSection(v.toInt())); }},
        u("Command Bar sections"), [](const QVariant& v) { return vantrel::title(CommandBarPageSection(v.toInt())); }, header);
    tabs->addWidget(m_sectionTabs);
    tabs->addStretch(1);
    headerColumn->addLayout(tabs);
    outer->addWidget(header);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    outer->addWidget(line);

    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(m_scroll, 1);

    connect(&m_page, &CommandBarPageState::sectionChanged, this, &CommandBarPage::rebuild);
    connect(&m_page, &CommandBarPageState::sampleRequested, this, [this] { m_scroll->verticalScrollBar()->setValue(0); });
    connect(&m_store, &CommandBarStore::changed, this, [this] {
        refreshHeader();
        if (m_page.section() != CommandBarPageSection::overview) rebuild();
    });
    if (FileSearch* files = m_store.files()) {
        connect(files, &FileSearch::progressChanged, this, [this] {
            if (m_page.section() == CommandBarPageSection::fileSearch) rebuild();
        });
        connect(files, &FileSearch::unreadableChanged, this, [this] {
            if (m_page.section() == CommandBarPageSection::fileSearch) rebuild();
        });
    }
    refreshHeader();
    rebuild();
}

void CommandBarPage::refreshHeader() {
    m_status->setText(m_store.statusText());
    if (m_store.shortcutProblem()) m_status->setColor(brand::warning());
    else m_status->setTone(Tone::secondary);
    const bool on = m_store.settings().isOn;
    m_open->setEnabled(on);
    m_open->setToolTip(on ? u("Opens the real Command Bar over your apps") : u("Turn the Command Bar on first"));
    m_switch->refresh();
    m_sectionTabs->refresh();
}

void CommandBarPage::rebuild() {
    if (m_page.section() != CommandBarPageSection::fileSearch) m_checkedAccess = false;
    const int scroll = m_scroll->verticalScrollBar()->value();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(28);
    m_preview = nullptr;
    switch (m_page.section()) {
    case CommandBarPageSection::overview: column->addWidget(overview()); break;
    case CommandBarPageSection::fileSearch: column->addWidget(fileSearch()); break;
    case CommandBarPageSection::settings: column->addWidget(settings()); break;
    }
    column->addWidget(new ToolFooter(u("Stays on your Mac: which results you use most, and the words and labels read from "
                                       "your pictures."),
                                     std::nullopt, content));
    column->addStretch(1);
    content->setMaximumWidth(820 + 48);
    // The old content may be running the click that led here: it goes once that is over.
    if (QWidget* old = m_scroll->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    m_scroll->setWidget(content);
    m_content = content;
    m_scroll->verticalScrollBar()->setValue(scroll);
    refreshHeader();
}

QWidget* CommandBarPage::overview() {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(28);

    auto* sampleSection = new QWidget(box);
    auto* sampleColumn = new QVBoxLayout(sampleSection);
    sampleColumn->setContentsMargins(0, 0, 0, 0);
    sampleColumn->setSpacing(10);
    sampleColumn->addWidget(new TextLabel(u("Try it here"), TextStyle::headline, Tone::primary, sampleSection));
    auto* backdrop = new RoundedSurface(11, sampleSection);
    backdrop->setFillColor([](ColorScheme) { return QColor(71, 85, 109); });
    auto* backdropLayout = new QVBoxLayout(backdrop);
    backdropLayout->setContentsMargins(0, 0, 0, 0);
    m_preview = new CommandBarPreviewView(m_store, m_page, backdrop);
    backdropLayout->addWidget(m_preview);
    sampleColumn->addWidget(backdrop);
    const auto& shortcut = m_store.settings().shortcut;
    auto* caption = new TextLabel(u("A sample with made-up results: nothing runs and no file is read. The real Command Bar opens "
                                    "over your apps: use ") +
                                      (shortcut ? u("Open Command Bar or ") + shortcut->displayString() : u("Open Command Bar")) +
                                      u("."),
                                  TextStyle::caption, Tone::secondary, sampleSection);
    caption->setWraps(true);
    sampleColumn->addWidget(caption);
    column->addWidget(sampleSection);

    // Open from anywhere.
    auto* control = new QWidget;
    auto* controlRow = new QHBoxLayout(control);
    controlRow->setContentsMargins(0, 0, 0, 0);
    if (shortcut) controlRow->addWidget(new KeyCaps(*shortcut, false, m_layouts, control));
    else controlRow->addWidget(new TextLabel(u("No shortcut"), TextStyle::body, Tone::secondary, control));
    auto* change = new KitButton(u("Change\u2026"), ButtonStyle::standard, control);
    connect(change, &QPushButton::clicked, this, [this] { m_page.setSection(CommandBarPageSection::settings); });
    controlRow->addWidget(change);
    const auto& problem = m_store.shortcutProblem();
    column->addWidget(group(u("Open from anywhere"),
                            {new SettingsRow(u("Open the Command Bar"),
                                             problem ? *problem
                                                     : u("Works in any app, with Vantrel's window closed. Press it again to close."),
                                             problem.has_value(), std::nullopt, control)},
                            box));

    // Things to type.
    struct Example {
        const char* typed;
        const char* what;
    };
    struct Group {
        const char* title;
        const char* symbol;
        std::vector<Example> examples;
    };
    static const std::vector<Group> groups = {
        {"Launch applications", "square.grid.2x2",
         {{"saf", "Open Safari, or bring it forward"}, {"mail", "Open Mail"}, {"term", "Open Terminal"}}},
        {"Find files", "doc.text.magnifyingglass",
         {{"invoice march", "By name or the text inside"}, {"meeting notes", "Words in a screenshot or scan"}, {"beach", "What a photo shows"}}},
        {"Control Vantrel tools", "switch.2",
         {{"snapping", "Open Window Manager at Snapping"}, {"out airpods", "Switch the sound output"}, {"awake 1h", "Keep the Mac awake for an hour"}}},
        {"Timers and focus", "timer",
         {{"25", "Start a 25-minute timer"}, {"pomo", "Start a pomodoro"}, {"timer 10 min", "Start a 10-minute timer"}}},
        {"Clipboard and snippets", "doc.on.clipboard",
         {{"sig", "Copy your signature snippet"}, {"snippet", "Every snippet you've saved"}, {"clipboard", "Your recent copies"}}},
        {"Quick actions", "bolt",
         {{"note Buy groceries", "Add a note to Widget Dock"}, {"mute", "Mute every microphone"}, {"claude", "AI agents' limits, in the notch"}}},
    };
    auto* examples = new QWidget(box);
    auto* examplesColumn = new QVBoxLayout(examples);
    examplesColumn->setContentsMargins(0, 0, 0, 0);
    examplesColumn->setSpacing(10);
    examplesColumn->addWidget(new TextLabel(u("Things to type"), TextStyle::headline, Tone::primary, examples));
    auto* grid = new QGridLayout;
    grid->setSpacing(10);
    int index = 0;
    for (const Group& g : groups) {
        auto* card = new RoundedSurface(11, examples);
        card->setFillColor([](ColorScheme scheme) { return controlBackgroundColor(scheme); });
        card->setBorder([](ColorScheme scheme) { return separatorColor(scheme); }, 1);
        auto* cardColumn = new QVBoxLayout(card);
        cardColumn->setContentsMargins(6, 12, 6, 12);
        cardColumn->setSpacing(2);
        auto* heading = new QHBoxLayout;
        heading->setContentsMargins(8, 0, 8, 4);
        auto* glyph = new SymbolView(u(g.symbol), 13, card);
        glyph->setFixedSize(18, 18);
        heading->addWidget(glyph);
        auto* gt = new TextLabel(u(g.title), TextStyle::body, Tone::primary, card);
        gt->setTextStyle(TextStyle::body, QFont::DemiBold);
        heading->addWidget(gt, 1);
        cardColumn->addLayout(heading);
        for (const Example& e : g.examples) {
            const QString text = u(e.typed);
            auto* row = new ClickRow([this, text] { m_page.requestSample(text); }, card);
            row->setObjectName(u("example.") + u(e.typed));
            row->setToolTip(u("Try \u201C") + u(e.typed) + u("\u201D in the sample"));
            row->setAccessibleName(u("Try ") + u(e.typed) + u(", ") + u(e.what));
            row->setMinimumHeight(28);
            auto* h = new QHBoxLayout(row);
            h->setContentsMargins(6, 4, 6, 4);
            h->setSpacing(8);
            auto* typed = new TextLabel(u(e.typed), TextStyle::callout, Tone::primary, row);
            typed->setFontExplicit(QFont(QStringLiteral("monospace"), 12));
            h->addWidget(typed);
            auto* what = new TextLabel(u(e.what), TextStyle::subheadline, Tone::secondary, row);
            what->setOneLine(Qt::ElideRight);
            h->addWidget(what, 1);
            cardColumn->addWidget(row);
        }
        grid->addWidget(card, index / 2, index % 2);
        ++index;
    }
    examplesColumn->addLayout(grid);
    auto* note = new TextLabel(u("Click one to try it in the sample. The real Command Bar offers what your tools can do now: a "
                                 "tool that's off offers only its settings."),
                               TextStyle::caption, Tone::secondary, examples);
    note->setWraps(true);
    examplesColumn->addWidget(note);
    column->addWidget(examples);
    return box;
}

QWidget* CommandBarPage::fileSearch() {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(28);
    const CommandBarSettings& s = m_store.settings();
    FileSearch* files = m_store.files();
    // Counts and refusals as they are now; the section is drawn at once and follows them.
    if (files && !m_checkedAccess) {
        m_checkedAccess = true;
        if (!files->isRefreshing()) files->showIndexSize();
        if (s.findsFiles) files->checkAccess(s.folderURLs(m_store.home()));
    }

    auto* check = new SymbolView(u("checkmark"), 13, box);
    check->setTone(Tone::secondary);
    check->setFixedSize(18, 18);
    check->setAccessibleName(s.findsFiles ? u("On with Find files") : u("Off with Find files"));
    auto* samples = new QWidget(box);
    auto* sampleRow = new QHBoxLayout(samples);
    sampleRow->setContentsMargins(0, 0, 0, 0);
    for (const char* text : {"invoice march", "meeting notes", "beach"}) {
        auto* b = new KitButton(u(text), ButtonStyle::standard, samples);
        const QString t = u(text);
        connect(b, &QPushButton::clicked, this, [this, t] { m_page.requestSample(t); });
        sampleRow->addWidget(b);
    }
    column->addWidget(group(
        u("File search"),
        {new SettingsToggleRow(u("Find files"), u("In the folders below. Off until you turn it on."),
                               settingBinding(m_store, &CommandBarSettings::findsFiles),
                               u("Type \u201Cinvoice march\u201D, \u201Cpdfs in downloads from this month\u201D or \u201Cbeach\u201D. Return "
                                 "opens the file and \u2318Return shows it in Finder. The first time, macOS asks before Vantrel "
                                 "looks in each folder. Nothing leaves your Mac.")),
         new SettingsRow(u("File names and document contents"), u("Through Spotlight. Always part of Find files."), false,
                         std::nullopt, check),
         new SettingsToggleRow(u("Read text in pictures and scans"),
                               u("Find screenshots, photos of paper and scanned PDFs by their words."),
                               settingBinding(m_store, &CommandBarSettings::readsPictureText)),
         new SettingsToggleRow(u("Recognise what photos show"), u("Find a photo by typing \u201Cdog\u201D or \u201Cbeach\u201D."),
                               settingBinding(m_store, &CommandBarSettings::recognisesPictures)),
         new SettingsRow(u("Try it in the sample"), std::nullopt, false, std::nullopt, samples)},
        box));

    std::vector<QWidget*> locations;
    if (s.fileFolders.isEmpty()) {
        auto* none = new TextLabel(u("No folders yet. Find files has nowhere to look."), TextStyle::body, Tone::secondary, box);
        none->setContentsMargins(14, 10, 14, 10);
        locations.push_back(none);
    }
    const QStringList urls = s.folderURLs(m_store.home());
    for (int i = 0; i < s.fileFolders.size(); ++i) {
        const QString entry = s.fileFolders[i];
        const bool refused = s.findsFiles && files && files->unreadable().contains(urls[i]);
        auto* row = new QWidget(box);
        row->setObjectName(QStringLiteral("folderRow"));
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(14, 9, 14, 9);
        h->setSpacing(12);
        auto* folder = new SymbolView(u("folder.fill"), 28, row);
        folder->setColor(categoryColor(ToolCategory::productivity));
        folder->setFixedSize(32, 32);
        h->addWidget(folder);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(new TextLabel(QFileInfo(urls[i]).fileName(), TextStyle::body, Tone::primary, row));
        auto* detail = new TextLabel(refused ? u("macOS isn't letting Vantrel look in this folder.") : entry, TextStyle::caption,
                                     Tone::secondary, row);
        if (refused) detail->setColor(brand::warning());
        detail->setOneLine(Qt::ElideMiddle);
        texts->addWidget(detail);
        h->addLayout(texts, 1);
        if (refused) {
            auto* open = new KitButton(u("Open System Settings"), ButtonStyle::standard, row);
            connect(open, &QPushButton::clicked, this, [] {
                QDesktopServices::openUrl(QUrl(u("x-apple.systempreferences:com.apple.preference.security?Privacy_FilesAndFolders")));
            });
            h->addWidget(open);
        }
        auto* remove = new KitButton(QString(), ButtonStyle::borderless, row);
        remove->setSymbol(u("minus.circle"));
        remove->setIconOnly(true);
        remove->setToolTip(u("Stop looking in this folder"));
        remove->setAccessibleName(u("Stop looking in ") + QFileInfo(urls[i]).fileName());
        connect(remove, &QPushButton::clicked, this, [this, entry] {
            CommandBarSettings next = m_store.settings();
            next.fileFolders.removeAll(entry);
            m_store.setSettings(next);
        });
        h->addWidget(remove);
        locations.push_back(row);
    }
    auto* add = new KitButton(u("Add Folder\u2026"), ButtonStyle::standard, box);
    connect(add, &QPushButton::clicked, this, [this] {
        auto* dialog = new QFileDialog(this, u("Choose folders the Command Bar looks in for files."));
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setLabelText(QFileDialog::Accept, u("Add"));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(dialog, &QFileDialog::filesSelected, this, [this](const QStringList& chosen) {
            for (const QString& path : chosen) {
                const QString entry = homeAbbreviated(path, m_store.home());
                CommandBarSettings next = m_store.settings();
                if (next.fileFolders.contains(entry)) continue;
                next.fileFolders << entry;
                m_store.setSettings(next);
            }
        });
        dialog->open();
    });
    locations.push_back(new SettingsRow(u("Look in another folder"), std::nullopt, false, std::nullopt, add));
    column->addWidget(group(u("Search locations"), locations, box));

    const auto progress = files ? files->progress() : PictureIndex::Progress{};
    const QLocale locale;
    QString count;
    if (progress.isWorking && progress.waiting > 0)
        count = locale.toString(progress.read) + u(" read, ") + locale.toString(progress.waiting) + u(" to go.");
    else if (progress.read == 0) count = u("None yet.");
    else count = locale.toString(progress.read) + u(" read.");
    QString reading;
    if (!s.isOn || !s.findsFiles) reading = u("Off");
    else if (!s.readsPictureText && !s.recognisesPictures) reading = u("Off: both picture options are off");
    else if (s.fileFolders.isEmpty()) reading = u("No folders to read");
    else if (progress.isWorking) reading = u("Reading now");
    else reading = u("Looks for new pictures when the Command Bar opens");
    auto* again = new KitButton(u("Read Again\u2026"), ButtonStyle::standard, box);
    again->setEnabled(s.findsFiles);
    connect(again, &QPushButton::clicked, this, [this] {
        auto* ask = new QMessageBox(QMessageBox::NoIcon, u("Read every picture and scan again?"),
                                    u("What was read before is forgotten first. Your files aren't changed."),
                                    QMessageBox::Cancel, this);
        ask->addButton(u("Read Again"), QMessageBox::AcceptRole);
        ask->setAttribute(Qt::WA_DeleteOnClose);
        connect(ask, &QMessageBox::accepted, this, [this] {
            const CommandBarSettings& st = m_store.settings();
            FileSearch* search = m_store.files();
            if (!search) return;
            if (CommandBarStore::fileSearchActive(st))
                search->rebuildIndex(st.folderURLs(m_store.home()), st.readsPictureText, st.recognisesPictures);
            else
                search->rebuildIndex(std::nullopt, false, false);
        });
        ask->open();
    });
    auto* readingLabel = new TextLabel(reading, TextStyle::callout, Tone::secondary, box);
    readingLabel->setObjectName(QStringLiteral("readingStatus"));
    column->addWidget(group(u("Local index"),
                            {new SettingsRow(u("Pictures and scans read"), count, false,
                                             u("Read a few at a time while your Mac isn't busy, and not in Low Power Mode. The "
                                               "newest 20,000 are kept. What's read is kept in Vantrel's data folder: words and "
                                               "labels, never the pictures."),
                                             again),
                             new SettingsRow(u("Reading"), std::nullopt, false, std::nullopt, readingLabel)},
                            box));
    column->addWidget(group(u("Privacy"),
                            {factRow(u("File search runs on your Mac. Nothing is uploaded."), u("lock.shield"), box),
                             factRow(u("Reading text and recognising photos use Apple's on-device Vision. No download, no account."),
                                     u("lock.shield"), box),
                             factRow(u("The index keeps paths, the words read and labels. Never a copy of a picture."),
                                     u("lock.shield"), box),
                             factRow(u("Searching never moves, renames or changes a file."), u("lock.shield"), box),
                             factRow(u("Files show only in the Command Bar: not in Notch Hub's field, the vantrel command or MCP."),
                                     u("lock.shield"), box)},
                            box));
    return box;
}

QWidget* CommandBarPage::settings() {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(28);
    const CommandBarSettings& s = m_store.settings();

    auto* recorder = new ShortcutRecorder(m_layouts, box);
    recorder->setObjectName(QStringLiteral("commandBarRecorder"));
    recorder->setShortcut(s.shortcut);
    recorder->setDefaultShortcut(CommandBarSettings::defaultShortcut());
    recorder->setClearHelp(u("No shortcut: open it from the menu bar"));
    CommandBarStore* store = &m_store;
    recorder->setOnShortcutChanged([store](const std::optional<KeyCombo>& combo) {
        QMetaObject::invokeMethod(store, [store, combo] { store->setShortcut(0, combo, !combo); }, Qt::QueuedConnection);
    });
    recorder->setOnSuspend([store] { store->suspendShortcuts(); });
    recorder->setOnResume([store] { store->registerHotKey(); });
    ShortcutRegistry* owners = m_owners;
    recorder->setValidate([owners](const KeyCombo& combo) -> std::optional<QString> {
        return owners ? owners->problem(combo, {}, u("Command Bar")) : std::nullopt;
    });
    const auto& problem = m_store.shortcutProblem();
    column->addWidget(group(u("Keyboard shortcut"),
                            {new SettingsRow(u("Open the Command Bar"),
                                             problem ? *problem
                                                     : u("Works in any app, with Vantrel's window closed. Press it again to close."),
                                             problem.has_value(), std::nullopt, recorder)},
                            box));

    auto sourceDetail = [this](const QString& text, ToolID tool) -> QString {
        const auto directory = m_store.sources().directory;
        if (directory && directory->isOn(tool) == std::optional<bool>(false))
            return info(tool).name + u(" is off, so there's nothing to find.");
        return text;
    };
    auto* always = new SymbolView(u("checkmark"), 13, box);
    always->setTone(Tone::secondary);
    always->setFixedSize(18, 18);
    always->setAccessibleName(u("Always on"));
    auto* fileButton = new KitButton(u("File Search"), ButtonStyle::standard, box);
    connect(fileButton, &QPushButton::clicked, this, [this] { m_page.setSection(CommandBarPageSection::fileSearch); });
    column->addWidget(group(
        u("Search sources"),
        {new SettingsRow(u("Vantrel's actions"), u("Timers, Keep Awake, every tool's settings and more. Always on."), false,
                         std::nullopt, always),
         new SettingsToggleRow(u("Apps"), u("Everything in your Applications folders. Opens it, or brings it forward."),
                               settingBinding(m_store, &CommandBarSettings::findsApps)),
         new SettingsToggleRow(u("Text snippets"), u("Copies the snippet's text, ready to paste."),
                               settingBinding(m_store, &CommandBarSettings::findsSnippets)),
         new SettingsToggleRow(u("Clipboard history"), sourceDetail(u("Your last 40 copies."), ToolID::clipboardHistory),
                               settingBinding(m_store, &CommandBarSettings::findsClipboard)),
         new SettingsToggleRow(u("Sound devices"), sourceDetail(u("Switch the output or microphone."), ToolID::audioSwitcher),
                               settingBinding(m_store, &CommandBarSettings::findsAudioDevices)),
         new SettingsToggleRow(u("Notch Hub panels"),
                               sourceDetail(u("Opens the notch on Timers, AI Agents, Screen Time and the rest."), ToolID::notchHub),
                               settingBinding(m_store, &CommandBarSettings::findsNotchPanels)),
         new SettingsRow(u("Files"), s.findsFiles ? u("On, in the folders you chose.") : u("Off until you turn it on."), false,
                         std::nullopt, fileButton)},
        box));

    auto* forget = new KitButton(u("Forget What I Use\u2026"), ButtonStyle::standard, box);
    forget->setObjectName(QStringLiteral("forgetUsage"));
    connect(forget, &QPushButton::clicked, this, [this] {
        auto* ask = new QMessageBox(QMessageBox::NoIcon, u("Forget which results you use most?"),
                                    u("Results go back to being ranked only by how well they match. Nothing else changes."),
                                    QMessageBox::Cancel, this);
        ask->setObjectName(QStringLiteral("forgetConfirmation"));
        QPushButton* confirm = ask->addButton(u("Forget"), QMessageBox::DestructiveRole);
        ask->setAttribute(Qt::WA_DeleteOnClose);
        connect(confirm, &QPushButton::clicked, this, [this] { m_store.usage().forget(); });
        ask->open();
    });
    column->addWidget(group(
        u("Search ranking"),
        {new SettingsRow(u("Results you use most come first"),
                         u("Counted on this Mac, for actions and apps. Files aren't counted."), false,
                         u("The better a result matches what you typed, the higher it is; using a result often moves it up a "
                           "little. Notch Hub's command field uses the same ranking and the same counts."),
                         forget)},
        box));
    column->addWidget(group(
        u("Privacy and permissions"),
        {factRow(u("Opening apps and running actions needs no permission. The Command Bar never asks for Accessibility or "
                   "Screen Recording."),
                 u("checkmark.shield"), box),
         factRow(u("With Find files on, macOS asks once for each folder, the first time Vantrel looks in it. A refused folder "
                   "shows in File Search."),
                 u("folder.badge.questionmark"), box),
         factRow(u("An action that belongs to another tool uses that tool's own permissions, as it does from its page."),
                 u("lock.shield"), box)},
        box));
    return box;
}

} // namespace vantrel
