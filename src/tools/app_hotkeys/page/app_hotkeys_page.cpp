#include "tools/app_hotkeys/page/app_hotkeys_page.h"

#include "kit/ui/app_icon.h"
#include "kit/ui/app_lists.h"
#include "kit/ui/brand_colors.h"
#include "kit/ui/chips.h"
#include "kit/ui/key_caps.h"
#include "kit/ui/shell_cards.h"
#include "kit/ui/tool_cards.h"
#include "kit/ui/widgets.h"
#include "kit/services/shortcuts/key_texts.h"
#include "tools/app_hotkeys/core/app_hotkeys_store.h"
#include "tools/app_hotkeys/core/app_shortcuts_page_model.h"
#include "tools/app_hotkeys/page/binding_editor.h"
#include "tools/app_hotkeys/page/binding_fields.h"
#include "tools/app_hotkeys/page/change_shortcut_popover.h"
#include "kit/ui/symbols.h"
#include <QLocale>
#include <QToolButton>
#include <QFileDialog>
#include "kit/ui/app_chooser.h"

#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

namespace vantrel {

namespace {

using Filter = AppShortcutsPageModel::Filter;

QString filterTitle(Filter f) {
    switch (f) {
    case Filter::all: return QStringLiteral("All");
    case Filter::active: return QStringLiteral("Active");
    case Filter::disabled: return QStringLiteral("Disabled");
    case Filter::conflicts: return QStringLiteral("Conflicts");
    }
    return {};
}

DynamicColor statusColor(StatusLine::Color c) {
    switch (c) {
    case StatusLine::Color::success: return brand::success();
    case StatusLine::Color::blue: return brand::info();
    case StatusLine::Color::grey: return DynamicColor::fixed(QColor(142, 142, 147));
    case StatusLine::Color::warning: return brand::warning();
    }
    return {};
}

QFrame* divider(Qt::Orientation o) {
    auto* line = new QFrame;
    line->setFrameShape(o == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    line->setStyleSheet(QStringLiteral("color: rgba(128,128,128,70);"));
    return line;
}

class Dot final : public QWidget {
public:
    Dot(const DynamicColor& color, int size) : m_color(color) { setFixedSize(size, size); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_color.resolve(colorScheme(this)));
        p.drawEllipse(rect());
    }

private:
    DynamicColor m_color;
};

// The bound app's icon: the file's own when it exists, else the generic app icon.
class BoundAppIcon final : public QWidget {
public:
    BoundAppIcon(const std::function<QImage(const QString&)>& icon, const AppTarget& target, int size) {
        setFixedSize(size, size);
        if (icon && QFileInfo::exists(target.path)) m_image = icon(target.path);
        if (m_image.isNull()) m_image = appIconPixmap(size, 2.0).toImage();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(rect()), m_image);
    }

private:
    QImage m_image;
};

QWidget* emptyState(const QString& symbol, const QString& title, const QString& text) {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("emptyState"));
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(24, 24, 24, 24);
    v->setSpacing(8);
    v->addStretch();
    auto* icon = new SymbolView(symbol, 34);
    icon->setTone(Tone::secondary);
    v->addWidget(icon, 0, Qt::AlignHCenter);
    auto* t = new TextLabel(title, TextStyle::title3, Tone::primary);
    t->setTextStyle(TextStyle::title3, QFont::DemiBold);
    v->addWidget(t, 0, Qt::AlignHCenter);
    auto* body = new QLabel(text);
    body->setWordWrap(true);
    body->setAlignment(Qt::AlignHCenter);
    body->setFixedWidth(360);
    body->setForegroundRole(QPalette::PlaceholderText);
    v->addWidget(body, 0, Qt::AlignHCenter);
    v->addStretch();
    return box;
}

class AppHotkeysPage final : public QWidget {
public:
    AppHotkeysPage(AppHotkeysStore& store, AppHotkeysPageContext context)
        : m_store(store), m_context(std::move(context)), m_lookup(m_context.findApplication) {
        if (!m_context.chooseScopeApps)
            m_context.chooseScopeApps = [this] { return chooseAppBundleIDs(QStringLiteral("/Applications"), true, this); };
        if (!m_context.browseForApp)
            m_context.browseForApp = [this]() -> std::optional<QString> {
                const QString path = QFileDialog::getExistingDirectory(this, QStringLiteral("Choose the app the shortcut opens."),
                                                                       QStringLiteral("/Applications"));
                return path.isEmpty() ? std::nullopt : std::optional(path);
            };
        setObjectName(QStringLiteral("appHotkeysPage"));
        build();
        connect(&m_store, &AppHotkeysStore::changed, this, [this] { storeChanged(); });
        connect(&m_model, &AppShortcutsPageModel::changed, this, [this] { refresh(); });
        comeOnScreen();
    }
    AppShortcutsPageModel& model() { return m_model; }

private:
    void comeOnScreen() {
        m_store.resolveApps();
        m_opensAtLogin = m_context.opensAtLogin();
        if (const auto id = m_store.highlighted()) m_model.highlight(*id, m_store);
        if (!selectedBinding()) {
            const auto visible = m_model.visibleBindings(m_store);
            m_model.setSelection(visible.empty() ? std::nullopt : std::optional(visible.front().id));
        }
        m_lastHighlighted = m_store.highlighted();
        answerNewBindingRequest();
        refresh();
    }

    void storeChanged() {
        if (m_store.highlighted() != m_lastHighlighted) {
            m_lastHighlighted = m_store.highlighted();
            if (m_lastHighlighted) m_model.highlight(*m_lastHighlighted, m_store);
        }
        answerNewBindingRequest();
        refresh();
    }

    void answerNewBindingRequest() {
        if (!m_store.wantsNewBinding()) return;
        m_store.setWantsNewBinding(false);
        m_model.setEditing(EditorRequest{});
    }

    std::optional<AppBinding> selectedBinding() const {
        if (!m_model.selection()) return std::nullopt;
        for (const AppBinding& b : m_store.settings().bindings)
            if (b.id == *m_model.selection()) return b;
        return std::nullopt;
    }

    void build() {
        auto* v = new QVBoxLayout(this);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);

        auto* header = new QWidget;
        auto* h = new QHBoxLayout(header);
        h->setContentsMargins(24, 14, 24, 12);
        h->setSpacing(10);
        h->addWidget(new TintedIcon(QStringLiteral("arrow.up.forward.app"), DynamicColor::fixed(QColor(196, 22, 28)), 34));
        auto* titles = new QVBoxLayout;
        titles->setSpacing(2);
        auto* titleRow = new QHBoxLayout;
        titleRow->setSpacing(8);
        titleRow->addWidget(new ToolTitle(ToolID::appHotkeys, textFont(TextStyle::title2, QFont::Bold), m_context.environment), 0,
                            Qt::AlignBaseline);
        m_status = new TextLabel({}, TextStyle::callout, Tone::secondary);
        m_status->setObjectName(QStringLiteral("statusText"));
        m_status->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
        titleRow->addWidget(m_status, 0, Qt::AlignBaseline);
        titleRow->addStretch();
        titles->addLayout(titleRow);
        titles->addWidget(new TextLabel(QStringLiteral("Open your favourite apps from anywhere."), TextStyle::callout, Tone::secondary));
        h->addLayout(titles, 1);
        h->addSpacing(8);
        m_switch = new ToggleSwitch;
        m_switch->setObjectName(QStringLiteral("pauseSwitch"));
        m_switch->setAccessibleName(QStringLiteral("App Shortcuts"));
        m_switch->bind({[this] { return !m_store.settings().isPaused; },
                        [this](bool on) {
                            AppHotkeysSettings s = m_store.settings();
                            s.isPaused = !on;
                            m_store.setSettings(s);
                        }});
        h->addWidget(m_switch);
        v->addWidget(header);
        v->addWidget(divider(Qt::Horizontal));

        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(24, 16, 24, 16);
        column->setSpacing(10);
        auto* split = new RoundedSurface(11);
        split->setFillColor([](ColorScheme s) { return controlBackgroundColor(s); });
        split->setBorder([](ColorScheme s) { return separatorColor(s); }, 1);
        split->setMinimumHeight(380);
        split->setMaximumWidth(1080 - 48);
        auto* row = new QHBoxLayout(split);
        row->setContentsMargins(1, 1, 1, 1);
        row->setSpacing(0);
        row->addWidget(buildListPane());
        row->addWidget(divider(Qt::Vertical));
        m_detail = new QWidget;
        m_detailLayout = new QVBoxLayout(m_detail);
        m_detailLayout->setContentsMargins(0, 0, 0, 0);
        row->addWidget(m_detail, 1);
        column->addWidget(split, 1);

        auto* note = new QHBoxLayout;
        note->setSpacing(6);
        auto* lock = new SymbolView(QStringLiteral("lock.shield"), 12);
        lock->setTone(Tone::secondary);
        note->addWidget(lock);
        m_note = new TextLabel({}, TextStyle::caption, Tone::secondary);
        m_note->setObjectName(QStringLiteral("permissionsNote"));
        note->addWidget(m_note);
        m_general = new KitButton(QStringLiteral("General Settings"), ButtonStyle::link);
        m_general->setSmall(true);
        connect(m_general, &QAbstractButton::clicked, this, [this] {
            if (m_context.openGeneralSettings) m_context.openGeneralSettings();
        });
        note->addWidget(m_general);
        note->addStretch();
        column->addLayout(note);
        scroll->setWidget(body);
        v->addWidget(scroll, 1);
    }

    QWidget* buildListPane() {
        auto* pane = new QWidget;
        pane->setObjectName(QStringLiteral("bindingListPane"));
        pane->setFixedWidth(292);
        auto* v = new QVBoxLayout(pane);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        auto* header = new QVBoxLayout;
        header->setContentsMargins(10, 10, 10, 10);
        header->setSpacing(8);
        auto* add = new KitButton(QStringLiteral("Add Shortcut…"), ButtonStyle::prominent);
        add->setSymbol(QStringLiteral("plus"), Tone::primary);
        add->setToolTip(QStringLiteral("Choose an app, then press its shortcut (⌘N)"));
        add->setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
        add->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(add, &QAbstractButton::clicked, this, [this] { m_model.setEditing(EditorRequest{}); });
        header->addWidget(add);
        m_search = new QLineEdit;
        m_search->setPlaceholderText(QStringLiteral("App or shortcut"));
        m_search->setAccessibleName(QStringLiteral("Search shortcuts"));
        connect(m_search, &QLineEdit::textEdited, this, [this](const QString& t) { m_model.setQuery(t); });
        header->addWidget(m_search);
        m_chips = new QWidget;
        m_chips->setAccessibleName(QStringLiteral("Show"));
        m_chipsLayout = new QHBoxLayout(m_chips);
        m_chipsLayout->setContentsMargins(0, 0, 0, 0);
        m_chipsLayout->setSpacing(2);
        header->addWidget(m_chips);
        v->addLayout(header);
        v->addWidget(divider(Qt::Horizontal));

        m_list = new QListWidget;
        m_list->setAccessibleName(QStringLiteral("App shortcuts"));
        m_list->setFrameShape(QFrame::NoFrame);
        m_list->setContextMenuPolicy(Qt::CustomContextMenu);
        m_list->setSelectionMode(QAbstractItemView::SingleSelection);
        connect(m_list, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
            if (m_updating || !item) return;
            m_model.setSelection(QUuid(item->data(Qt::UserRole).toString()));
        });
        connect(m_list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
            if (const auto b = bindingWithId(QUuid(item->data(Qt::UserRole).toString())))
                m_model.setEditing(EditorRequest{QUuid::createUuid(), b, false});
        });
        connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { showContextMenu(at); });
        m_listArea = new QWidget;
        m_listAreaLayout = new QVBoxLayout(m_listArea);
        m_listAreaLayout->setContentsMargins(0, 0, 0, 0);
        m_listAreaLayout->addWidget(m_list);
        v->addWidget(m_listArea, 1);
        v->addWidget(divider(Qt::Horizontal));
        m_count = new TextLabel({}, TextStyle::caption, Tone::secondary);
        m_count->setObjectName(QStringLiteral("countText"));
        m_count->setContentsMargins(12, 8, 12, 8);
        v->addWidget(m_count);
        return pane;
    }

    std::optional<AppBinding> bindingWithId(const QUuid& id) const {
        for (const AppBinding& b : m_store.settings().bindings)
            if (b.id == id) return b;
        return std::nullopt;
    }

    void showContextMenu(const QPoint& at) {
        QListWidgetItem* item = m_list->itemAt(at);
        if (!item) return; // empty space: no menu
        const auto b = bindingWithId(QUuid(item->data(Qt::UserRole).toString()));
        if (!b) return;
        auto* menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        const AppBinding binding = *b;
        menu->addAction(QStringLiteral("Edit…"), this, [this, binding] { m_model.setEditing(EditorRequest{QUuid::createUuid(), binding, false}); });
        menu->addAction(QStringLiteral("Try It"), this, [this, binding] { m_store.run(binding, false); });
        menu->addAction(binding.isEnabled ? QStringLiteral("Turn Off") : QStringLiteral("Turn On"), this,
                        [this, binding] { m_model.setToggleProblem(m_store.setEnabled(!binding.isEnabled, binding.id)); });
        menu->addSeparator();
        menu->addAction(QStringLiteral("Relink…"), this, [this, binding] { m_store.relink(binding.id); });
        QAction* reveal = menu->addAction(QStringLiteral("Show in Finder"), this, [this, binding] { revealApp(binding.id); });
        reveal->setEnabled(foundPath(binding.id).has_value());
        menu->addSeparator();
        menu->addAction(QStringLiteral("Remove…"), this, [this, binding] { m_model.setRemoving(binding); });
        menu->popup(m_list->viewport()->mapToGlobal(at));
    }

    std::optional<QString> foundPath(const QUuid& id) const {
        const auto it = m_store.resolutions().find(id);
        if (it == m_store.resolutions().end() || it->second.kind != Resolution::Kind::found) return std::nullopt;
        return it->second.paths.front();
    }
    void revealApp(const QUuid& id) {
        if (const auto path = foundPath(id)) m_store.revealInFileViewer(*path);
    }

    QWidget* makeRow(const AppBinding& b, bool isDuplicateName) {
        const StatusLine line = statusLine(b, m_store);
        auto* row = new QWidget;
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(6, 2, 8, 2);
        h->setSpacing(8);
        h->addWidget(new BoundAppIcon(m_context.appIcon, b.target, 26));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        auto* name = new TextLabel(b.target.name, TextStyle::body, Tone::primary);
        name->setOneLine(Qt::ElideRight);
        texts->addWidget(name);
        auto* status = new QHBoxLayout;
        status->setSpacing(4);
        status->addWidget(new Dot(statusColor(line.color), 6));
        const QString folder = folderText(b.target.path, m_context.home);
        auto* text = new TextLabel(line.text + (isDuplicateName ? QStringLiteral(" · ") + folder : QString()), TextStyle::caption,
                                   Tone::secondary);
        text->setOneLine(Qt::ElideMiddle);
        status->addWidget(text, 1);
        texts->addLayout(status);
        h->addLayout(texts, 1);
        h->addSpacing(6);
        auto* caps = new KeyCaps(b.shortcut, true, m_store.layouts());
        caps->setOpacity(b.isEnabled && !m_store.settings().isPaused ? 1.0 : 0.5);
        h->addWidget(caps);
        row->setAccessibleName(b.target.name + QStringLiteral(", ") + keytext::spokenText(b.shortcut, m_store.layouts()));
        row->setAccessibleDescription(line.text + (isDuplicateName ? QStringLiteral(", in ") + folder : QString()));
        return row;
    }

    void refresh() {
        if (m_updating) return;
        m_updating = true;
        const AppHotkeysSettings& settings = m_store.settings();
        m_status->setText(appHotkeysStatusText(m_store));
        if (m_store.problemCount() > 0 && !settings.isPaused) m_status->setColor(brand::warning());
        else m_status->setTone(Tone::secondary);
        m_switch->refresh();
        m_switch->setToolTip(settings.isPaused ? QStringLiteral("Turn every app shortcut back on") : QStringLiteral("Pause every app shortcut"));
        m_note->setText(m_opensAtLogin
                            ? QStringLiteral("Stays on your Mac: your apps and their shortcuts. No permissions needed.")
                            : QStringLiteral("No permissions needed. Vantrel doesn't open at login, so shortcuts work once you open it."));
        m_general->setVisible(!m_opensAtLogin);
        if (m_search->text() != m_model.query()) m_search->setText(m_model.query());

        // Chips.
        while (QLayoutItem* item = m_chipsLayout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (Filter f : AppShortcutsPageModel::allFilters()) {
            const int c = AppShortcutsPageModel::count(f, m_store);
            const bool warns = f == Filter::conflicts && c > 0;
            auto* chip = new FilterChip(filterTitle(f), warns ? std::optional<qint64>(c) : std::nullopt, m_model.filter() == f,
                                        [this, f] { m_model.setFilter(f); });
            chip->setAccessibleName(filterTitle(f) + QStringLiteral(", ") + QString::number(c) + QStringLiteral(" shortcut") +
                                    (c == 1 ? QString() : QStringLiteral("s")));
            chip->setObjectName(QStringLiteral("chip_") + AppShortcutsPageModel::rawValue(f));
            m_chipsLayout->addWidget(chip);
        }
        m_chipsLayout->addStretch();

        // List.
        const std::vector<AppBinding> visible = m_model.visibleBindings(m_store);
        const QSet<QString> duplicates = duplicateNames(m_store);
        m_list->clear();
        for (const AppBinding& b : visible) {
            auto* item = new QListWidgetItem(m_list);
            item->setData(Qt::UserRole, b.id.toString());
            QWidget* row = makeRow(b, duplicates.contains(b.target.name));
            item->setSizeHint(QSize(0, 44));
            m_list->setItemWidget(item, row);
            if (m_model.selection() == b.id) m_list->setCurrentItem(item);
        }
        delete m_listEmpty;
        m_listEmpty = nullptr;
        if (settings.bindings.empty() || visible.empty()) m_listEmpty = makeListEmptyState(settings.bindings.empty());
        m_list->setVisible(!m_listEmpty);
        if (m_listEmpty) {
            m_listAreaLayout->addWidget(m_listEmpty);
            m_listEmpty->show();
        }
        m_count->setText(bindingCountText(int(visible.size()), int(settings.bindings.size())));

        // Detail area.
        while (QLayoutItem* item = m_detailLayout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        if (const auto selected = selectedBinding()) m_detailLayout->addWidget(makeDetail(*selected));
        else if (settings.bindings.empty())
            m_detailLayout->addWidget(emptyState(QStringLiteral("arrow.up.forward.app"), QStringLiteral("No App Shortcuts Yet"),
                                                 QStringLiteral("Choose an app and press a shortcut, like ⌥⌘S for Safari. Then press it from "
                                                                "any app to open Safari or bring it forward.")));
        else
            m_detailLayout->addWidget(emptyState(QStringLiteral("cursorarrow.click"), QStringLiteral("No Shortcut Selected"),
                                                 QStringLiteral("Choose a shortcut in the list to change its keys, what it does and where it works.")));
        if (QLayoutItem* shown = m_detailLayout->itemAt(0); shown && shown->widget()) shown->widget()->show();
        m_updating = false;
        presentDialogs();
    }

    // The selected binding: app, status, notices, keys, behaviour, scope, last run and actions.
    QWidget* makeDetail(const AppBinding& b) {
        if (m_pending.id != b.id) m_pending = {b.id, scopeKindOf(b.scope), b.scope.bundleIDs, std::nullopt, b.scope};
        else if (!(m_pending.saved == b.scope)) resyncPendingScope(b.scope);
        auto* pane = new QWidget;
        pane->setObjectName(QStringLiteral("bindingDetail"));
        auto* outer = new QVBoxLayout(pane);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->setSpacing(0);
        auto* header = new QHBoxLayout;
        header->setContentsMargins(18, 12, 18, 12);
        header->setSpacing(12);
        header->addWidget(new BoundAppIcon(m_context.appIcon, b.target, 40));
        auto* names = new QVBoxLayout;
        names->setSpacing(2);
        auto* name = new TextLabel(b.target.name, TextStyle::title3, Tone::primary);
        name->setTextStyle(TextStyle::title3, QFont::DemiBold);
        name->setOneLine(Qt::ElideRight);
        names->addWidget(name);
        const StatusLine line = statusLine(b, m_store);
        auto* status = new QHBoxLayout;
        status->setSpacing(5);
        status->addWidget(new Dot(statusColor(line.color), 7));
        status->addWidget(new TextLabel(line.text, TextStyle::callout, Tone::secondary));
        auto* folder = new TextLabel(folderText(b.target.path, m_context.home), TextStyle::callout, Tone::tertiary);
        folder->setOneLine(Qt::ElideMiddle);
        folder->setToolTip(b.target.path);
        status->addWidget(folder);
        status->addStretch();
        names->addLayout(status);
        header->addLayout(names, 1);
        header->addSpacing(8);
        auto* more = new QToolButton;
        more->setObjectName(QStringLiteral("moreMenu"));
        more->setAccessibleName(QStringLiteral("More"));
        more->setToolTip(QStringLiteral("Change the app, relink it, or show it in Finder"));
        more->setAutoRaise(true);
        more->setPopupMode(QToolButton::InstantPopup);
        more->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
        more->setIcon(QIcon(symbolPixmap(QStringLiteral("ellipsis.circle"), 18, toneColor(Tone::secondary, colorScheme(this)), 2.0)));
        auto* menu = new QMenu(more);
        const QUuid id = b.id;
        menu->addAction(QStringLiteral("Change App…"), this, [this, b] { m_model.setEditing(EditorRequest{QUuid::createUuid(), b, true}); });
        menu->addAction(QStringLiteral("Relink…"), this, [this, id] { m_store.relink(id); });
        QAction* reveal = menu->addAction(QStringLiteral("Show in Finder"), this, [this, id] { revealApp(id); });
        reveal->setEnabled(foundPath(id).has_value());
        more->setMenu(menu);
        header->addWidget(more);
        auto* on = new ToggleSwitch;
        on->setObjectName(QStringLiteral("bindingOn"));
        on->setAccessibleName(b.target.name + QStringLiteral(" shortcut on"));
        on->setToolTip(b.isEnabled ? QStringLiteral("Turn this shortcut off") : QStringLiteral("Turn this shortcut on"));
        on->bind({[b] { return b.isEnabled; }, [this, id](bool value) { m_model.setToggleProblem(m_store.setEnabled(value, id)); }});
        header->addWidget(on);
        outer->addLayout(header);
        outer->addWidget(divider(Qt::Horizontal));

        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* body = new QWidget;
        auto* v = new QVBoxLayout(body);
        v->setContentsMargins(18, 14, 18, 14);
        v->setSpacing(18);
        if (m_store.settings().isPaused) {
            auto* row = new QHBoxLayout;
            row->setSpacing(6);
            auto* symbol = new SymbolView(QStringLiteral("pause.circle"), 13);
            symbol->setTone(Tone::secondary);
            row->addWidget(symbol, 0, Qt::AlignTop);
            auto* paused = new TextLabel(QStringLiteral("App Shortcuts is paused, so no shortcut works until you turn it back on."),
                                         TextStyle::callout, Tone::secondary);
            paused->setObjectName(QStringLiteral("pausedNotice"));
            paused->setWraps(true);
            row->addWidget(paused, 1);
            v->addLayout(row);
        }
        if (const auto problem = detailProblem(b)) {
            QWidget* notice = problem->relinks ? makeShortcutProblem(problem->text, QStringLiteral("Relink…"), [this, id] { m_store.relink(id); })
                                               : makeShortcutProblem(problem->text);
            notice->setObjectName(QStringLiteral("detailProblem"));
            v->addWidget(notice);
        }
        auto* keysBox = new QWidget;
        auto* keys = new QHBoxLayout(keysBox);
        keys->setContentsMargins(0, 7, 0, 7);
        keys->setSpacing(12);
        auto* caps = new KeyCapRow(b.shortcut, m_store.layouts());
        caps->setObjectName(QStringLiteral("detailKeys"));
        caps->setOpacity(b.isEnabled && !m_store.settings().isPaused ? 1.0 : 0.55);
        keys->addWidget(caps);
        keys->addStretch();
        auto* change = new KitButton(QStringLiteral("Change Shortcut…"), ButtonStyle::standard);
        change->setObjectName(QStringLiteral("changeShortcut"));
        connect(change, &QAbstractButton::clicked, this, [this, b, change] { openPopover(b, change); });
        keys->addWidget(change);
        v->addWidget(makeBindingGroup(QStringLiteral("Keyboard Shortcut"), keysBox));
        v->addWidget(makeBindingGroup(
            QStringLiteral("Behaviour"),
            new BehaviourFields(b.behavior, b.opensWindowIfNeeded,
                                [this, id](HotkeyBehavior behavior) { writeThrough(id, [behavior](AppBinding& x) { x.behavior = behavior; }); },
                                [this, id](bool on) { writeThrough(id, [on](AppBinding& x) { x.opensWindowIfNeeded = on; }); })));
        auto* scopeBox = new QWidget;
        auto* scopeColumn = new QVBoxLayout(scopeBox);
        scopeColumn->setContentsMargins(0, 0, 0, 0);
        scopeColumn->setSpacing(2);
        scopeColumn->addWidget(new ScopeFields(
            m_pending.kind, m_pending.apps,
            [this](ScopeKind kind) {
                m_pending.kind = kind;
                applyPendingScopeLater();
            },
            [this](const QStringList& apps) {
                m_pending.apps = apps;
                applyPendingScopeLater();
            },
            m_lookup, m_context.chooseScopeApps));
        const bool limited = m_pending.kind != ScopeKind::everywhere;
        if (limited && m_pending.apps.isEmpty() && !(scopeKindOf(b.scope) == m_pending.kind && b.scope.bundleIDs.isEmpty())) {
            auto* waiting = new TextLabel(QStringLiteral("Until you add one, the shortcut keeps working as before: ") +
                                              scopeSummary(b.scope, m_context.findApplication) + QStringLiteral("."),
                                          TextStyle::caption, Tone::secondary);
            waiting->setObjectName(QStringLiteral("waitingCaption"));
            waiting->setWraps(true);
            scopeColumn->addWidget(waiting);
        }
        if (m_pending.problem) {
            QWidget* problem = makeShortcutProblem(*m_pending.problem);
            problem->setObjectName(QStringLiteral("scopeProblem"));
            problem->setContentsMargins(0, 2, 0, 0);
            scopeColumn->addWidget(problem);
        }
        v->addWidget(makeBindingGroup(QStringLiteral("Application Scope"), scopeBox));
        v->addStretch();
        scroll->setWidget(body);
        outer->addWidget(scroll, 1);
        outer->addWidget(divider(Qt::Horizontal));

        auto* footer = new QHBoxLayout;
        footer->setContentsMargins(18, 10, 18, 10);
        footer->setSpacing(8);
        auto* remove = new KitButton(QStringLiteral("Remove Shortcut…"), ButtonStyle::standard);
        connect(remove, &QAbstractButton::clicked, this, [this, b] { m_model.setRemoving(b); });
        footer->addWidget(remove);
        footer->addStretch();
        if (const auto run = m_store.lastRuns().find(b.id); run != m_store.lastRuns().end() && !isFailing(run->second.outcome)) {
            auto* last = new TextLabel(run->second.outcome.message(b.target.name) + QStringLiteral(" at ") +
                                           QLocale().toString(run->second.date.toLocalTime().time(), QLocale::ShortFormat),
                                       TextStyle::caption, Tone::secondary);
            last->setObjectName(QStringLiteral("lastRun"));
            last->setOneLine(Qt::ElideRight);
            footer->addWidget(last);
        }
        auto* tryIt = new KitButton(QStringLiteral("Try It"), ButtonStyle::standard);
        tryIt->setToolTip(QStringLiteral("Do what the shortcut does, without pressing it"));
        connect(tryIt, &QAbstractButton::clicked, this, [this, b] { m_store.run(b, false); });
        footer->addWidget(tryIt);
        outer->addLayout(footer);
        return pane;
    }

    static bool isFailing(const HotkeyOutcome& outcome) {
        using K = HotkeyOutcome::Kind;
        return outcome.kind == K::launchFailed || outcome.kind == K::missing || outcome.kind == K::ambiguous || outcome.kind == K::notConfirmed;
    }

    void openPopover(const AppBinding& b, QWidget* anchor) {
        delete m_popover;
        m_popover = new ChangeShortcutPopover(m_store, b, this);
        m_popover->setWindowFlags(Qt::Popup);
        connect(m_popover, &ChangeShortcutPopover::closed, this, [this] {
            if (m_popover) m_popover->deleteLater();
        });
        m_popover->adjustSize();
        const QPoint below = anchor->mapToGlobal(QPoint(anchor->width() - m_popover->width(), anchor->height() + 4));
        m_popover->move(below);
        m_popover->show();
    }

    // Behaviour changes go straight into the settings: they can't be refused.
    void writeThrough(const QUuid& id, const std::function<void(AppBinding&)>& change) {
        QMetaObject::invokeMethod(this, [this, id, change] {
            AppHotkeysSettings settings = m_store.settings();
            for (AppBinding& stored : settings.bindings) {
                if (stored.id != id) continue;
                AppBinding copy = stored;
                change(copy);
                if (copy == stored) return;
                stored = copy;
                m_store.setSettings(settings);
                return;
            }
        }, Qt::QueuedConnection);
    }

    void applyPendingScopeLater() {
        QMetaObject::invokeMethod(this, [this] { applyPendingScope(); }, Qt::QueuedConnection);
    }

    void applyPendingScope() {
        m_pending.problem.reset();
        const auto stored = bindingWithId(m_pending.id);
        if (!stored) return refresh();
        if (m_pending.kind != ScopeKind::everywhere && m_pending.apps.isEmpty()) return refresh();
        const HotkeyScope scope = scopeOf(m_pending.kind, m_pending.apps);
        if (scope == stored->scope) return refresh();
        AppBinding changed = *stored;
        changed.scope = scope;
        if (auto message = m_store.save(changed)) {
            m_pending.kind = scopeKindOf(stored->scope);
            m_pending.apps = stored->scope.bundleIDs;
            m_pending.problem = std::move(message);
        }
        refresh();
    }

    void resyncPendingScope(const HotkeyScope& saved) {
        m_pending.saved = saved;
        const ScopeKind kind = scopeKindOf(saved);
        if (kind == ScopeKind::everywhere) {
            if (m_pending.kind == ScopeKind::everywhere) return;
            m_pending.apps.clear();
        } else if (m_pending.kind == kind && m_pending.apps == saved.bundleIDs) {
            return;
        } else {
            m_pending.apps = saved.bundleIDs;
        }
        m_pending.kind = kind;
        m_pending.problem.reset();
    }

    struct DetailProblem {
        QString text;
        bool relinks = false;
    };
    // The first problem that applies: the app, the keys, then the last run.
    std::optional<DetailProblem> detailProblem(const AppBinding& b) const {
        if (const auto r = m_store.resolutions().find(b.id); r != m_store.resolutions().end()) {
            if (r->second.kind == Resolution::Kind::ambiguous)
                return DetailProblem{QStringLiteral("There are ") + QString::number(r->second.paths.size()) +
                                         QStringLiteral(" copies of this app. Choose which one to open."),
                                     true};
            if (r->second.kind == Resolution::Kind::missing)
                return DetailProblem{b.target.name + QStringLiteral(" can't be found. It may have been moved or deleted."), true};
        }
        if (const BindingStatus st = m_store.status(b.id); st.kind == BindingStatus::Kind::failed) return DetailProblem{st.message};
        if (const auto run = m_store.lastRuns().find(b.id); run != m_store.lastRuns().end() && isFailing(run->second.outcome))
            return DetailProblem{run->second.outcome.message(b.target.name)};
        return std::nullopt;
    }

    QWidget* makeListEmptyState(bool noBindings) {
        auto* box = new QWidget;
        box->setObjectName(QStringLiteral("listEmptyState"));
        auto* v = new QVBoxLayout(box);
        v->setContentsMargins(16, 16, 16, 16);
        v->setSpacing(6);
        v->addStretch();
        const auto text = [&](const QString& t) {
            auto* label = new TextLabel(t, TextStyle::callout, Tone::secondary);
            label->setWraps(true);
            label->setAlignment(Qt::AlignHCenter);
            v->addWidget(label);
        };
        const auto link = [&](const QString& title, std::function<void()> action) {
            auto* button = new KitButton(title, ButtonStyle::link);
            connect(button, &QAbstractButton::clicked, this, std::move(action));
            v->addWidget(button, 0, Qt::AlignHCenter);
        };
        const QString query = m_model.trimmedQuery();
        if (noBindings) text(QStringLiteral("No shortcuts yet."));
        else if (!query.isEmpty()) {
            text(QStringLiteral("No shortcuts match “") + query + QStringLiteral("”."));
            link(QStringLiteral("Clear Search"), [this] { m_model.setQuery(QString()); });
        } else {
            switch (m_model.filter()) {
            case Filter::all: text(QStringLiteral("No shortcuts yet.")); break;
            case Filter::active: text(QStringLiteral("No shortcuts are turned on.")); break;
            case Filter::disabled: text(QStringLiteral("No shortcuts are turned off.")); break;
            case Filter::conflicts: text(QStringLiteral("No conflicts. Every shortcut has its keys.")); break;
            }
        }
        if (!noBindings && m_model.filter() != Filter::all)
            link(QStringLiteral("Show All Shortcuts"), [this] { m_model.setFilter(Filter::all); });
        v->addStretch();
        return box;
    }

    void presentDialogs() {
        if (m_model.editing() && m_model.editing()->id != m_shownRequest) {
            const EditorRequest request = *m_model.editing();
            m_shownRequest = request.id;
            delete m_editor;
            EditorServices services{m_context.home, &m_lookup, m_context.appIcon, m_context.chooseScopeApps, m_context.browseForApp};
            m_editor = new BindingEditor(m_store, services, request.binding, request.choosesApp, this);
            m_editor->setAttribute(Qt::WA_DeleteOnClose);
            connect(m_editor, &QDialog::finished, this, [this, id = request.id] {
                if (m_model.editing() && m_model.editing()->id == id) m_model.setEditing(std::nullopt);
            });
            m_editor->open();
        }
        if (m_model.removing() && !m_removeBox) {
            const AppBinding binding = *m_model.removing();
            m_removeBox = new QMessageBox(QMessageBox::Warning, QStringLiteral("Remove the shortcut for “") + binding.target.name + QStringLiteral("”?"),
                                          QStringLiteral("Remove the shortcut for “") + binding.target.name + QStringLiteral("”?"),
                                          QMessageBox::NoButton, this);
            m_removeBox->setObjectName(QStringLiteral("removeConfirmation"));
            m_removeBox->setInformativeText(QStringLiteral("The app isn't touched. You can add the shortcut again at any time."));
            QPushButton* remove = m_removeBox->addButton(QStringLiteral("Remove Shortcut"), QMessageBox::DestructiveRole);
            m_removeBox->addButton(QMessageBox::Cancel);
            connect(m_removeBox, &QMessageBox::finished, this, [this, remove] {
                const bool confirmed = m_removeBox->clickedButton() == remove;
                m_removeBox->deleteLater();
                m_removeBox = nullptr;
                const std::optional<AppBinding> removing = m_model.removing();
                m_model.setRemoving(std::nullopt);
                if (confirmed && removing) m_model.remove(*removing, m_store);
            });
            m_removeBox->open();
        }
        if (m_model.toggleProblem() && !m_problemBox) {
            m_problemBox = new QMessageBox(QMessageBox::Warning, QStringLiteral("Couldn't turn on the shortcut"),
                                           QStringLiteral("Couldn't turn on the shortcut"), QMessageBox::Ok, this);
            m_problemBox->setObjectName(QStringLiteral("toggleProblemAlert"));
            m_problemBox->setInformativeText(*m_model.toggleProblem());
            connect(m_problemBox, &QMessageBox::finished, this, [this] {
                m_problemBox->deleteLater();
                m_problemBox = nullptr;
                m_model.setToggleProblem(std::nullopt);
            });
            m_problemBox->open();
        }
    }

    AppHotkeysStore& m_store;
    AppHotkeysPageContext m_context;
    DesktopAppLookup m_lookup;
    AppShortcutsPageModel m_model;
    bool m_opensAtLogin = true;
    bool m_updating = false;
    std::optional<QUuid> m_lastHighlighted;
    TextLabel* m_status = nullptr;
    ToggleSwitch* m_switch = nullptr;
    TextLabel* m_note = nullptr;
    KitButton* m_general = nullptr;
    QLineEdit* m_search = nullptr;
    QWidget* m_chips = nullptr;
    QHBoxLayout* m_chipsLayout = nullptr;
    QListWidget* m_list = nullptr;
    QWidget* m_listArea = nullptr;
    QVBoxLayout* m_listAreaLayout = nullptr;
    QWidget* m_listEmpty = nullptr;
    TextLabel* m_count = nullptr;
    QWidget* m_detail = nullptr;
    QVBoxLayout* m_detailLayout = nullptr;
    QPointer<QMessageBox> m_removeBox;
    QPointer<BindingEditor> m_editor;
    QPointer<ChangeShortcutPopover> m_popover;
    struct PendingScope {
        QUuid id;
        ScopeKind kind = ScopeKind::everywhere;
        QStringList apps;
        std::optional<QString> problem;
        HotkeyScope saved;
    } m_pending;
    QUuid m_shownRequest;
    QPointer<QMessageBox> m_problemBox;
};

} // namespace

QString appHotkeysStatusText(const AppHotkeysStore& store) {
    const AppHotkeysSettings& s = store.settings();
    if (s.isPaused) return QStringLiteral("Paused");
    if (s.bindings.empty()) return QStringLiteral("On · No shortcuts yet");
    const auto n = std::count_if(s.bindings.begin(), s.bindings.end(), [](const AppBinding& b) { return b.isEnabled; });
    QString text = n == 1 ? QStringLiteral("On · 1 shortcut") : QStringLiteral("On · ") + QString::number(n) + QStringLiteral(" shortcuts");
    if (const int m = store.problemCount(); m >= 1)
        text += QStringLiteral(" · ") + QString::number(m) + QStringLiteral(" need") + (m == 1 ? QStringLiteral("s") : QString()) +
                QStringLiteral(" attention");
    return text;
}

QString bindingCountText(int shown, int total) {
    if (total == 0) return QStringLiteral("No shortcuts");
    if (shown == total) return total == 1 ? QStringLiteral("1 shortcut") : QString::number(total) + QStringLiteral(" shortcuts");
    return QString::number(shown) + QStringLiteral(" of ") + QString::number(total) + QStringLiteral(" shortcuts");
}

QSet<QString> duplicateNames(const AppHotkeysStore& store) {
    QHash<QString, QSet<QString>> paths;
    for (const AppBinding& b : store.settings().bindings) paths[b.target.name].insert(b.target.path);
    QSet<QString> out;
    for (auto it = paths.begin(); it != paths.end(); ++it)
        if (it.value().size() >= 2) out.insert(it.key());
    return out;
}

std::function<QImage(const QString& path)> desktopAppIcons(FindApplication find) {
    auto workspace = std::make_shared<DesktopAppLookup>(std::move(find));
    return [workspace](const QString& path) { return cachedFileIcon(*workspace, path); };
}

QWidget* makeAppHotkeysPage(AppHotkeysStore& store, AppHotkeysPageContext context) {
    return new AppHotkeysPage(store, std::move(context));
}

QDialog* appHotkeysEditor(QWidget* page) { return page->findChild<BindingEditor*>(); }

AppShortcutsPageModel* appHotkeysPageModel(QWidget* page) {
    auto* p = dynamic_cast<AppHotkeysPage*>(page);
    return p ? &p->model() : nullptr;
}

} // namespace vantrel
