#include "tools/app_hotkeys/page/binding_editor.h"

#include "kit/ui/app_icon.h"
#include "kit/ui/app_lists.h"
#include "kit/ui/widgets.h"
#include "tools/app_hotkeys/core/app_hotkeys_store.h"
#include "tools/app_hotkeys/core/binding_texts.h"

#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vantrel {

namespace {

QFrame* rule() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setStyleSheet(QStringLiteral("color: rgba(128,128,128,70);"));
    return line;
}

QString trimmedSpaces(const QString& text) {
    qsizetype from = 0, to = text.size();
    while (from < to && (text[from] == u' ' || text[from] == u'\t')) ++from;
    while (to > from && (text[to - 1] == u' ' || text[to - 1] == u'\t')) --to;
    return text.mid(from, to - from);
}

QString normalised(const QString& path) {
    const QString resolved = QFileInfo(path).canonicalFilePath();
    return resolved.isEmpty() ? QDir::cleanPath(path) : resolved;
}

class IconView final : public QWidget {
public:
    IconView(QImage image, int size) : m_image(std::move(image)) {
        setFixedSize(size, size);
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

QImage iconOf(const EditorServices& s, const QString& path) {
    return s.appIcon && QFileInfo::exists(path) ? s.appIcon(path) : QImage();
}

} // namespace

// ---- picker model

std::vector<InstalledApp> AppPickerModel::visibleApps() const {
    const QString term = trimmedSpaces(search);
    if (term.isEmpty()) return apps;
    std::vector<InstalledApp> out;
    for (const InstalledApp& a : apps)
        if (a.name.contains(term, Qt::CaseInsensitive) || a.bundleID.contains(term, Qt::CaseInsensitive)) out.push_back(a);
    return out;
}

QSet<QString> AppPickerModel::duplicateNames() const {
    QSet<QString> seen, twice;
    for (const InstalledApp& a : apps)
        if (seen.contains(a.name)) twice.insert(a.name);
        else seen.insert(a.name);
    return twice;
}

const InstalledApp* AppPickerModel::app(const QString& path) const {
    for (const InstalledApp& a : apps)
        if (a.path == path) return &a;
    return nullptr;
}

QString AppPickerModel::rowLabel(const InstalledApp& app, const QString& home) const {
    return duplicateNames().contains(app.name) ? app.name + QStringLiteral(", in ") + folderText(app.path, home) : app.name;
}

std::optional<QString> AppPickerModel::emptyText() const {
    if (isLoading || !visibleApps().empty()) return std::nullopt;
    return QStringLiteral("No apps match “") + search + QStringLiteral("”");
}

// ---- picker view

AppPicker::AppPicker(AppHotkeysStore& store, const EditorServices& services, std::optional<AppTarget> current,
                     std::function<void(const AppTarget&)> choose, std::function<void()> cancel, QWidget* parent)
    : QWidget(parent), m_services(services), m_current(std::move(current)), m_choose(std::move(choose)), m_cancel(std::move(cancel)) {
    setObjectName(QStringLiteral("appPicker"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(20, 0, 20, 20);
    v->setSpacing(10);
    v->addWidget(new TextLabel(QStringLiteral("Choose the app the shortcut opens."), TextStyle::body, Tone::secondary));
    m_search = new QLineEdit;
    m_search->setPlaceholderText(QStringLiteral("Search apps"));
    m_search->setAccessibleName(QStringLiteral("Search apps"));
    m_search->setClearButtonEnabled(true);
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString& t) { setSearch(t); });
    connect(m_search, &QLineEdit::returnPressed, this, [this] { returnPressed(); });
    v->addWidget(m_search);
    m_list = new QListWidget;
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(m_list, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (!m_updating && item) m_model.selection = item->data(Qt::UserRole).toString();
        if (!m_updating) m_next->setEnabled(m_model.selection.has_value());
    });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) { chooseAt(item->data(Qt::UserRole).toString()); });
    auto* listBox = new QWidget;
    auto* stack = new QGridLayout(listBox);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(m_list, 0, 0);
    m_overlay = new TextLabel({}, TextStyle::body, Tone::secondary);
    m_overlay->setObjectName(QStringLiteral("pickerOverlay"));
    m_overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    stack->addWidget(m_overlay, 0, 0, Qt::AlignCenter);
    v->addWidget(listBox, 1);
    auto* buttons = new QHBoxLayout;
    auto* browseButton = new QPushButton(QStringLiteral("Browse for App…"));
    browseButton->setToolTip(QStringLiteral("Choose an app anywhere on your Mac, outside the usual folders"));
    connect(browseButton, &QPushButton::clicked, this, [this] { browse(); });
    buttons->addWidget(browseButton);
    buttons->addStretch();
    auto* cancelButton = new QPushButton(QStringLiteral("Cancel"));
    cancelButton->setObjectName(QStringLiteral("pickerCancel"));
    connect(cancelButton, &QPushButton::clicked, this, [this] {
        if (m_cancel) m_cancel();
    });
    buttons->addWidget(cancelButton);
    m_next = new QPushButton(QStringLiteral("Next"));
    m_next->setObjectName(QStringLiteral("pickerNext"));
    m_next->setDefault(true);
    connect(m_next, &QPushButton::clicked, this, [this] { next(); });
    buttons->addWidget(m_next);
    v->addLayout(buttons);
    m_search->setFocus();
    refresh();
    QPointer<AppPicker> self(this);
    store.loadInstalledApps(m_current ? std::optional(m_current->path) : std::nullopt, [self](AppHotkeysStore::InstalledAppsLoad load) {
        if (self) self->loaded(std::move(load.apps), std::move(load.running));
    });
}

void AppPicker::loaded(std::vector<InstalledApp> apps, QSet<QString> running) {
    m_model.apps = std::move(apps);
    m_model.running = std::move(running);
    m_model.selection = m_current ? std::optional(normalised(m_current->path)) : std::nullopt;
    m_model.isLoading = false;
    refresh();
}

void AppPicker::setSearch(const QString& text) {
    m_model.search = text;
    if (m_search->text() != text) m_search->setText(text);
    refresh();
}

void AppPicker::select(const QString& path) {
    m_model.selection = path;
    refresh();
}

void AppPicker::returnPressed() {
    const auto visible = m_model.visibleApps();
    if (visible.empty()) return;
    m_model.selection = visible.front().path;
    refresh();
    chooseAt(visible.front().path);
}

void AppPicker::next() {
    if (m_model.selection) chooseAt(*m_model.selection);
}

void AppPicker::browse() {
    if (!m_services.browseForApp) return;
    const auto path = m_services.browseForApp();
    if (!path) return;
    if (const auto target = AppTarget::fromAppPath(*path); target && m_choose) m_choose(*target);
}

void AppPicker::chooseAt(const QString& path) {
    if (!m_model.app(path)) return;
    // A bundle without an identifier can't be chosen; nothing is said.
    if (const auto target = AppTarget::fromAppPath(path); target && m_choose) m_choose(*target);
}

void AppPicker::refresh() {
    m_updating = true;
    m_list->clear();
    const QSet<QString> duplicates = m_model.duplicateNames();
    for (const InstalledApp& a : m_model.visibleApps()) {
        auto* item = new QListWidgetItem(m_list);
        item->setData(Qt::UserRole, a.path);
        auto* row = new QWidget;
        row->setAccessibleName(m_model.rowLabel(a, m_services.home));
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(4, 2, 8, 2);
        h->setSpacing(10);
        h->addWidget(new IconView(iconOf(m_services, a.path), 24));
        h->addWidget(new TextLabel(a.name, TextStyle::body, Tone::primary));
        if (duplicates.contains(a.name)) {
            auto* folder = new TextLabel(folderText(a.path, m_services.home), TextStyle::caption, Tone::secondary);
            folder->setOneLine(Qt::ElideMiddle);
            h->addWidget(folder);
        }
        h->addStretch();
        if (m_model.running.contains(a.path)) h->addWidget(new TextLabel(QStringLiteral("Open"), TextStyle::caption, Tone::secondary));
        item->setSizeHint(QSize(0, 32));
        m_list->setItemWidget(item, row);
        if (m_model.selection == a.path) m_list->setCurrentItem(item);
    }
    if (m_model.isLoading) m_overlay->setText(QStringLiteral("Loading…"));
    else m_overlay->setText(m_model.emptyText().value_or(QString()));
    m_overlay->setVisible(!m_overlay->text().isEmpty());
    m_next->setEnabled(m_model.selection.has_value());
    m_updating = false;
}

// ---- editor model

BindingEditorModel::BindingEditorModel(std::optional<AppBinding> original, bool choosesApp)
    : m_original(std::move(original)), m_choosesApp(choosesApp) {
    if (!m_original) return;
    target = m_original->target;
    choosingApp = choosesApp;
    shortcut = m_original->shortcut;
    behavior = m_original->behavior;
    opensWindow = m_original->opensWindowIfNeeded;
    scopeKind = scopeKindOf(m_original->scope);
    scopeApps = scopeKind == ScopeKind::everywhere ? QStringList{} : m_original->scope.bundleIDs;
}

QString BindingEditorModel::title() const {
    return m_original ? QStringLiteral("Edit App Shortcut") : QStringLiteral("Add App Shortcut");
}

QString BindingEditorModel::stepText() const {
    return choosingApp ? QStringLiteral("Step 1 of 2 · Choose the app") : QStringLiteral("Step 2 of 2 · Set the shortcut");
}

QString BindingEditorModel::confirmTitle() const { return m_original ? QStringLiteral("Save") : QStringLiteral("Add Shortcut"); }

bool BindingEditorModel::canConfirm() const {
    return shortcut.has_value() && (scopeKind == ScopeKind::everywhere || !scopeApps.isEmpty());
}

void BindingEditorModel::choose(const AppTarget& app) {
    target = app;
    choosingApp = false;
}

bool BindingEditorModel::cancelPicker() {
    if (!target || m_choosesApp) return true;
    choosingApp = false;
    return false;
}

bool BindingEditorModel::save(AppHotkeysStore& store) {
    if (!target || !shortcut) return false;
    AppBinding binding = m_original ? *m_original : AppBinding{};
    binding.target = *target;
    binding.shortcut = *shortcut;
    binding.behavior = behavior;
    binding.opensWindowIfNeeded = opensWindow;
    binding.scope = scope();
    if (auto message = store.save(binding)) {
        problem = std::move(message);
        return false;
    }
    store.setHighlighted(binding.id);
    return true;
}

// ---- editor view

BindingEditor::BindingEditor(AppHotkeysStore& store, EditorServices services, std::optional<AppBinding> original, bool choosesApp,
                             QWidget* parent)
    : QDialog(parent), m_store(store), m_services(std::move(services)), m_model(std::move(original), choosesApp) {
    setObjectName(QStringLiteral("bindingEditor"));
    setWindowTitle(m_model.title());
    setFixedSize(560, 540);
    rebuild();
}

AppPicker* BindingEditor::picker() const { return findChild<AppPicker*>(); }

void BindingEditor::rebuild() {
    delete layout();
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) delete child;
    m_confirm = nullptr;
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(20, 20, 20, 12);
    auto* title = new TextLabel(m_model.title(), TextStyle::title3, Tone::primary);
    title->setTextStyle(TextStyle::title3, QFont::DemiBold);
    header->addWidget(title, 0, Qt::AlignBaseline);
    header->addStretch();
    m_step = new TextLabel(m_model.stepText(), TextStyle::callout, Tone::secondary);
    m_step->setObjectName(QStringLiteral("stepText"));
    header->addWidget(m_step, 0, Qt::AlignBaseline);
    v->addLayout(header);
    if (m_model.choosingApp) {
        QPointer<BindingEditor> self(this);
        v->addWidget(new AppPicker(
                         m_store, m_services, m_model.target,
                         [self](const AppTarget& app) {
                             if (!self) return;
                             self->m_model.choose(app);
                             QMetaObject::invokeMethod(self, [self] { if (self) self->rebuild(); }, Qt::QueuedConnection);
                         },
                         [self] {
                             if (!self) return;
                             if (self->m_model.cancelPicker()) self->reject();
                             else QMetaObject::invokeMethod(self, [self] { if (self) self->rebuild(); }, Qt::QueuedConnection);
                         }),
                     1);
        return;
    }
    v->addWidget(makeForm(), 1);
}

QWidget* BindingEditor::makeForm() {
    auto* form = new QWidget;
    auto* v = new QVBoxLayout(form);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    const AppTarget target = *m_model.target;
    auto* app = new QHBoxLayout;
    app->setContentsMargins(20, 0, 20, 12);
    app->setSpacing(12);
    app->addWidget(new IconView(iconOf(m_services, target.path), 36));
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    auto* name = new TextLabel(target.name, TextStyle::body, Tone::primary);
    name->setTextStyle(TextStyle::body, QFont::DemiBold);
    names->addWidget(name);
    auto* where = new TextLabel(folderText(target.path, m_services.home) + QStringLiteral("/") + QFileInfo(target.path).fileName(),
                                TextStyle::caption, Tone::secondary);
    where->setOneLine(Qt::ElideMiddle);
    names->addWidget(where);
    app->addLayout(names, 1);
    auto* change = new QPushButton(QStringLiteral("Change App…"));
    change->setObjectName(QStringLiteral("changeApp"));
    connect(change, &QPushButton::clicked, this, [this] {
        m_model.choosingApp = true;
        QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
    });
    app->addWidget(change);
    v->addLayout(app);
    v->addWidget(rule());

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* column = new QWidget;
    auto* c = new QVBoxLayout(column);
    c->setContentsMargins(20, 14, 20, 14);
    c->setSpacing(18);
    const auto updateConfirm = [this] {
        if (m_confirm) m_confirm->setEnabled(m_model.canConfirm());
    };
    auto* field = new ShortcutField(
        m_store, m_model.shortcut,
        [this, updateConfirm](const std::optional<KeyCombo>& combo) {
            m_model.shortcut = combo;
            updateConfirm();
        },
        target.name, m_model.scope(), m_model.original() ? std::optional(m_model.original()->id) : std::nullopt);
    field->setContentsMargins(0, 7, 0, 7);
    c->addWidget(makeBindingGroup(QStringLiteral("Keyboard Shortcut"), field));
    c->addWidget(makeBindingGroup(QStringLiteral("Behaviour"),
                                  new BehaviourFields(m_model.behavior, m_model.opensWindow,
                                                      [this](HotkeyBehavior b) { m_model.behavior = b; },
                                                      [this](bool on) { m_model.opensWindow = on; })));
    static const DesktopAppLookup noApps(nullptr);
    c->addWidget(makeBindingGroup(QStringLiteral("Application Scope"),
                                  new ScopeFields(
                                      m_model.scopeKind, m_model.scopeApps,
                                      [this, updateConfirm](ScopeKind k) {
                                          m_model.scopeKind = k;
                                          updateConfirm();
                                      },
                                      [this, updateConfirm](const QStringList& apps) {
                                          m_model.scopeApps = apps;
                                          updateConfirm();
                                      },
                                      m_services.lookup ? *m_services.lookup : noApps, m_services.chooseScopeApps)));
    c->addStretch();
    scroll->setWidget(column);
    v->addWidget(scroll, 1);
    v->addWidget(rule());

    auto* footer = new QVBoxLayout;
    footer->setContentsMargins(20, 14, 20, 14);
    footer->setSpacing(8);
    if (m_model.problem) footer->addWidget(makeShortcutProblem(*m_model.problem));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    m_confirm = new QPushButton(m_model.confirmTitle());
    m_confirm->setObjectName(QStringLiteral("confirm"));
    m_confirm->setDefault(true);
    connect(m_confirm, &QPushButton::clicked, this, [this] { confirm(); });
    buttons->addWidget(m_confirm);
    footer->addLayout(buttons);
    v->addLayout(footer);
    updateConfirm();
    return form;
}

void BindingEditor::confirm() {
    if (!m_model.canConfirm()) return;
    if (m_model.save(m_store)) {
        accept();
        return;
    }
    QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
}

} // namespace vantrel
