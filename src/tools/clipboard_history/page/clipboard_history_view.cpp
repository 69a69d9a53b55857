#include "tools/clipboard_history/page/clipboard_history_view.h"
#include "tools/clipboard_history/page/clipboard_sample_view.h"
#include "kit/ui/app_lists.h"
#include "kit/ui/flow_layout.h"
#include "kit/ui/key_caps.h"

#include "kit/base/clock.h"
#include "kit/base/main_loop.h"
#include "kit/services/shortcuts/shortcut_recorder.h"
#include "kit/ui/look.h"
#include "kit/ui/notices.h"
#include "kit/ui/page_card.h"
#include "kit/ui/settings_rows.h"
#include "kit/ui/shell_cards.h"
#include "kit/ui/symbols.h"
#include "kit/ui/tool_page.h"
#include "kit/ui/widgets.h"
#include "tools/clipboard_history/engine/clipboard_history_store.h"
#include "tools/clipboard_history/page/clipboard_page_state.h"
#include "tools/clipboard_history/picker/clipboard_menu_items.h"

#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace vantrel {

namespace {

const DynamicColor kAmber{rgbColor(0xD18A30), rgbColor(0xE3A452)};

class Divider final : public QWidget {
public:
    explicit Divider(int inset = 0, QWidget* parent = nullptr) : QWidget(parent), m_inset(inset) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect().adjusted(m_inset, 0, 0, 0), separatorColor(colorScheme(this)));
    }

private:
    int m_inset;
};

QWidget* symbolText(const QString& symbol, const QString& text, TextStyle style, Tone tone, QWidget* parent = nullptr) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* icon = new QLabel(row);
    icon->setPixmap(symbolPixmap(symbol, 14, toneColor(tone, ColorScheme::light), row->devicePixelRatioF()));
    icon->setAlignment(Qt::AlignTop);
    layout->addWidget(icon, 0, Qt::AlignTop);
    auto* label = new TextLabel(text, style, tone);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label, 1);
    return row;
}

QWidget* factRow(const QString& symbol, const QString& text) {
    auto* wrap = new QWidget;
    auto* layout = new QVBoxLayout(wrap);
    layout->setContentsMargins(14, 9, 14, 9);
    layout->addWidget(symbolText(symbol, text, TextStyle::callout, Tone::secondary));
    return wrap;
}

QWidget* clipGroup(const QString& title, std::vector<QWidget*> rows, const std::optional<QString>& link = std::nullopt,
                   std::function<void()> linkAction = {}) {
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QWidget* row : rows) layout->addWidget(row);
    return new ShellSection(title, new PageCard(0, column), link, std::move(linkAction));
}

QWidget* rowDivider() { return new Divider(14); }

QWidget* button(const QString& title, std::function<void()> action, bool enabled = true) {
    auto* b = new KitButton(title, ButtonStyle::standard);
    b->setEnabled(enabled);
    QObject::connect(b, &QPushButton::clicked, b, [action] { if (action) action(); });
    return b;
}

void fillMenu(QMenu* menu, const std::vector<MenuEntry>& entries) {
    for (const MenuEntry& entry : entries) {
        auto run = entry.run;
        QAction* action = menu->addAction(entry.title, menu, [run] { if (run) run(); });
        action->setEnabled(entry.enabled);
    }
}

// A picker over integer choices, with a stored value outside them kept in its place.
QComboBox* integerPicker(const QString& accessibleName, std::vector<std::pair<std::int64_t, QString>> choices,
                         std::int64_t current, std::function<void(std::int64_t)> write) {
    auto* box = new QComboBox;
    box->setAccessibleName(accessibleName);
    int selected = 0;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        box->addItem(choices[i].second, QVariant::fromValue<qlonglong>(choices[i].first));
        if (choices[i].first == current) selected = int(i);
    }
    box->setCurrentIndex(selected);
    QObject::connect(box, &QComboBox::activated, box, [box, write](int index) { write(box->itemData(index).toLongLong()); });
    return box;
}

std::vector<std::pair<std::int64_t, QString>> sizeChoices(std::vector<std::int64_t> list, std::int64_t current,
                                                          const std::function<QString(std::int64_t)>& label) {
    if (std::find(list.begin(), list.end(), current) == list.end()) {
        list.push_back(current);
        std::sort(list.begin(), list.end());
    }
    std::vector<std::pair<std::int64_t, QString>> out;
    for (std::int64_t n : list) out.push_back({n, label(n)});
    return out;
}

} // namespace

ClipboardHistoryView::ClipboardHistoryView(ClipboardHistoryStore& store, ClipboardPageState& page, Environment environment,
                                           QWidget* parent)
    : QWidget(parent), m_store(&store), m_page(page), m_env(std::move(environment)),
      m_timer(std::make_unique<ScopedTimer>()) {
    setObjectName(QStringLiteral("clipboardHistoryPage"));
    m_canPaste = m_env.canPaste ? m_env.canPaste() : true;
    m_root = new QVBoxLayout(this);
    m_root->setContentsMargins(0, 0, 0, 0);
    m_root->setSpacing(0);
    auto queue = [this] {
        if (m_refreshQueued) return;
        m_refreshQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_refreshQueued = false;
            refresh();
        });
    };
    connect(&store, &ClipboardHistoryStore::changed, this, queue);
    connect(&page, &ClipboardPageState::changed, this, queue);
    refresh();
}

ClipboardHistoryView::~ClipboardHistoryView() = default;

void ClipboardHistoryView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_env.loop) return;
    m_timer->every(*m_env.loop, 2, [this] {
        const bool now = m_env.canPaste ? m_env.canPaste() : true;
        if (now == m_canPaste) return;
        m_canPaste = now;
        refresh();
    });
}

void ClipboardHistoryView::hideEvent(QHideEvent* event) {
    m_timer->reset();
    QWidget::hideEvent(event);
}

QString ClipboardHistoryView::statusText() const {
    if (!m_store) return {};
    const QDateTime now = m_env.loop ? m_env.loop->clock().now() : QDateTime::currentDateTimeUtc();
    return ClipboardPageText::status(m_store->settings(), qsizetype(m_store->items().size()), now, QLocale());
}

void ClipboardHistoryView::openOrClose() {
    if (m_store && m_store->settings().isOn) m_store->togglePicker();
}

void ClipboardHistoryView::refresh() {
    if (!m_store) return;
    while (QLayoutItem* item = m_root->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    m_root->addWidget(makeHeader());
    m_root->addWidget(new Divider);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* holder = new QWidget;
    auto* outer = new QHBoxLayout(holder);
    outer->setContentsMargins(24, 20, 24, 20);
    auto* column = new QWidget;
    column->setMaximumWidth(820);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(28);
    const ClipboardSettings& s = m_store->settings();
    if (s.isOn && s.pastesDirectly && !m_canPaste) {
        PermissionDescription permission{QStringLiteral("Accessibility"),
                                         QStringLiteral("Lets Vantrel press keys for you."), false};
        auto* notice = new PermissionNotice(
            permission, ToolID::clipboardHistory,
            QStringLiteral("It's needed to press \u2318V for you. Until then, choosing an item copies it, and you paste."),
            m_env.requestAccessibility, ViewEnvironment{});
        notice->setObjectName(QStringLiteral("accessibilityNotice"));
        layout->addWidget(notice);
    }
    layout->addWidget(makeSection());
    auto* footer = new ToolFooter(QStringLiteral("Stays on your Mac: history, pictures, recognised text and search, in "
                                                 "Application Support \u203A Vantrel \u203A Clipboard History. Removing "
                                                 "an entry never touches the original files."),
                                  std::nullopt);
    layout->addWidget(footer);
    layout->addStretch(1);
    outer->addStretch(0);
    outer->addWidget(column, 1);
    outer->addStretch(0);
    scroll->setWidget(holder);
    m_root->addWidget(scroll, 1);
}

QWidget* ClipboardHistoryView::makeHeader() {
    const ClipboardSettings& s = m_store->settings();
    auto* header = new QWidget;
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(24, 14, 24, 8);
    column->setSpacing(10);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(new TintedIcon(QStringLiteral("doc.on.clipboard"), kAmber, 34));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    auto* title = new TextLabel(QStringLiteral("Clipboard History"), TextStyle::title2);
    title->setFont(textFont(TextStyle::title2, QFont::Bold));
    titleRow->addWidget(title, 0, Qt::AlignBaseline);
    auto* status = new TextLabel(statusText(), TextStyle::callout, Tone::secondary);
    status->setObjectName(QStringLiteral("clipboardStatus"));
    titleRow->addWidget(status, 0, Qt::AlignBaseline);
    titleRow->addStretch(1);
    titles->addLayout(titleRow);
    titles->addWidget(new TextLabel(QStringLiteral("Everything you copy, one shortcut away."), TextStyle::callout, Tone::secondary));
    row->addLayout(titles, 1);
    QPointer<ClipboardHistoryStore> store(m_store);
    if (m_store->isPaused()) {
        auto* resume = button(QStringLiteral("Resume"), [store] { if (store) store->resume(); }, s.isOn);
        resume->setObjectName(QStringLiteral("resumeButton"));
        row->addWidget(resume);
    } else {
        auto* pause = new QToolButton;
        pause->setObjectName(QStringLiteral("pauseMenu"));
        pause->setText(QStringLiteral("Pause"));
        pause->setPopupMode(QToolButton::InstantPopup);
        auto* menu = new QMenu(pause);
        fillMenu(menu, pauseMenuItems(*m_store));
        pause->setMenu(menu);
        pause->setEnabled(s.isOn);
        row->addWidget(pause);
    }
    auto* open = new KitButton(QStringLiteral("Open History"), ButtonStyle::prominent);
    open->setObjectName(QStringLiteral("openHistory"));
    open->setEnabled(s.isOn);
    open->setToolTip(s.isOn ? QStringLiteral("Opens your history over your apps") : QStringLiteral("Turn Clipboard History on first"));
    connect(open, &QPushButton::clicked, this, [this] { openOrClose(); });
    row->addWidget(open);
    auto* toggle = new ToggleSwitch;
    toggle->setObjectName(QStringLiteral("clipboardSwitch"));
    toggle->setAccessibleName(QStringLiteral("Clipboard History"));
    toggle->bind(Binding<bool>{[store] { return store && store->settings().isOn; },
                               [store](bool on) {
                                   if (!store) return;
                                   auto next = store->settings();
                                   next.isOn = on;
                                   store->setSettings(next);
                               },
                               m_store.data()});
    row->addWidget(toggle);
    column->addLayout(row);
    auto* tabs = new QHBoxLayout;
    tabs->setContentsMargins(-10, 0, 0, 0);
    tabs->setSpacing(4);
    for (ClipboardPageSection section : kClipboardPageSections) {
        auto* tab = new QPushButton(vantrel::title(section));
        tab->setObjectName(QStringLiteral("tab_") + rawValue(section));
        tab->setCheckable(true);
        tab->setChecked(m_page.section() == section);
        tab->setFlat(m_page.section() != section);
        tab->setAccessibleDescription(QStringLiteral("Clipboard History sections"));
        connect(tab, &QPushButton::clicked, this, [this, section] { m_page.setSection(section); });
        tabs->addWidget(tab);
    }
    tabs->addStretch(1);
    column->addLayout(tabs);
    m_header = header;
    return header;
}

QWidget* ClipboardHistoryView::makeSection() {
    switch (m_page.section()) {
    case ClipboardPageSection::overview: return makeOverview();
    case ClipboardPageSection::pinboards: return makePinboards();
    case ClipboardPageSection::privacy: return makePrivacy();
    case ClipboardPageSection::settings: return makeSettings();
    }
    return new QWidget;
}

QWidget* ClipboardHistoryView::makeOverview() {
    const ClipboardSettings& s = m_store->settings();
    const QLocale locale;
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("overviewSection"));
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(28);
    layout->addWidget(new ShellSection(QStringLiteral("Try It Here"), new ClipboardSamplePicker(*m_store, m_page)));

    auto tile = [](const QString& symbol, const ClipboardPageText::Tile& t) {
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        column->addWidget(symbolText(symbol, t.title, TextStyle::subheadline, Tone::secondary));
        auto* value = new TextLabel(t.value, TextStyle::title);
        value->setFont(systemFont(24, QFont::DemiBold));
        column->addWidget(value);
        auto* detail = new TextLabel(t.detail, TextStyle::caption, Tone::secondary);
        detail->setWordWrap(true);
        column->addWidget(detail);
        column->addStretch(1);
        return new PageCard(12, content);
    };
    auto* grid = new QWidget;
    auto* gridLayout = new QHBoxLayout(grid);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(10);
    gridLayout->addWidget(tile(QStringLiteral("doc.on.clipboard"),
                               ClipboardPageText::savedItems(m_store->isLoaded(), m_store->items(),
                                                             qsizetype(m_store->pinboards().size()), locale)));
    gridLayout->addWidget(tile(QStringLiteral("clock.arrow.circlepath"),
                               {ClipboardPageText::retention(s.maxAgeDays), QStringLiteral("Kept for"),
                                QStringLiteral("Up to ") + locale.toString(qlonglong(s.maxItems)) +
                                    QStringLiteral(" items. Pinned items stay.")}));
    gridLayout->addWidget(tile(QStringLiteral("internaldrive"), ClipboardPageText::storage(m_store->items(), s, locale)));
    layout->addWidget(new ShellSection(QStringLiteral("Your History"), grid, QStringLiteral("Retention and Storage"),
                                       [this] { m_page.setSection(ClipboardPageSection::privacy); }));

    auto* controls = new QWidget;
    auto* controlRow = new QHBoxLayout(controls);
    controlRow->setContentsMargins(0, 0, 0, 0);
    controlRow->setSpacing(8);
    const auto shortcut = s.effectiveShortcut();
    if (shortcut) {
        auto* caps = new KeyCaps(*shortcut, false, m_env.layouts);
        caps->setObjectName(QStringLiteral("overviewShortcutCaps"));
        controlRow->addWidget(caps);
    } else {
        auto* none = new TextLabel(QStringLiteral("No shortcut"), TextStyle::body, Tone::secondary);
        none->setObjectName(QStringLiteral("overviewShortcut"));
        controlRow->addWidget(none);
    }
    controlRow->addWidget(button(QStringLiteral("Change\u2026"), [this] { m_page.setSection(ClipboardPageSection::settings); }));
    auto* open = button(QStringLiteral("Open History"), [this] { openOrClose(); }, s.isOn);
    open->setToolTip(s.isOn ? QStringLiteral("Opens your own history over your apps")
                            : QStringLiteral("Turn Clipboard History on first"));
    controlRow->addWidget(open);
    const auto problem = m_store->shortcutProblem();
    layout->addWidget(clipGroup(
        QStringLiteral("Open from Anywhere"),
        {new SettingsRow(QStringLiteral("Open Clipboard History"),
                         problem ? *problem
                                 : QStringLiteral("Works in any app, with Vantrel's window closed. Also in the menu bar."),
                         problem.has_value(), std::nullopt, controls)}));
    layout->addWidget(clipGroup(
        QStringLiteral("How It Works"),
        {factRow(QStringLiteral("doc.on.doc"),
                 QStringLiteral("Copy as usual. Text, links, images and files are kept as you copy them.")),
         rowDivider(),
         factRow(QStringLiteral("magnifyingglass"),
                 QStringLiteral("Open your history and type to search: words in text, file names, and the text inside "
                                "images. Tab moves through the filters.")),
         rowDivider(),
         factRow(QStringLiteral("arrow.turn.down.left"),
                 s.pastesDirectly ? QStringLiteral("Return pastes into the app you were in. \u2318Return only copies, and "
                                                   "\u21E7Return pastes as plain text.")
                                  : QStringLiteral("Return copies the item, and you press \u2318V. Pasting for you can be "
                                                   "turned on in Settings."))}));
    return section;
}

QWidget* ClipboardHistoryView::makePinboards() {
    const QLocale locale;
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("pinboardsSection"));
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    QPointer<ClipboardHistoryStore> store(m_store);
    auto addBoard = [this, store] {
        if (!store) return;
        const Pinboard board = store->createPinboard(QStringLiteral("New Pinboard"));
        renamePinboard(board.id);
    };
    auto* header = new QHBoxLayout;
    auto* title = new TextLabel(QStringLiteral("Pinboards"), TextStyle::title3);
    title->setFont(textFont(TextStyle::title3, QFont::DemiBold));
    header->addWidget(title);
    header->addStretch(1);
    if (!m_store->pinboards().empty()) {
        auto* add = button(QStringLiteral("New Pinboard"), addBoard);
        add->setObjectName(QStringLiteral("newPinboard"));
        header->addWidget(add);
    }
    layout->addLayout(header);
    auto* explain = new TextLabel(QStringLiteral("Pinned items stay when history is cleared or reaches its limits. Pin from "
                                                 "your history with \u2318P, or a right-click and Pin To."),
                                  TextStyle::callout, Tone::secondary);
    explain->setWordWrap(true);
    layout->addWidget(explain);
    const auto& boards = m_store->pinboards();
    if (boards.empty()) {
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(24, 28, 24, 28);
        column->setSpacing(8);
        auto* pin = new QLabel;
        pin->setPixmap(symbolPixmap(QStringLiteral("pin"), 28, toneColor(Tone::secondary, ColorScheme::light), devicePixelRatioF()));
        column->addWidget(pin, 0, Qt::AlignHCenter);
        auto* none = new TextLabel(QStringLiteral("No pinboards yet."), TextStyle::body);
        none->setFont(textFont(TextStyle::body, QFont::DemiBold));
        column->addWidget(none, 0, Qt::AlignHCenter);
        auto* hint = new TextLabel(QStringLiteral("Make one for the things you paste again and again: an address, a "
                                                  "signature, a reply."),
                                   TextStyle::callout, Tone::secondary);
        hint->setWordWrap(true);
        hint->setAlignment(Qt::AlignHCenter);
        column->addWidget(hint);
        auto* make = new KitButton(QStringLiteral("New Pinboard"), ButtonStyle::prominent);
        connect(make, &QPushButton::clicked, this, addBoard);
        column->addWidget(make, 0, Qt::AlignHCenter);
        layout->addWidget(new PageCard(0, content));
        return section;
    }
    auto* grid = new QWidget;
    auto* gridLayout = new QGridLayout(grid);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(10);
    for (std::size_t i = 0; i < boards.size(); ++i) {
        const Pinboard board = boards[i];
        const auto count = std::count_if(m_store->items().begin(), m_store->items().end(),
                                         [&](const ClipItem& c) { return c.pinboardID == board.id; });
        auto* card = new QWidget;
        card->setObjectName(QStringLiteral("pinboardCard"));
        auto* column = new QVBoxLayout(card);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        auto* top = new QHBoxLayout;
        top->setSpacing(10);
        top->addWidget(new TintedIcon(QStringLiteral("pin.fill"), kAmber, 34));
        auto* names = new QVBoxLayout;
        names->setSpacing(2);
        auto* name = new TextLabel(board.name, TextStyle::body);
        name->setFont(textFont(TextStyle::body, QFont::DemiBold));
        names->addWidget(name);
        names->addWidget(new TextLabel(ClipboardPageText::pinboardCount(count, locale), TextStyle::subheadline, Tone::secondary));
        top->addLayout(names, 1);
        column->addLayout(top);
        auto* actions = new QHBoxLayout;
        actions->setSpacing(6);
        const int index = int(i);
        auto* earlier = button(QStringLiteral("\u2039"), [store, index] { if (store) store->movePinboards({index}, index - 1); },
                               i > 0);
        earlier->setToolTip(QStringLiteral("Move Earlier"));
        earlier->setAccessibleName(QStringLiteral("Move ") + board.name + QStringLiteral(" earlier"));
        auto* later = button(QStringLiteral("\u203A"), [store, index] { if (store) store->movePinboards({index}, index + 2); },
                             i + 1 < boards.size());
        later->setToolTip(QStringLiteral("Move Later"));
        later->setAccessibleName(QStringLiteral("Move ") + board.name + QStringLiteral(" later"));
        actions->addWidget(earlier);
        actions->addWidget(later);
        actions->addStretch(1);
        actions->addWidget(button(QStringLiteral("Rename\u2026"), [this, id = board.id] { renamePinboard(id); }));
        actions->addWidget(button(QStringLiteral("Delete\u2026"), [this, id = board.id] { confirmDeletePinboard(id); }));
        column->addLayout(actions);
        gridLayout->addWidget(new PageCard(12, card), index / 2, index % 2);
    }
    layout->addWidget(grid);
    return section;
}

void ClipboardHistoryView::renamePinboard(const QUuid& id) {
    if (!m_store) return;
    QString current;
    for (const Pinboard& board : m_store->pinboards())
        if (board.id == id) current = board.name;
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("renamePinboard"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    auto* heading = new TextLabel(QStringLiteral("Rename Pinboard"), TextStyle::headline);
    column->addWidget(heading);
    auto* field = new QLineEdit(current);
    field->setPlaceholderText(QStringLiteral("Name"));
    field->setFixedWidth(220);
    column->addWidget(field);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* save = new QPushButton(QStringLiteral("Save"));
    save->setDefault(true);
    row->addWidget(save);
    column->addLayout(row);
    QPointer<ClipboardHistoryStore> store(m_store);
    auto commit = [dialog, field, store, id] {
        if (store) store->renamePinboard(id, field->text());
        dialog->accept();
    };
    connect(save, &QPushButton::clicked, dialog, commit);
    connect(field, &QLineEdit::returnPressed, dialog, commit);
    dialog->open();
}

void ClipboardHistoryView::confirmDeletePinboard(const QUuid& id) {
    if (!m_store) return;
    QString name;
    for (const Pinboard& board : m_store->pinboards())
        if (board.id == id) name = board.name;
    const auto count = std::count_if(m_store->items().begin(), m_store->items().end(),
                                     [&](const ClipItem& c) { return c.pinboardID == id; });
    const auto [title, message] = ClipboardPageText::deletePinboard(name, count);
    auto* box = new QMessageBox(QMessageBox::Warning, title, title, QMessageBox::Cancel, this);
    box->setObjectName(QStringLiteral("deletePinboard"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setInformativeText(message);
    auto* keep = box->addButton(QStringLiteral("Delete Pinboard, Keep Items in History"), QMessageBox::AcceptRole);
    auto* both = box->addButton(QStringLiteral("Delete Pinboard and Its Items"), QMessageBox::DestructiveRole);
    QPointer<ClipboardHistoryStore> store(m_store);
    connect(box, &QMessageBox::buttonClicked, box, [store, id, keep, both](QAbstractButton* clicked) {
        if (!store) return;
        if (clicked == keep) store->deletePinboard(id, false);
        else if (clicked == both) store->deletePinboard(id, true);
    });
    box->open();
}

void ClipboardHistoryView::confirmClear(bool everything) {
    if (!m_store) return;
    const auto total = qsizetype(m_store->items().size());
    auto* box = new QMessageBox(this);
    box->setObjectName(everything ? QStringLiteral("confirmErase") : QStringLiteral("confirmClear"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Warning);
    box->setText(everything ? QStringLiteral("Delete everything, pinned items too?") : QStringLiteral("Clear clipboard history?"));
    box->setInformativeText(everything ? QStringLiteral("All ") + QString::number(total) +
                                             QStringLiteral(" items, including pinned ones, are deleted from this Mac. "
                                                            "This can't be undone.")
                                       : QStringLiteral("Unpinned items are deleted from this Mac. Pinned items are kept."));
    auto* act = box->addButton(everything ? QStringLiteral("Delete Everything") : QStringLiteral("Clear History"),
                               QMessageBox::DestructiveRole);
    box->addButton(QMessageBox::Cancel);
    QPointer<ClipboardHistoryStore> store(m_store);
    connect(box, &QMessageBox::buttonClicked, box, [store, act, everything](QAbstractButton* clicked) {
        if (store && clicked == act) store->clear(everything);
    });
    box->open();
}

QWidget* ClipboardHistoryView::makePrivacy() {
    const ClipboardSettings& s = m_store->settings();
    const QLocale locale;
    QPointer<ClipboardHistoryStore> store(m_store);
    auto write = [store](std::function<void(ClipboardSettings&)> change) {
        if (!store) return;
        ClipboardSettings next = store->settings();
        change(next);
        store->setSettings(next);
    };
    auto flag = [store, write](bool ClipboardSettings::*field) {
        return Binding<bool>{[store, field] { return store && store->settings().*field; },
                             [write, field](bool on) { write([&](ClipboardSettings& s) { s.*field = on; }); }, store.data()};
    };
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("privacySection"));
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(28);
    layout->addWidget(clipGroup(
        QStringLiteral("On This Mac Only"),
        {factRow(QStringLiteral("lock.shield"),
                 QStringLiteral("Your history, its images and the text recognised in them are kept on this Mac, in "
                                "Application Support \u203A Vantrel \u203A Clipboard History.")),
         rowDivider(),
         factRow(QStringLiteral("icloud.slash"),
                 QStringLiteral("Nothing is uploaded, synced or sent to any service. Text in images is read on this Mac.")),
         rowDivider(),
         factRow(QStringLiteral("doc"), QStringLiteral("Files are kept as references, not copies. Removing an entry never "
                                                       "touches the original file."))}));

    std::vector<QWidget*> sensitive;
    sensitive.push_back(new SettingsToggleRow(
        QStringLiteral("Skip passwords and temporary copies"),
        QStringLiteral("Password managers and many apps mark these copies. Marked ones aren't kept."),
        flag(&ClipboardSettings::skipsMarkedItems),
        QStringLiteral("Vantrel looks for the marks apps put on a copy: concealed, temporary or made automatically. It "
                       "can't tell a password from other text by reading it.")));
    sensitive.push_back(rowDivider());
    static const DesktopAppLookup noApps({});
    const AppLookup& apps = m_env.apps ? *m_env.apps : noApps;
    const AppLookup* appsPtr = &apps;
    auto* edit = button(QStringLiteral("Edit\u2026"), [this, store, write, appsPtr] {
        if (!store) return;
        QWidget* anchor = findChild<QWidget*>(QStringLiteral("editExcludedApps"));
        auto* popover = new AppListPopover(
            *appsPtr, QStringLiteral("Never keep copies from these apps"),
            QStringLiteral("Copies made while these apps are in front aren't kept."),
            Binding<QStringList>{[store] { return store ? store->settings().excludedApps : QStringList(); },
                                 [write](QStringList list) { write([&](ClipboardSettings& s) { s.excludedApps = list; }); }},
            m_env.chooseApps ? m_env.chooseApps : std::function<QStringList(bool)>([](bool) { return QStringList(); }),
            this);
        popover->setObjectName(QStringLiteral("excludedApps"));
        popover->setAttribute(Qt::WA_DeleteOnClose);
        popover->setWindowFlags(Qt::Popup);
        popover->adjustSize();
        if (anchor) popover->move(anchor->mapToGlobal(QPoint(anchor->width() / 2 - popover->width() / 2, anchor->height())));
        popover->show();
    });
    edit->setObjectName(QStringLiteral("editExcludedApps"));
    sensitive.push_back(new SettingsRow(QStringLiteral("Never keep copies from these apps"),
                                        QStringLiteral("For apps that don't mark their copies."), false,
                                        QStringLiteral("Checked against the app that marks the copy as its own, and the "
                                                       "app in front when it was copied."),
                                        edit));
    QStringList installed;
    for (const QString& id : s.excludedApps)
        if (apps.applicationPath(id)) installed << id;
    if (!installed.isEmpty()) {
        auto* chips = new QWidget;
        chips->setObjectName(QStringLiteral("excludedAppChips"));
        auto* inset = new QVBoxLayout(chips);
        inset->setContentsMargins(14, 0, 14, 12);
        auto* flowBox = new QWidget(chips);
        auto* flow = new FlowLayout(6, false, flowBox);
        for (const QString& id : installed) flow->addWidget(new AppChip(apps, id));
        inset->addWidget(flowBox);
        sensitive.push_back(chips);
    }
    if (const auto& skip = m_store->lastSkip()) {
        auto* note = new QWidget;
        auto* noteLayout = new QVBoxLayout(note);
        noteLayout->setContentsMargins(14, 0, 14, 10);
        auto* text = new TextLabel(*skip, TextStyle::caption, Tone::secondary);
        text->setObjectName(QStringLiteral("lastSkip"));
        noteLayout->addWidget(text);
        sensitive.push_back(note);
    }
    sensitive.push_back(rowDivider());
    sensitive.push_back(factRow(QStringLiteral("exclamationmark.shield"),
                                QStringLiteral("This relies on those marks and on the list above. A password copied from "
                                               "an app that does neither is kept like any other text, so add that app to "
                                               "the list.")));
    layout->addWidget(clipGroup(QStringLiteral("Sensitive Content"), sensitive));

    auto itemsLabel = [locale](std::int64_t n) -> QString { return locale.toString(qlonglong(n)) + QStringLiteral(" items"); };
    auto mbLabel = [](std::int64_t n) -> QString { return QString::number(n) + QStringLiteral(" MB"); };
    auto imageLabel = [locale](std::int64_t n) -> QString { return ClipboardPageText::bytes(n * 1'048'576, locale); };
    std::vector<std::pair<std::int64_t, QString>> ages{{1, "for a day"},     {7, "for a week"},  {30, "for a month"},
                                                       {90, "for 3 months"}, {365, "for a year"}, {0, "however old"}};
    if (std::none_of(ages.begin(), ages.end(), [&](const auto& a) { return a.first == s.maxAgeDays; }))
        ages.push_back({s.maxAgeDays, QStringLiteral("for ") + QString::number(s.maxAgeDays) + QStringLiteral(" days")});
    auto setter = [write](std::int64_t ClipboardSettings::*field) {
        return [write, field](std::int64_t v) { write([&](ClipboardSettings& s) { s.*field = v; }); };
    };
    layout->addWidget(clipGroup(
        QStringLiteral("Retention and Storage"),
        {new SettingsRow(QStringLiteral("Keep up to"), QStringLiteral("When there are more, the oldest unpinned items go first."),
                         false, std::nullopt,
                         integerPicker(QStringLiteral("Items"), sizeChoices({100, 200, 500, 1000, 2000, 5000}, s.maxItems, itemsLabel),
                                       s.maxItems, setter(&ClipboardSettings::maxItems))),
         rowDivider(),
         new SettingsRow(QStringLiteral("Keep items"), QStringLiteral("Older unpinned items are removed."), false, std::nullopt,
                         integerPicker(QStringLiteral("Age"), ages, s.maxAgeDays, setter(&ClipboardSettings::maxAgeDays))),
         rowDivider(),
         new SettingsRow(QStringLiteral("Largest item"), QStringLiteral("Bigger images and text aren't kept."), false, std::nullopt,
                         integerPicker(QStringLiteral("Largest"), sizeChoices({5, 10, 20, 50, 100}, s.maxItemMB, mbLabel),
                                       s.maxItemMB, setter(&ClipboardSettings::maxItemMB))),
         rowDivider(),
         new SettingsRow(QStringLiteral("Space for images"),
                         QStringLiteral("When images use more, the oldest unpinned ones go first."), false, std::nullopt,
                         integerPicker(QStringLiteral("Images"),
                                       sizeChoices({100, 250, 500, 1000, 2000}, s.maxImageStorageMB, imageLabel),
                                       s.maxImageStorageMB, setter(&ClipboardSettings::maxImageStorageMB))),
         rowDivider(), factRow(QStringLiteral("pin"), QStringLiteral("Pinned items are never removed by these limits."))}));

    const auto total = qsizetype(m_store->items().size());
    const auto pinned = std::count_if(m_store->items().begin(), m_store->items().end(), [](const ClipItem& c) { return c.isPinned(); });
    const auto unpinned = total - pinned;
    auto* clearButton = button(QStringLiteral("Clear History\u2026"), [this] { confirmClear(false); }, unpinned > 0);
    clearButton->setObjectName(QStringLiteral("clearHistory"));
    auto* eraseButton = button(QStringLiteral("Clear Everything\u2026"), [this] { confirmClear(true); }, total > 0);
    eraseButton->setObjectName(QStringLiteral("clearEverything"));
    layout->addWidget(clipGroup(
        QStringLiteral("Clear"),
        {new SettingsRow(QStringLiteral("Clear history"),
                         QStringLiteral("Deletes the ") + locale.toString(qlonglong(unpinned)) + QStringLiteral(" unpinned item") +
                             (unpinned == 1 ? QString() : QStringLiteral("s")) +
                             QStringLiteral(". Pinned items and pinboards are kept."),
                         false, std::nullopt, clearButton),
         rowDivider(),
         new SettingsRow(QStringLiteral("Clear everything"),
                         QStringLiteral("Deletes all ") + locale.toString(qlonglong(total)) + QStringLiteral(" item") +
                             (total == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(", the ") +
                             locale.toString(qlonglong(pinned)) + QStringLiteral(" pinned too. This can't be undone."),
                         false, std::nullopt, eraseButton)}));
    return section;
}

QWidget* ClipboardHistoryView::makeSettings() {
    const ClipboardSettings& s = m_store->settings();
    QPointer<ClipboardHistoryStore> store(m_store);
    auto write = [store](std::function<void(ClipboardSettings&)> change) {
        if (!store) return;
        ClipboardSettings next = store->settings();
        change(next);
        store->setSettings(next);
    };
    auto flag = [store, write](bool ClipboardSettings::*field) {
        return Binding<bool>{[store, field] { return store && store->settings().*field; },
                             [write, field](bool on) { write([&](ClipboardSettings& s) { s.*field = on; }); }, store.data()};
    };
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("settingsSection"));
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(28);

    auto* recorder = new ShortcutRecorder(m_env.layouts);
    recorder->setShortcut(s.effectiveShortcut());
    recorder->setDefaultShortcut(ClipboardSettings::defaultShortcut());
    recorder->setClearHelp(QStringLiteral("No shortcut: open it from the menu bar"));
    recorder->setOnSuspend([store] { if (store) store->unregisterShortcut(); });
    recorder->setOnResume([store] { if (store) store->registerShortcut(); });
    recorder->setOnShortcutChanged([write](const std::optional<KeyCombo>& combo) {
        write([&](ClipboardSettings& s) { s.shortcut = combo; });
        write([&](ClipboardSettings& s) { s.shortcutCleared = !combo.has_value(); });
    });
    const auto problem = m_store->shortcutProblem();
    layout->addWidget(clipGroup(QStringLiteral("Shortcuts"),
                                {new SettingsRow(QStringLiteral("Open Clipboard History"),
                                                 problem ? *problem : QStringLiteral("Works in any app, with Vantrel's window closed."),
                                                 problem.has_value(), std::nullopt, recorder)}));

    auto* paste = new ToggleSwitch(ToggleSwitch::Size::small);
    paste->setAccessibleName(QStringLiteral("Paste directly"));
    paste->bind(flag(&ClipboardSettings::pastesDirectly));
    QString pasteDetail;
    std::optional<QString> pasteInfo;
    bool pasteWarning = false;
    if (!s.pastesDirectly) {
        pasteDetail = QStringLiteral("Off: choosing an item copies it, and you press \u2318V.");
    } else if (m_canPaste) {
        pasteDetail = QStringLiteral("Return pastes into the app you were in.");
        pasteInfo = QStringLiteral("It's sent only to the app you were in, and only if it's still in front; otherwise the "
                                   "item stays copied.");
    } else {
        pasteDetail = QStringLiteral("Needs Accessibility to press \u2318V. Until then, choosing an item copies it.");
        pasteWarning = true;
    }
    std::vector<std::pair<std::int64_t, QString>> separators{
        {0, "New Line"}, {1, "Blank Line"}, {2, "Space"}, {3, "Comma"}, {4, "Tab"}};
    layout->addWidget(clipGroup(
        QStringLiteral("Pasting"),
        {new SettingsRow(QStringLiteral("Paste into the app you were in"), pasteDetail, pasteWarning, pasteInfo, paste),
         rowDivider(),
         new SettingsRow(QStringLiteral("Combined text separator"), QStringLiteral("Goes between items copied as one."), false,
                         QStringLiteral("Choose several items (\u2318-click or \u21E7\u2193) and press \u21E7\u2318C to copy "
                                        "their text as one."),
                         integerPicker(QStringLiteral("Separator"), separators, int(s.combineSeparator),
                                       [write](std::int64_t v) {
                                           write([&](ClipboardSettings& s) { s.combineSeparator = ClipboardSettings::Separator(v); });
                                       })),
         rowDivider(),
         new SettingsToggleRow(QStringLiteral("Number shortcuts"), QStringLiteral("\u23181 to \u23189 paste the first nine results."),
                               flag(&ClipboardSettings::showsNumbers)),
         rowDivider(),
         new SettingsToggleRow(QStringLiteral("Show the app it came from"), QStringLiteral("Only when the app says so itself."),
                               flag(&ClipboardSettings::showsSourceApp),
                               QStringLiteral("Many apps don't, so most items show no app."))}));

    layout->addWidget(clipGroup(
        QStringLiteral("Content Types"),
        {new SettingsToggleRow(QStringLiteral("Text, rich text and links"), QStringLiteral("Formatting is kept with the text."),
                               flag(&ClipboardSettings::keepsText)),
         rowDivider(),
         new SettingsToggleRow(QStringLiteral("Images"), QStringLiteral("Screenshots, pictures copied from apps and the web."),
                               flag(&ClipboardSettings::keepsImages)),
         rowDivider(),
         new SettingsToggleRow(QStringLiteral("Files"), QStringLiteral("Where they are, not copies of them. Missing files are marked."),
                               flag(&ClipboardSettings::keepsFiles))}));

    auto* shots = new ToggleSwitch(ToggleSwitch::Size::small);
    shots->setAccessibleName(QStringLiteral("Copy new screenshots"));
    shots->bind(flag(&ClipboardSettings::copiesScreenshots));
    const auto shotProblem = m_store->screenshotProblem();
    std::vector<QWidget*> rows{
        new SettingsToggleRow(QStringLiteral("Find images by their text"),
                              QStringLiteral("Reads text in copied images on this Mac, for search."),
                              flag(&ClipboardSettings::recognizesImageText),
                              QStringLiteral("Search then finds an image by its text, and Copy Recognised Text copies it. "
                                             "Nothing leaves this Mac.")),
        rowDivider(),
        new SettingsRow(QStringLiteral("Copy new screenshots"),
                        shotProblem ? *shotProblem
                                    : QStringLiteral("Screenshots you take with \u21E7\u23183, \u21E7\u23184 or \u21E7\u23185 go "
                                                     "straight to the clipboard."),
                        shotProblem.has_value(),
                        QStringLiteral("The file macOS saves stays where it is. With macOS's floating thumbnail on, the copy "
                                       "arrives when the thumbnail slides away; turn it off in \u21E7\u23185's Options to copy "
                                       "at once. macOS may ask once to let Vantrel see the folder your screenshots are saved in."),
                        shots)};
    if (s.copiesScreenshots && !s.keepsImages) {
        rows.push_back(rowDivider());
        rows.push_back(factRow(QStringLiteral("info.circle"),
                               QStringLiteral("Screenshots are copied but not kept in your history while Images is off under "
                                              "Content Types.")));
    }
    layout->addWidget(clipGroup(QStringLiteral("Screenshots and Image Recognition"), rows));
    return section;
}

} // namespace vantrel
