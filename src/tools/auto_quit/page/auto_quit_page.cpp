#include "tools/auto_quit/page/auto_quit_page.h"

#include "kit/ui/app_chooser.h"
#include "kit/ui/app_lists.h"
#include "kit/ui/flow_layout.h"
#include "kit/ui/notices.h"
#include "kit/ui/settings_rows.h"
#include "kit/ui/symbols.h"
#include "kit/ui/tool_page.h"
#include "kit/ui/widgets.h"
#include "tools/auto_quit/core/auto_quit_menu_items.h"
#include "tools/auto_quit/core/auto_quit_store.h"

#include <QComboBox>
#include <QLocale>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <climits>
#include <memory>

namespace vantrel {

namespace {

const int kPresets[] = {5, 10, 15, 30, 45, 60, 120, 240, 480};

// Paths of apps come from the rules and the running apps; icons and names
// from the desktop's file icons.
class PageAppLookup final : public AppLookup {
public:
    explicit PageAppLookup(const AutoQuitStore& store) : m_store(store), m_desktop({}) {}
    std::optional<QString> applicationPath(const QString& bundleID) const override {
        for (const auto& profile : m_store.settings().profiles)
            for (const auto& rule : profile.rules)
                if (rule.app.bundleID == bundleID && rule.app.path) return rule.app.path;
        for (const auto& app : m_store.manageableRunningApps())
            if (app.bundleIdentifier == bundleID && !app.bundlePath.isEmpty()) return app.bundlePath;
        return std::nullopt;
    }
    QString displayName(const QString& path) const override { return m_desktop.displayName(path); }
    QImage icon(const QString& path) const override { return m_desktop.icon(path); }

private:
    const AutoQuitStore& m_store;
    DesktopAppLookup m_desktop;
};

// Keeps the page's own lookup alive as long as the page.
class LookupHolder final : public QObject {
public:
    LookupHolder(std::unique_ptr<AppLookup> lookup, QObject* parent) : QObject(parent), m_lookup(std::move(lookup)) {}

private:
    std::unique_ptr<AppLookup> m_lookup;
};

// The kit's app chooser, answering with the chosen bundles' paths in list order.
QStringList runAppChooser(const QString& folder, bool multiple, QWidget* parent) {
    AppChooserDialog dialog(folder, multiple, parent);
    if (dialog.exec() != QDialog::Accepted) return {};
    QStringList paths;
    for (int i = 0; i < dialog.list()->count(); ++i)
        if (dialog.list()->item(i)->isSelected()) paths << dialog.list()->item(i)->data(Qt::UserRole).toString();
    return paths;
}

QStringList chooseBundles(const AutoQuitPageServices& services, bool multiple, QWidget* parent) {
    return services.chooseAppBundles ? services.chooseAppBundles(multiple, parent) : runAppChooser(services.applicationsFolder, multiple, parent);
}

// Shows `popover` as a pop-up under `anchor`, freed once closed.
void showUnder(QWidget* popover, QWidget* anchor) {
    popover->setAttribute(Qt::WA_DeleteOnClose);
    popover->setWindowFlags(Qt::Popup);
    popover->adjustSize();
    popover->move(anchor->mapToGlobal(QPoint(0, anchor->height())));
    popover->show();
}

// The custom unused time: a whole number typed or stepped, previewed held to
// one minute … one day; "Set" stores the held value.
void showCustomTime(QWidget* anchor, int startMinutes, std::function<void(int)> set) {
    auto* popover = new QFrame(anchor->window());
    popover->setObjectName(QStringLiteral("customTimePopover"));
    popover->setFrameShape(QFrame::StyledPanel);
    popover->setAutoFillBackground(true);
    popover->setFixedWidth(300);
    auto* column = new QVBoxLayout(popover);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    column->addWidget(new TextLabel(QStringLiteral("After how many minutes unused?"), TextStyle::headline));

    auto value = std::make_shared<long long>(startMinutes);
    auto* entry = new QHBoxLayout;
    entry->setSpacing(8);
    auto* field = new QLineEdit(QLocale().toString(startMinutes));
    field->setObjectName(QStringLiteral("customMinutes"));
    field->setPlaceholderText(QStringLiteral("Minutes"));
    field->setFixedWidth(70);
    entry->addWidget(field);
    auto* stepper = new QWidget;
    stepper->setObjectName(QStringLiteral("minutesStepper"));
    stepper->setAccessibleName(QStringLiteral("Minutes"));
    auto* stepperLayout = new QVBoxLayout(stepper);
    stepperLayout->setContentsMargins(0, 0, 0, 0);
    stepperLayout->setSpacing(0);
    auto* up = new QToolButton;
    up->setObjectName(QStringLiteral("stepUp"));
    up->setArrowType(Qt::UpArrow);
    up->setFixedSize(18, 12);
    auto* down = new QToolButton;
    down->setObjectName(QStringLiteral("stepDown"));
    down->setArrowType(Qt::DownArrow);
    down->setFixedSize(18, 12);
    stepperLayout->addWidget(up);
    stepperLayout->addWidget(down);
    entry->addWidget(stepper);
    auto* preview = new TextLabel(durationText(boundedCustomMinutes(startMinutes)), TextStyle::body, Tone::secondary);
    preview->setObjectName(QStringLiteral("customPreview"));
    entry->addWidget(preview, 1);
    column->addLayout(entry);

    QObject::connect(field, &QLineEdit::textEdited, popover, [value, preview](const QString& text) {
        bool ok = false;
        const long long typed = QLocale().toLongLong(text.trimmed(), &ok);
        if (ok) *value = typed;
        preview->setText(durationText(boundedCustomMinutes(*value)));
    });
    auto step = [value, field, preview](int by) {
        *value = std::clamp<long long>(*value + by, 1, 1440);
        field->setText(QLocale().toString(*value));
        preview->setText(durationText(*value));
    };
    QObject::connect(up, &QToolButton::clicked, popover, [step] { step(1); });
    QObject::connect(down, &QToolButton::clicked, popover, [step] { step(-1); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new KitButton(QStringLiteral("Cancel"), ButtonStyle::standard);
    cancel->setObjectName(QStringLiteral("customCancel"));
    auto* confirm = new KitButton(QStringLiteral("Set"), ButtonStyle::prominent);
    confirm->setObjectName(QStringLiteral("customSet"));
    confirm->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    column->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, popover, &QWidget::close);
    auto commit = [popover, value, set] {
        const int minutes = boundedCustomMinutes(*value);
        popover->close();
        set(minutes);
    };
    QObject::connect(confirm, &QPushButton::clicked, popover, commit);
    QObject::connect(field, &QLineEdit::returnPressed, popover, commit);
    showUnder(popover, anchor);
    field->setFocus();
    field->selectAll();
}

// Takes a widget out at once and frees it once the event that led here is done.
void retire(QWidget* widget) {
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

QFrame* divider(int inset) {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: rgba(128,128,128,0.25);"));
    line->setContentsMargins(inset, 0, 0, 0);
    return line;
}

void fillMenu(QMenu* menu, const std::vector<MenuEntry>& entries) {
    for (const MenuEntry& e : entries) {
        if (e.kind == MenuEntry::Kind::divider) {
            menu->addSeparator();
        } else if (e.kind == MenuEntry::Kind::submenu) {
            fillMenu(menu->addMenu(e.title), e.children);
        } else {
            QAction* action = menu->addAction(e.title);
            action->setEnabled(e.enabled);
            if (e.kind == MenuEntry::Kind::toggle) {
                action->setCheckable(true);
                action->setChecked(e.checked);
            }
            QObject::connect(action, &QAction::triggered, menu, [e](bool checked) {
                if (e.toggle) e.toggle(checked);
                else if (e.run) e.run();
            });
        }
    }
}

QToolButton* menuButton(const QString& title, const QString& symbol, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setText(title);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(title.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextOnly);
    if (title.isEmpty()) button->setText(QStringLiteral("⋯"));
    button->setAccessibleName(symbol);
    button->setMenu(new QMenu(button));
    return button;
}

QColor toneColor(RuleStatus::Tone tone) {
    switch (tone) {
    case RuleStatus::Tone::quiet: return QColor(0x8a, 0x8a, 0x8e);
    case RuleStatus::Tone::normal: return QColor(0x1d, 0x1d, 0x1f);
    case RuleStatus::Tone::done: return QColor(0x29, 0x93, 0x6a);
    case RuleStatus::Tone::attention: return QColor(0xff, 0x95, 0x00);
    }
    return {};
}

// One rule of the active profile; every edit is a copy handed to the store.
QWidget* ruleRow(AutoQuitStore& store, const AppLookup& apps, const AutoQuitRule& rule, bool showsFolder) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("ruleRow"));
    row->setAccessibleName(QStringLiteral("Rule for ") + rule.app.name);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(14, 8, 14, 8);
    layout->setSpacing(12);
    AutoQuitStore* s = &store;
    auto edit = [s, rule](const std::function<void(AutoQuitRule&)>& change) {
        AutoQuitRule copy = rule;
        change(copy);
        s->updateRule(copy);
    };

    auto* app = new QWidget;
    auto* appRow = new QHBoxLayout(app);
    appRow->setContentsMargins(0, 0, 0, 0);
    appRow->setSpacing(8);
    // The frame keeps its place when the app's icon is unknown, so names line up.
    auto* iconFrame = new QWidget;
    iconFrame->setFixedSize(24, 24);
    auto* icon = new AppIcon(apps, rule.app.bundleID, 24, iconFrame);
    icon->setObjectName(QStringLiteral("ruleIcon"));
    appRow->addWidget(iconFrame);
    auto* appColumn = new QVBoxLayout;
    appColumn->setContentsMargins(0, 0, 0, 0);
    appColumn->setSpacing(1);
    appRow->addLayout(appColumn, 1);
    appColumn->addWidget(new TextLabel(rule.app.name, TextStyle::body));
    if (showsFolder) {
        auto* folder = new TextLabel(QStringLiteral("in %1 · %2").arg(rule.app.folderName().value_or(QStringLiteral("?")), rule.app.bundleID),
                                     TextStyle::caption, Tone::secondary);
        folder->setOneLine(Qt::ElideMiddle);
        appColumn->addWidget(folder);
    }
    app->setToolTip(rule.app.path.value_or(rule.app.bundleID));
    layout->addWidget(app, 1);

    auto* action = new QComboBox;
    action->setObjectName(QStringLiteral("action"));
    action->setFixedWidth(112);
    action->addItems({QStringLiteral("Keep Open"), QStringLiteral("Hide"), QStringLiteral("Quit")});
    action->setCurrentIndex(int(rule.action));
    action->setAccessibleName(QStringLiteral("Action for ") + rule.app.name);
    static const char* const tips[] = {"Never hidden or quit in this profile", "Hidden like ⌘H: it keeps running",
                                       "Asked to quit like ⌘Q: it can still ask about unsaved work, or say no"};
    action->setToolTip(QString::fromUtf8(tips[int(rule.action)]));
    QObject::connect(action, &QComboBox::activated, row, [edit](int index) { edit([index](AutoQuitRule& r) { r.action = RuleAction(index); }); });
    layout->addWidget(action);

    auto* minutes = menuButton(durationText(rule.idleMinutes), QString(), row);
    minutes->setObjectName(QStringLiteral("unusedTime"));
    minutes->setFixedWidth(104);
    minutes->setEnabled(rule.action != RuleAction::keepOpen);
    minutes->setAccessibleName(QStringLiteral("Unused time for %1: %2").arg(rule.app.name, durationText(rule.idleMinutes)));
    for (int preset : kPresets) {
        QAction* item = minutes->menu()->addAction(durationText(preset));
        item->setCheckable(true);
        item->setChecked(preset == rule.idleMinutes);
        QObject::connect(item, &QAction::triggered, row, [edit, preset, rule] {
            if (preset != rule.idleMinutes) edit([preset](AutoQuitRule& r) { r.idleMinutes = preset; });
        });
    }
    minutes->menu()->addSeparator();
    QObject::connect(minutes->menu()->addAction(QStringLiteral("Custom…")), &QAction::triggered, row, [edit, rule, minutes] {
        showCustomTime(minutes, int(std::clamp<std::int64_t>(rule.idleMinutes, INT_MIN, INT_MAX)),
                       [edit](int value) { edit([value](AutoQuitRule& r) { r.idleMinutes = value; }); });
    });
    layout->addWidget(minutes);

    auto* status = new TextLabel(QString(), TextStyle::callout);
    status->setObjectName(QStringLiteral("status"));
    status->setOneLine(Qt::ElideRight);
    auto* statusCell = new QWidget;
    statusCell->setFixedWidth(170);
    auto* statusLayout = new QHBoxLayout(statusCell);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    statusLayout->addWidget(status);
    auto refresh = [s, rule, status] {
        const RuleStatus st = s->status(rule);
        const QString text = st.textAt(s->monotonicNow());
        status->setText(text);
        status->setFixedColor(toneColor(st.tone));
        status->setToolTip(st.detail.value_or(QString()));
        status->setAccessibleName(QStringLiteral("Status: ") + text);
    };
    refresh();
    auto* ticker = new QTimer(status);
    QObject::connect(ticker, &QTimer::timeout, status, refresh);
    ticker->start(10000);
    layout->addWidget(statusCell);

    auto* on = new ToggleSwitch(ToggleSwitch::Size::small);
    on->setObjectName(QStringLiteral("ruleSwitch"));
    on->setAccessibleName(QStringLiteral("Rule for ") + rule.app.name);
    on->bind({[rule] { return rule.isEnabled; }, [edit](bool v) { edit([v](AutoQuitRule& r) { r.isEnabled = v; }); }, nullptr});
    auto* onCell = new QWidget;
    onCell->setFixedWidth(40);
    auto* onLayout = new QHBoxLayout(onCell);
    onLayout->setContentsMargins(0, 0, 0, 0);
    onLayout->addWidget(on);
    layout->addWidget(onCell);

    auto* more = menuButton(QString(), QStringLiteral("More for ") + rule.app.name, row);
    more->setObjectName(QStringLiteral("more"));
    more->setFixedWidth(24);
    QMenu* menu = more->menu();
    const QString id = rule.app.bundleID;
    if (!store.settings().snoozes.contains(id)) {
        QMenu* snooze = menu->addMenu(QStringLiteral("Snooze ") + rule.app.name);
        QObject::connect(snooze->addAction(QStringLiteral("For 1 Hour")), &QAction::triggered, row, [s, id] { s->snooze(id, 60); });
        QObject::connect(snooze->addAction(QStringLiteral("For 4 Hours")), &QAction::triggered, row, [s, id] { s->snooze(id, 240); });
        QObject::connect(snooze->addAction(QStringLiteral("Until I Resume It")), &QAction::triggered, row, [s, id] { s->snooze(id, std::nullopt); });
    } else {
        QObject::connect(menu->addAction(QStringLiteral("Resume ") + rule.app.name), &QAction::triggered, row, [s, id] { s->unsnooze(id); });
    }
    if (rule.action == RuleAction::quit) {
        QMenu* fallback = menu->addMenu(QStringLiteral("If Activity Can't Be Checked"));
        for (const auto& [title, value] : {std::pair{QStringLiteral("Don't Quit It"), UnknownFallback::skip},
                                           std::pair{QStringLiteral("Hide It Instead"), UnknownFallback::hide}}) {
            QAction* item = fallback->addAction(title);
            item->setCheckable(true);
            item->setChecked(rule.unknownFallback == value);
            QObject::connect(item, &QAction::triggered, row, [edit, value = value] { edit([value](AutoQuitRule& r) { r.unknownFallback = value; }); });
        }
    }
    menu->addSeparator();
    QObject::connect(menu->addAction(QStringLiteral("Remove Rule")), &QAction::triggered, row, [s, rid = rule.id] { s->removeRule(rid); });
    layout->addWidget(more);
    return row;
}

} // namespace

int boundedCustomMinutes(long long minutes) {
    return int(std::clamp<long long>(minutes, 1, 1440));
}

std::optional<LoginItemNoticeState> loginItemNotice(const AutoQuitStore& store) {
    if (!store.settings().isOn) return std::nullopt;
    switch (store.loginItemStatus()) {
    case LoginItemStatus::enabled: return std::nullopt;
    case LoginItemStatus::requiresApproval:
        return LoginItemNoticeState{true,
                                    QStringLiteral("Waiting for you to allow it in System Settings › General › Login Items. Auto Quit only works while Vantrel is open."),
                                    QStringLiteral("Open Login Items")};
    case LoginItemStatus::notRegistered:
    case LoginItemStatus::notFound:
        return LoginItemNoticeState{false, QStringLiteral("Auto Quit only works while Vantrel is open. Its window can stay closed."),
                                    QStringLiteral("Open at Login")};
    }
    return std::nullopt;
}

namespace {

// The page's parts that follow the store: rebuilt whole on every change.
class AutoQuitPageBody final : public QWidget {
public:
    AutoQuitPageBody(AutoQuitStore& store, const AppLookup& apps, AutoQuitPageServices services, PageTabID tab, QString* addProblem)
        : m_store(store), m_apps(apps), m_services(std::move(services)), m_tab(tab), m_addProblem(addProblem) {
        m_layout = new QVBoxLayout(this);
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_layout->setSpacing(16);
        rebuild();
        onChanged(&store, this, [this] { QTimer::singleShot(0, this, [this] { rebuild(); }); });
    }

    void rebuild() {
        while (QLayoutItem* item = m_layout->takeAt(0)) {
            if (QWidget* w = item->widget()) retire(w);
            delete item;
        }
        if (m_tab == PageTabID::use) {
            m_layout->addWidget(rulesBlock());
            auto* line = new QWidget;
            auto* lineLayout = new QHBoxLayout(line);
            lineLayout->setContentsMargins(0, 0, 0, 0);
            lineLayout->setSpacing(4);
            lineLayout->addWidget(new TextLabel(QStringLiteral("Apps without a rule are never touched, and nothing is ever force quit."),
                                                TextStyle::caption, Tone::secondary));
            lineLayout->addWidget(new InfoButton(
                QStringLiteral("How Auto Quit Decides"),
                QStringLiteral("An app counts as unused from the moment you switch away from it; while it's in front it's in use, even if you "
                               "aren't typing. Hide keeps an app running. Quit asks it to quit the normal way, like ⌘Q, so it can still ask "
                               "about unsaved work or say no; Vantrel never answers for you. Nothing happens while your Mac is asleep, locked "
                               "or another user is using it.")));
            lineLayout->addStretch();
            m_layout->addWidget(line);
            m_layout->addWidget(activityBlock());
        } else {
            m_layout->addWidget(protectionsBlock());
            m_layout->addWidget(keepOpenBlock());
        }
    }

private:
    QWidget* rulesBlock() {
        AutoQuitStore* s = &m_store;
        const AutoQuitSettings& settings = m_store.settings();
        const AutoQuitProfile& active = settings.activeProfile();
        auto* block = new QWidget;
        block->setObjectName(QStringLiteral("rulesBlock"));
        auto* column = new QVBoxLayout(block);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);

        auto* header = new QHBoxLayout;
        header->setSpacing(10);
        header->addWidget(new TextLabel(QStringLiteral("Rules"), TextStyle::headline));
        header->addStretch();
        auto* picker = new QComboBox;
        picker->setObjectName(QStringLiteral("profilePicker"));
        picker->setAccessibleName(QStringLiteral("Profile"));
        picker->setToolTip(QStringLiteral("Switching profile starts every countdown again"));
        for (const auto& p : settings.profiles) picker->addItem(p.name, p.id);
        picker->setCurrentIndex(picker->findData(active.id));
        connect(picker, &QComboBox::activated, this, [s, picker](int index) { s->selectProfile(picker->itemData(index).toString()); });
        header->addWidget(picker);
        auto* options = menuButton(QString(), QStringLiteral("Profile options"), block);
        options->setObjectName(QStringLiteral("profileOptions"));
        QMenu* optionsMenu = options->menu();
        auto ask = [this, s](const QString& title, const QString& button, const QString& draft, std::function<void(const QString&)> commit) {
            QInputDialog dialog(this);
            dialog.setWindowTitle(title);
            dialog.setLabelText(title);
            dialog.setTextValue(draft);
            dialog.setOkButtonText(button);
            dialog.setCancelButtonText(QStringLiteral("Cancel"));
            if (dialog.exec() == QDialog::Accepted) commit(dialog.textValue());
            (void)s;
        };
        connect(optionsMenu->addAction(QStringLiteral("New Profile…")), &QAction::triggered, this, [ask, s] {
            ask(QStringLiteral("New Profile"), QStringLiteral("Create"), QStringLiteral("Work"),
                [s](const QString& name) { s->selectProfile(s->addProfile(name.isEmpty() ? QStringLiteral("Profile") : name)); });
        });
        connect(optionsMenu->addAction(QStringLiteral("Duplicate “%1”…").arg(active.name)), &QAction::triggered, this, [ask, s, active] {
            ask(QStringLiteral("Duplicate Profile"), QStringLiteral("Create"), active.name + QStringLiteral(" Copy"),
                [s, active](const QString& name) { s->selectProfile(s->addProfile(name.isEmpty() ? QStringLiteral("Copy") : name, active)); });
        });
        connect(optionsMenu->addAction(QStringLiteral("Rename “%1”…").arg(active.name)), &QAction::triggered, this, [ask, s, active] {
            ask(QStringLiteral("Rename Profile"), QStringLiteral("Rename"), active.name, [s, id = active.id](const QString& name) { s->renameProfile(id, name); });
        });
        optionsMenu->addSeparator();
        QAction* remove = optionsMenu->addAction(QStringLiteral("Delete “%1”…").arg(active.name));
        remove->setEnabled(settings.profiles.size() > 1);
        connect(remove, &QAction::triggered, this, [this, s, active] {
            // The question as the alert's heading: a window title alone is easy to miss.
            const QString question = QStringLiteral("Delete “%1”?").arg(active.name);
            QMessageBox box(QMessageBox::Warning, question, question, QMessageBox::Cancel, this);
            box.setInformativeText(QStringLiteral("Its rules are deleted with it. Apps it would have hidden or quit are left alone."));
            QPushButton* del = box.addButton(QStringLiteral("Delete Profile"), QMessageBox::DestructiveRole);
            box.exec();
            if (box.clickedButton() == del) s->deleteProfile(active.id);
        });
        header->addWidget(options);

        auto* add = menuButton(QStringLiteral("Add App"), QStringLiteral("Add App"), block);
        add->setObjectName(QStringLiteral("addApp"));
        // The label is the text beside the "plus" symbol, drawn sharp for the screen it shows on.
        const qreal ratio = std::max<qreal>(2.0, add->devicePixelRatioF());
        add->setIcon(QIcon(symbolPixmap(QStringLiteral("plus"), 12, add->palette().color(QPalette::ButtonText), ratio)));
        add->setIconSize(QSize(12, 12));
        add->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        add->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        connect(add->menu(), &QMenu::aboutToShow, this, [this, add] { fillAddMenu(add->menu()); });
        header->addWidget(add);
        column->addLayout(header);

        auto* card = new RoundedSurface(12);
        card->setFill(FillLevel::quinary);
        auto* cardLayout = new QVBoxLayout(card);
        cardLayout->setContentsMargins(0, 0, 0, 0);
        cardLayout->setSpacing(0);
        if (active.rules.empty()) {
            auto* empty = new TextLabel(
                QStringLiteral("No rules in %1 yet: add an app, then choose Hide or Quit and how long it can stay unused.").arg(active.name),
                TextStyle::callout, Tone::secondary);
            empty->setWraps(true);
            empty->setContentsMargins(14, 14, 14, 14);
            cardLayout->addWidget(empty);
        } else {
            auto* heads = new QWidget;
            auto* headLayout = new QHBoxLayout(heads);
            headLayout->setContentsMargins(14, 10, 14, 6);
            headLayout->setSpacing(12);
            const std::pair<const char*, int> titles[] = {{"App", 0}, {"Action", 112}, {"After", 104}, {"Status", 170}, {"On", 72}};
            for (const auto& [title, width] : titles) {
                auto* label = new TextLabel(QString::fromLatin1(title), TextStyle::caption, Tone::secondary);
                if (width) label->setFixedWidth(width);
                headLayout->addWidget(label, width ? 0 : 1);
            }
            cardLayout->addWidget(heads);
            for (const auto& rule : active.rules) {
                const auto same = std::count_if(active.rules.begin(), active.rules.end(), [&](const auto& r) { return r.app.name == rule.app.name; });
                cardLayout->addWidget(divider(14));
                cardLayout->addWidget(ruleRow(m_store, m_apps, rule, same >= 2));
            }
        }
        if (!m_addProblem->isEmpty()) {
            cardLayout->addWidget(divider(14));
            auto* problem = new TextLabel(*m_addProblem, TextStyle::caption);
            problem->setObjectName(QStringLiteral("addProblem"));
            problem->setFixedColor(QColor(0xff, 0x95, 0x00));
            problem->setContentsMargins(14, 8, 14, 8);
            cardLayout->addWidget(problem);
        }
        column->addWidget(card);
        return block;
    }

    void fillAddMenu(QMenu* menu) {
        menu->clear();
        menu->addSection(QStringLiteral("Open Now"));
        std::vector<WorkspaceApp> candidates;
        for (const auto& app : m_store.manageableRunningApps())
            if (!m_store.settings().rule(app.bundleIdentifier)) candidates.push_back(app);
        for (const auto& app : candidates) {
            const AppIdentity identity{app.bundleIdentifier, app.name.isEmpty() ? app.bundleIdentifier : app.name,
                                       app.bundlePath.isEmpty() ? std::nullopt : std::optional<QString>(app.bundlePath)};
            const auto twins = std::count_if(candidates.begin(), candidates.end(), [&](const auto& other) { return other.name == app.name; });
            const QString label = twins >= 2 ? QStringLiteral("%1 (%2)").arg(identity.name, identity.folderName().value_or(identity.bundleID)) : identity.name;
            QAction* item = menu->addAction(label);
            if (const auto icon = smallAppIcon(m_apps, identity.bundleID)) item->setIcon(*icon);
            connect(item, &QAction::triggered, this, [this, identity] { addIdentity(identity); });
        }
        menu->addSeparator();
        connect(menu->addAction(QStringLiteral("Choose an App…")), &QAction::triggered, this, [this] {
            const QStringList paths = chooseBundles(m_services, false, window());
            if (paths.isEmpty() || paths.front().isEmpty()) return;
            chooseBundle(paths.front());
        });
    }

public:
    void chooseBundle(const QString& path) {
        const auto identity = AppIdentity::fromBundle(path);
        if (!identity) {
            setProblem(QStringLiteral("That app has no bundle ID, so Vantrel can't tell it apart from others."));
            return;
        }
        if (m_store.settings().rule(identity->bundleID)) {
            setProblem(identity->name + QStringLiteral(" already has a rule in this profile."));
            return;
        }
        addIdentity(*identity);
    }

    void addIdentity(const AppIdentity& identity) {
        if (const auto reason = m_store.observers().unmanagedReason(identity.bundleID, identity.path)) {
            setProblem(QStringLiteral("%1 can't have a rule: %2.").arg(identity.name, *reason));
            return;
        }
        m_addProblem->clear();
        m_store.addRule(identity);
        rebuild();
    }

private:
    void setProblem(const QString& text) {
        *m_addProblem = text;
        rebuild();
    }

    QWidget* activityBlock() {
        AutoQuitStore* s = &m_store;
        auto* block = new QWidget;
        block->setObjectName(QStringLiteral("activityBlock"));
        auto* column = new QVBoxLayout(block);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        auto* header = new QHBoxLayout;
        header->addWidget(new TextLabel(QStringLiteral("Activity"), TextStyle::headline));
        header->addStretch();
        if (!m_store.events().empty()) {
            auto* clear = new KitButton(QStringLiteral("Clear"), ButtonStyle::link);
            connect(clear, &QPushButton::clicked, this, [s] { s->clearLog(); });
            header->addWidget(clear);
        }
        column->addLayout(header);
        auto* panel = new RoundedSurface(12);
        panel->setFill(FillLevel::quinary);
        auto* list = new QVBoxLayout(panel);
        list->setContentsMargins(0, 0, 0, 0);
        list->setSpacing(0);
        if (m_store.events().empty()) {
            auto* empty = new TextLabel(QStringLiteral("Nothing yet. Each hide, quit and skip shows here with its reason."), TextStyle::callout, Tone::secondary);
            empty->setContentsMargins(14, 14, 14, 14);
            list->addWidget(empty);
        }
        const QDateTime now = m_store.wallNow();
        int shown = 0;
        for (const AutoQuitEvent& e : m_store.events()) {
            if (shown == 30) break;
            if (shown++) list->addWidget(divider(46));
            list->addWidget(eventRow(e, now));
        }
        column->addWidget(panel);
        return block;
    }

    QWidget* eventRow(const AutoQuitEvent& e, const QDateTime& now) {
        struct Label {
            const char* text;
            const char* symbol;
            bool warning;
        };
        static const Label labels[] = {
            {"Hidden", "eye.slash", false},          {"Hide not confirmed", "exclamationmark.circle", true},
            {"Shown again", "eye.slash", false},     {"Asked to quit", "xmark.circle", false},
            {"Quit", "xmark.circle", false},         {"Quit not confirmed", "exclamationmark.circle", true},
            {"Quit after a delay", "xmark.circle", false}, {"Skipped", "pause.circle", true},
            {"Skipped: activity unknown", "questionmark.circle", true},
        };
        const Label& label = labels[int(e.kind)];
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("eventRow"));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(14, 8, 14, 8);
        layout->setSpacing(10);
        layout->setAlignment(Qt::AlignTop);
        auto* iconFrame = new QWidget;
        iconFrame->setFixedSize(22, 22);
        new AppIcon(m_apps, e.bundleID, 22, iconFrame);
        layout->addWidget(iconFrame, 0, Qt::AlignTop);
        auto* text = new QVBoxLayout;
        text->setSpacing(2);
        auto* first = new QHBoxLayout;
        first->setSpacing(6);
        auto* name = new TextLabel(e.appName, TextStyle::body);
        name->setTextStyle(TextStyle::body, QFont::Medium);
        first->addWidget(name);
        auto* symbol = new SymbolView(QString::fromLatin1(label.symbol), 11);
        auto* kind = new TextLabel(QString::fromLatin1(label.text), TextStyle::caption, Tone::secondary);
        if (label.warning) {
            symbol->setColor(DynamicColor::fixed(QColor(0xff, 0x95, 0x00)));
            kind->setFixedColor(QColor(0xff, 0x95, 0x00));
        } else {
            symbol->setTone(Tone::secondary);
        }
        first->addWidget(symbol);
        first->addWidget(kind);
        first->addStretch();
        text->addLayout(first);
        auto* reason = new TextLabel(e.reason, TextStyle::caption, Tone::secondary);
        reason->setWraps(true);
        text->addWidget(reason);
        layout->addLayout(text, 1);
        layout->addSpacing(8);
        if (m_store.canShowAgain(e)) {
            auto* show = new KitButton(QStringLiteral("Show Again"), ButtonStyle::standard);
            show->setSmall(true);
            AutoQuitStore* s = &m_store;
            connect(show, &QPushButton::clicked, this, [s, e] { s->showAgain(e); });
            layout->addWidget(show, 0, Qt::AlignTop);
        }
        const bool today = e.date.toLocalTime().date() == now.toLocalTime().date();
        auto* when = new TextLabel(today ? shortTimeText(e.date) : abbreviatedDateText(e.date) + QStringLiteral(", ") + shortTimeText(e.date),
                                   TextStyle::caption, Tone::secondary);
        layout->addWidget(when, 0, Qt::AlignTop);
        return row;
    }

    QWidget* protectionsBlock() {
        AutoQuitStore* s = &m_store;
        auto* block = new SettingsBlock(QStringLiteral("Before Quitting, Check For"));
        block->setObjectName(QStringLiteral("protectionsBlock"));
        auto flag = [s](bool Protections::*field) {
            return Binding<bool>{[s, field] { return s->settings().protections.*field; },
                                 [s, field](bool v) {
                                     AutoQuitSettings next = s->settings();
                                     next.protections.*field = v;
                                     s->setSettings(next);
                                 },
                                 s};
        };
        const bool newer = m_store.audioCheckSupported();
        block->addRow(new SettingsToggleRow(
            QStringLiteral("Audio playing"),
            newer ? QStringLiteral("Music, video and calls, for the app and its helpers.") : QStringLiteral("Needs macOS 14.4 or later."),
            flag(&Protections::playingAudio),
            newer ? QStringLiteral("Read from Core Audio. A browser's audio process counts for the browser.")
                  : QStringLiteral("Until then, apps with a Quit rule are treated as \"activity unknown\" while this is on.")));
        block->addRow(divider(14));
        block->addRow(new SettingsToggleRow(QStringLiteral("A microphone in use"),
                                            QStringLiteral("Calls and recordings. From Core Audio, for the app and its helpers."),
                                            flag(&Protections::usingMicrophone)));
        block->addRow(divider(14));
        block->addRow(new SettingsToggleRow(QStringLiteral("Work that keeps the Mac awake"),
                                            QStringLiteral("Downloads, renders and calls that keep macOS awake."), flag(&Protections::keepingAwake),
                                            QStringLiteral("Downloads, renders, video and calls that ask macOS to stay awake. Only apps that ask can be seen.")));
        block->addRow(divider(14));
        const bool warning = m_store.settings().protections.unsavedChanges && !m_store.isAccessibilityTrusted();
        auto* control = new QWidget;
        auto* controlLayout = new QHBoxLayout(control);
        controlLayout->setContentsMargins(0, 0, 0, 0);
        controlLayout->setSpacing(10);
        if (warning) {
            auto* allow = new KitButton(QStringLiteral("Allow Accessibility"), ButtonStyle::standard);
            allow->setObjectName(QStringLiteral("allowAccessibility"));
            connect(allow, &QPushButton::clicked, this, [s] {
                s->requestAccessibility();
                s->openAccessibilitySettings();
            });
            controlLayout->addWidget(allow);
        }
        auto* toggle = new ToggleSwitch(ToggleSwitch::Size::small);
        toggle->bind({[s] { return s->settings().protections.unsavedChanges; },
                      [s](bool v) {
                          AutoQuitSettings next = s->settings();
                          next.protections.unsavedChanges = v;
                          s->setSettings(next);
                          if (v && !s->isAccessibilityTrusted()) s->requestAccessibility();
                      },
                      s});
        controlLayout->addWidget(toggle);
        block->addRow(new SettingsRow(
            QStringLiteral("Unsaved changes"),
            warning ? QStringLiteral("Needs Accessibility; until then, Quit rules count as \"activity unknown\".")
                    : QStringLiteral("Document windows that say they have unsaved changes."),
            warning,
            QStringLiteral("Standard Mac document windows (TextEdit, Pages, Xcode…) say when they have unsaved changes. Apps that don't say, "
                           "like most web-based apps, count as unknown. Needs Accessibility."),
            control));
        block->addRow(divider(14));
        auto* foot = new QWidget;
        auto* footLayout = new QHBoxLayout(foot);
        footLayout->setContentsMargins(14, 10, 14, 10);
        footLayout->setSpacing(4);
        footLayout->addWidget(new TextLabel(QStringLiteral("These only stop a quit; hiding is never stopped."), TextStyle::caption, Tone::secondary));
        footLayout->addWidget(new InfoButton(QStringLiteral("Before Quitting"),
                                             QStringLiteral("None of these checks can prove an app has finished. When a check can't be made, the app "
                                                            "isn't quit (or is hidden instead, if you chose that in its rule's ⋯ menu). Hiding is "
                                                            "never stopped: a hidden app keeps running.")));
        footLayout->addStretch();
        block->addRow(foot);
        return block;
    }

    QWidget* keepOpenBlock() {
        AutoQuitStore* s = &m_store;
        auto* block = new SettingsBlock(QStringLiteral("Always"));
        const auto& keep = m_store.settings().alwaysKeepOpen;
        auto* edit = new KitButton(keep.empty() ? QStringLiteral("Add App…") : QStringLiteral("Edit…"), ButtonStyle::standard);
        edit->setObjectName(QStringLiteral("keepOpenEdit"));
        const AppLookup* apps = &m_apps;
        const AutoQuitPageServices services = m_services;
        connect(edit, &QPushButton::clicked, this, [s, apps, services, edit] {
            // Belongs to the window, not the block: every edit redraws the block.
            QWidget* window = edit->window();
            auto* popover = new AppListPopover(
                *apps, QStringLiteral("Always keep open"), QStringLiteral("Never hidden or quit, in any profile."),
                Binding<QStringList>{[s] {
                                         QStringList list;
                                         for (const QString& id : s->settings().alwaysKeepOpen) list << id;
                                         return list;
                                     },
                                     [s](QStringList list) {
                                         AutoQuitSettings next = s->settings();
                                         next.alwaysKeepOpen.assign(list.begin(), list.end());
                                         s->setSettings(next);
                                     },
                                     s},
                [services, window](bool multiple) {
                    QStringList ids;
                    for (const QString& path : chooseBundles(services, multiple, window))
                        if (const auto id = bundleIdentifierOf(path)) ids << *id;
                    return ids;
                },
                window);
            popover->setObjectName(QStringLiteral("keepOpenPopover"));
            showUnder(popover, edit);
        });
        block->addRow(new SettingsRow(QStringLiteral("Keep these apps open"), QStringLiteral("In every profile, whatever their rule says."), false,
                                      QStringLiteral("Vantrel, Finder and macOS's own apps are always left alone."), edit));
        if (!keep.empty()) {
            auto* chips = new QWidget;
            chips->setObjectName(QStringLiteral("keepOpenChips"));
            auto* inset = new QVBoxLayout(chips);
            inset->setContentsMargins(14, 0, 14, 12);
            auto* flow = new QWidget;
            auto* chipLayout = new FlowLayout(6, false, flow);
            for (const QString& id : keep) chipLayout->addWidget(new AppChip(m_apps, id));
            inset->addWidget(flow);
            block->addRow(chips);
        }
        block->addRow(divider(14));
        auto* picker = new QComboBox;
        picker->setObjectName(QStringLiteral("afterBreak"));
        picker->addItems({QStringLiteral("Start every countdown again"), QStringLiteral("Carry on where they were")});
        picker->setCurrentIndex(int(m_store.settings().afterBreak));
        connect(picker, &QComboBox::activated, this, [s](int index) {
            AutoQuitSettings next = s->settings();
            next.afterBreak = AfterBreak(index);
            s->setSettings(next);
        });
        block->addRow(new SettingsRow(QStringLiteral("After a pause, sleep or lock"),
                                      QStringLiteral("Starting again means nothing is hidden or quit the moment you're back."), false, std::nullopt, picker));
        return block;
    }

    AutoQuitStore& m_store;
    const AppLookup& m_apps;
    AutoQuitPageServices m_services;
    PageTabID m_tab;
    QString* m_addProblem;
    QVBoxLayout* m_layout;
};

} // namespace

QWidget* makeAutoQuitPage(AutoQuitStore& store, const ViewEnvironment& environment, QWidget* parent, AutoQuitPageServices services) {
    AutoQuitStore* s = &store;
    auto* actions = new QWidget;
    auto* actionLayout = new QHBoxLayout(actions);
    actionLayout->setContentsMargins(0, 0, 0, 0);
    ToolPage::Options options;
    options.status = store.summary();
    options.isOn = Binding<bool>{[s] { return s->settings().isOn; },
                                 [s](bool on) {
                                     AutoQuitSettings next = s->settings();
                                     next.isOn = on;
                                     s->setSettings(next);
                                 },
                                 s};
    options.footer = QStringLiteral(
        "Stays on your Mac: which app is in front and when you switched away, and a list of what Auto Quit did lately (app names only, never "
        "window titles, documents or web addresses).");
    options.tabs = PageTabs{QStringLiteral("Rules"), false};
    options.actions = actions;
    auto* page = new ToolPage(ToolID::autoQuit, options, environment, parent);
    page->setObjectName(QStringLiteral("autoQuitPage"));

    auto* addProblem = new QString;
    auto* problemOwner = new QObject(page);
    QObject::connect(problemOwner, &QObject::destroyed, [addProblem] { delete addProblem; });

    auto* noticeHolder = new QWidget;
    auto* noticeLayout = new QVBoxLayout(noticeHolder);
    noticeLayout->setContentsMargins(0, 0, 0, 0);
    page->addNotice(noticeHolder);

    auto refreshFrame = [s, page, actions, actionLayout, noticeHolder, noticeLayout] {
        if (auto* status = page->header()->statusLabel()) status->setText(s->summary());
        while (QLayoutItem* item = actionLayout->takeAt(0)) {
            if (item->widget()) retire(item->widget());
            delete item;
        }
        QWidget* control = nullptr;
        if (s->settings().isPaused()) {
            auto* resume = new KitButton(QStringLiteral("Resume"), ButtonStyle::standard);
            QObject::connect(resume, &QPushButton::clicked, actions, [s] { s->resume(); });
            control = resume;
        } else {
            auto* pause = menuButton(QStringLiteral("Pause"), QString(), actions);
            fillMenu(pause->menu(), pauseMenuEntries(*s));
            control = pause;
        }
        control->setObjectName(QStringLiteral("pauseControl"));
        control->setEnabled(s->settings().isOn);
        actionLayout->addWidget(control);
        while (QLayoutItem* item = noticeLayout->takeAt(0)) {
            if (item->widget()) retire(item->widget());
            delete item;
        }
        if (const auto notice = loginItemNotice(*s)) {
            const bool approval = notice->warning;
            auto* view = new ToolNotice(approval ? ToolNotice::Kind::warning : ToolNotice::Kind::info, QStringLiteral("Open Vantrel when you log in"),
                                        notice->message, ToolNotice::Action{notice->action, [s, approval] {
                                                                                if (approval) s->openLoginItemsSettings();
                                                                                else s->openAtLogin();
                                                                            }});
            view->setObjectName(QStringLiteral("loginItemNotice"));
            noticeLayout->addWidget(view);
        }
        noticeHolder->setVisible(noticeLayout->count() > 0);
    };
    refreshFrame();
    onChanged(s, page, refreshFrame);
    auto* redraw = new QTimer(page);
    QObject::connect(redraw, &QTimer::timeout, page, refreshFrame);
    redraw->start(15000);

    const AppLookup* apps = services.apps;
    if (!apps) {
        auto own = std::make_unique<PageAppLookup>(store);
        apps = own.get();
        new LookupHolder(std::move(own), page);
    }
    page->addTab(PageTabID::use, new AutoQuitPageBody(store, *apps, services, PageTabID::use, addProblem));
    page->addTab(PageTabID::settings, new AutoQuitPageBody(store, *apps, services, PageTabID::settings, addProblem));
    return page;
}

} // namespace vantrel
