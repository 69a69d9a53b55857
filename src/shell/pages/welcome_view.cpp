#include "shell/pages/welcome_view.h"

#include "model/permissions/permission_center.h"
#include "model/settings/app_settings_store.h"
#include "kit/ui/app_icon.h"
#include "kit/ui/brand_colors.h"
#include "kit/ui/settings_rows.h"
#include "kit/ui/tiles.h"
#include "model/directory/tool_reader.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vantrel {

namespace {

class StepDots : public QWidget {
public:
    StepDots(int current, QWidget* parent = nullptr) : QWidget(parent), m_current(current) {
        setFixedSize(3 * 7 + 2 * 6, 7);
        setAccessibleName(QStringLiteral("Step %1 of %2").arg(current + 1).arg(3));
    }
    void setCurrent(int current) {
        m_current = current;
        setAccessibleName(QStringLiteral("Step %1 of %2").arg(current + 1).arg(3));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const ColorScheme scheme = colorScheme(this);
        for (int i = 0; i < 3; ++i) {
            QColor c = i == m_current ? brand::accentColor().resolve(scheme) : toneColor(Tone::secondary, scheme);
            if (i != m_current) c.setAlphaF(0.35);
            p.setBrush(c);
            p.drawEllipse(QRectF(i * 13, 0, 7, 7));
        }
    }

private:
    int m_current;
};

// The welcome sheet's boxes: a filled rounded card, outlined in the accent when chosen.
void paintChoiceBox(QWidget* widget, bool outlined) {
    QPainter p(widget);
    p.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = colorScheme(widget);
    const QRectF r = QRectF(widget->rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    p.fillPath(roundedRectPath(r, 10), fillColor(FillLevel::quinary, scheme));
    if (outlined) {
        p.setPen(QPen(brand::accentColor().resolve(scheme), 1.5));
        p.drawPath(roundedRectPath(r, 10));
    }
}

class FilledBox : public QWidget {
public:
    explicit FilledBox(QWidget* parent = nullptr) : QWidget(parent) {}
    bool outlined = false;

protected:
    void paintEvent(QPaintEvent*) override {
        paintChoiceBox(this, outlined);
    }
};

class ToolChoice : public QAbstractButton {
public:
    ToolChoice(ToolID tool, bool ticked, QWidget* parent = nullptr) : QAbstractButton(parent), m_ticked(ticked) {
        setText(info(tool).name);
        setObjectName(QStringLiteral("welcomeTool.") + rawValue(tool));
        setCheckable(true);
        setChecked(ticked);
        setMinimumHeight(64);
        // Fills its column and the row's height; a button's own policy would
        // keep it at least as wide as its hint and push the list sideways.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        auto* h = new QHBoxLayout(this);
        h->setContentsMargins(10, 10, 10, 10);
        h->setSpacing(10);
        h->addWidget(new ToolTile(tool, 30), 0, Qt::AlignTop);
        auto* v = new QVBoxLayout;
        v->setSpacing(2);
        auto* name = new TextLabel(info(tool).name, TextStyle::body);
        name->setTextStyle(TextStyle::body, QFont::Medium);
        auto* summary = new TextLabel(info(tool).summary, TextStyle::caption, Tone::secondary);
        summary->setMaximumLines(2);
        v->addWidget(name);
        v->addWidget(summary);
        v->addStretch(1);
        h->addLayout(v, 1);
        auto* mark = new SymbolView(ticked ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"), 18);
        if (ticked) mark->setColor(brand::accentColor());
        else mark->setTone(Tone::secondary);
        mark->setFixedSize(20, 20);
        h->addWidget(mark, 0, Qt::AlignTop);
        for (QWidget* w : findChildren<QWidget*>()) w->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        paintChoiceBox(this, m_ticked);
    }

private:
    bool m_ticked;
};

QWidget* titleStack(const QString& title, const QString& text) {
    auto* w = new QWidget;
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);
    auto* t = new TextLabel(title, TextStyle::title);
    t->setTextStyle(TextStyle::title, QFont::Bold);
    auto* s = new TextLabel(text, TextStyle::body, Tone::secondary);
    s->setWraps(true);
    v->addWidget(t);
    v->addWidget(s);
    return w;
}

QWidget* card(QWidget* icon, const QString& title, const QString& text, QWidget* trailing) {
    auto* box = new FilledBox;
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(10, 10, 10, 10);
    h->setSpacing(12);
    h->addWidget(icon);
    auto* v = new QVBoxLayout;
    v->setSpacing(2);
    auto* t = new TextLabel(title, TextStyle::body);
    t->setTextStyle(TextStyle::body, QFont::Medium);
    auto* s = new TextLabel(text, TextStyle::caption, Tone::secondary);
    s->setWraps(true);
    v->addWidget(t);
    v->addWidget(s);
    h->addLayout(v, 1);
    if (trailing) h->addWidget(trailing);
    return box;
}

} // namespace

WelcomeView::WelcomeView(const ShellEnvironment& environment, std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent), m_env(environment), m_dismiss(std::move(dismiss)), m_watching(environment.permissions) {
    setObjectName(QStringLiteral("welcome"));
    m_opensAtLogin = m_env.login.status && m_env.login.status() == LoginItemStatus::enabled;
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    m_stepArea = new QWidget(this);
    m_stepLayout = new QVBoxLayout(m_stepArea);
    m_stepLayout->setContentsMargins(24, 24, 24, 24);
    v->addWidget(m_stepArea, 1);
    v->addWidget(insetDivider(0));
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(16, 16, 16, 16);
    footer->setSpacing(8);
    m_dots = new StepDots(0, this);
    footer->addWidget(m_dots);
    footer->addStretch(1);
    m_skip = new QPushButton(QStringLiteral("Skip"), this);
    m_back = new QPushButton(QStringLiteral("Back"), this);
    m_forward = new KitButton(QStringLiteral("Continue"), ButtonStyle::prominent, this);
    m_forward->setDefault(true);
    m_forward->setObjectName(QStringLiteral("welcomeForward"));
    footer->addWidget(m_skip);
    footer->addWidget(m_back);
    footer->addWidget(m_forward);
    v->addLayout(footer);
    connect(m_skip, &QPushButton::clicked, this, [this] { finish(); });
    connect(m_back, &QPushButton::clicked, this, [this] { back(); });
    connect(m_forward, &QPushButton::clicked, this, [this] { forward(); });
    for (QObject* source : std::initializer_list<QObject*>{m_env.directory, m_env.permissions, m_env.appSettings,
                                                           m_env.welcome.source})
        if (source) onChanged(source, this, [this] { scheduleRebuild(); });
    rebuild();
}

WelcomeView::~WelcomeView() = default;

void WelcomeView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_filled) {
        m_filled = true;
        for (ToolID tool : welcomeOfferedTools(*m_env.directory))
            if (m_env.directory->isOn(tool).value_or(false)) m_chosen.insert(tool);
        rebuild();
    }
    m_watching.start();
}

void WelcomeView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_watching.stop();
}

void WelcomeView::toggle(ToolID tool) {
    if (!m_chosen.erase(tool)) m_chosen.insert(tool);
    scheduleRebuild();
}

void WelcomeView::forward() {
    switch (m_step) {
    case WelcomeStep::tools:
        for (ToolID tool : welcomeOfferedTools(*m_env.directory)) m_env.directory->setOn(m_chosen.count(tool) > 0, tool);
        m_step = welcomeNeededPermissions(*m_env.directory, m_chosen).empty() ? WelcomeStep::startup : WelcomeStep::permissions;
        break;
    case WelcomeStep::permissions: m_step = WelcomeStep::startup; break;
    case WelcomeStep::startup: finish(); return;
    }
    rebuild();
}

void WelcomeView::back() {
    m_step = m_step == WelcomeStep::startup ? WelcomeStep::permissions : WelcomeStep::tools;
    rebuild();
}

void WelcomeView::finish() {
    if (m_env.appSettings && !m_env.appSettings->settings().welcomeShown) {
        AppSettings next = m_env.appSettings->settings();
        next.welcomeShown = true;
        m_env.appSettings->setSettings(next);
    }
    if (m_dismiss) m_dismiss();
}

void WelcomeView::scheduleRebuild() {
    if (m_pending) return;
    m_pending = true;
    QMetaObject::invokeMethod(this, [this] { if (m_pending) rebuild(); }, Qt::QueuedConnection);
}

void WelcomeView::rebuild() {
    m_pending = false;
    QWidget* next = nullptr;
    switch (m_step) {
    case WelcomeStep::tools: next = toolsStep(); break;
    case WelcomeStep::permissions: next = permissionsStep(); break;
    case WelcomeStep::startup: next = startupStep(); break;
    }
    if (m_current) {
        m_current->hide();
        m_current->deleteLater();
    }
    m_current = next;
    m_stepLayout->addWidget(next);
    next->show();
    static_cast<StepDots*>(m_dots)->setCurrent(int(m_step));
    m_back->setVisible(m_step != WelcomeStep::tools);
    m_forward->setText(m_step == WelcomeStep::startup ? QStringLiteral("Done") : QStringLiteral("Continue"));
}

QWidget* WelcomeView::toolsStep() {
    auto* step = new QWidget;
    step->setObjectName(QStringLiteral("welcomeStep.tools"));
    auto* v = new QVBoxLayout(step);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(16);
    auto* header = new QHBoxLayout;
    header->setSpacing(14);
    auto* icon = new QLabel;
    icon->setObjectName(QStringLiteral("appIcon"));
    // The app may hand its own icon; otherwise the kit draws it.
    QPixmap pixmap = m_env.appIcon ? m_env.appIcon() : QPixmap();
    if (pixmap.isNull()) pixmap = appIconPixmap(56, devicePixelRatioF());
    if (!pixmap.isNull()) {
        const qreal dpr = devicePixelRatioF();
        QPixmap shown = pixmap.scaled(QSize(56, 56) * dpr, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        shown.setDevicePixelRatio(dpr);
        icon->setPixmap(shown);
    }
    icon->setFixedSize(56, 56);
    header->addWidget(icon);
    header->addWidget(titleStack(QStringLiteral("Welcome to Vantrel"),
                                 QStringLiteral("Your Mac, one layer smarter. One layer on top of macOS that sees, moves, keeps "
                                                "and cares for you. Choose what to turn on now; everything else is on the "
                                                "Overview whenever you want it.")),
                      1);
    v->addLayout(header);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* groups = new QWidget;
    auto* gv = new QVBoxLayout(groups);
    gv->setContentsMargins(0, 0, 0, 0);
    gv->setSpacing(14);
    const std::vector<ToolID> offered = welcomeOfferedTools(*m_env.directory);
    for (ToolPower group : allPowers()) {
        std::vector<ToolID> tools;
        for (ToolID tool : offered)
            if (power(tool) == group) tools.push_back(tool);
        if (tools.empty()) continue;
        auto* g = new QWidget;
        g->setObjectName(QStringLiteral("welcomeGroup.") + rawValue(group));
        auto* gl = new QVBoxLayout(g);
        gl->setContentsMargins(0, 0, 0, 0);
        gl->setSpacing(8);
        auto* heading = new QHBoxLayout;
        auto* hs = new SymbolView(powerSymbol(group), 14);
        hs->setFixedSize(16, 16);
        heading->addWidget(hs);
        heading->addWidget(new TextLabel(powerTitle(group), TextStyle::headline));
        heading->addStretch(1);
        gl->addLayout(heading);
        gl->addWidget(new TextLabel(powerCaption(group), TextStyle::caption, Tone::secondary));
        auto* grid = new QGridLayout;
        grid->setSpacing(10);
        int i = 0;
        for (ToolID tool : tools) {
            auto* choice = new ToolChoice(tool, m_chosen.count(tool) > 0);
            connect(choice, &QAbstractButton::clicked, this, [this, tool] { toggle(tool); });
            grid->addWidget(choice, i / 2, i % 2);
            ++i;
        }
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);
        gl->addLayout(grid);
        gv->addWidget(g);
    }
    gv->addStretch(1);
    scroll->setWidget(groups);
    v->addWidget(scroll, 1);
    return step;
}

QWidget* WelcomeView::permissionsStep() {
    auto* step = new QWidget;
    step->setObjectName(QStringLiteral("welcomeStep.permissions"));
    auto* v = new QVBoxLayout(step);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(16);
    v->addWidget(titleStack(QStringLiteral("Allow what they need"),
                            QStringLiteral("macOS asks before any app can see the screen or move windows. These are the ones "
                                           "your tools use. You can also allow each later, when you first use it.")));
    const std::vector<AppPermission> needed = welcomeNeededPermissions(*m_env.directory, m_chosen);
    PermissionCenter* center = m_env.permissions;
    auto state = [center](AppPermission p) { return center ? center->state(p) : PermissionState::unknown; };
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget;
    auto* lv = new QVBoxLayout(list);
    lv->setContentsMargins(0, 0, 0, 0);
    lv->setSpacing(10);
    for (AppPermission p : needed) {
        QWidget* trailing = nullptr;
        if (state(p) == PermissionState::allowed) {
            auto* allowed = new QWidget;
            auto* h = new QHBoxLayout(allowed);
            h->setContentsMargins(0, 0, 0, 0);
            auto* mark = new SymbolView(QStringLiteral("checkmark.circle.fill"), 14);
            mark->setColor(brand::success());
            mark->setFixedSize(16, 16);
            h->addWidget(mark);
            h->addWidget(new TextLabel(QStringLiteral("Allowed")));
            trailing = allowed;
        } else {
            trailing = actionButton(QStringLiteral("Allow…"), int(ButtonStyle::standard), [center, p] {
                if (center) center->request(p);
            });
        }
        const std::optional<ToolID> tintTool_ = tintTool(p);
        const DynamicColor tint = tintTool_ ? DynamicColor::fixed(rgbColor(info(*tintTool_).color)) : brand::danger();
        QWidget* row = card(new SymbolTile(symbol(p), tint, 30), title(p), welcomePermissionLine(*m_env.directory, m_chosen, p),
                            trailing);
        row->setObjectName(QStringLiteral("welcomePermission.") + rawValue(p));
        lv->addWidget(row);
    }
    lv->addStretch(1);
    scroll->setWidget(list);
    v->addWidget(scroll, 1);
    if (welcomeShowsRestartNote(needed, state)) {
        auto* note = new TextLabel(QStringLiteral("Screen Recording and Input Monitoring start working after Vantrel opens "
                                                  "again. You'll find Quit & Reopen on the Permissions page."),
                                   TextStyle::caption, Tone::secondary);
        note->setWraps(true);
        note->setObjectName(QStringLiteral("restartNote"));
        v->addWidget(note);
    }
    return step;
}

bool WelcomeView::opensAtLogin() const { return m_opensAtLogin; }

QWidget* WelcomeView::startupStep() {
    auto* step = new QWidget;
    step->setObjectName(QStringLiteral("welcomeStep.startup"));
    auto* outer = new QVBoxLayout(step);
    outer->setContentsMargins(0, 0, 0, 0);
    // The fixed-size sheet can be shorter than this step with wide fonts:
    // rather than squeezing the cards until their texts overlap, the step
    // scrolls, showing its bar only when it has to.
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    outer->addWidget(scroll);
    auto* content = new QWidget;
    auto* v = new QVBoxLayout(content);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(16);
    v->addWidget(titleStack(QStringLiteral("Three Ways In"),
                            QStringLiteral("Every tool works with Vantrel's window closed, from the same three places.")));
    const std::optional<KeyCombo> shortcut = m_env.welcome.commandBarShortcut ? m_env.welcome.commandBarShortcut() : std::nullopt;
    const bool notch = m_env.welcome.notchHubIsOn && m_env.welcome.notchHubIsOn();
    const std::vector<std::tuple<QString, QString, QString>> cards{
        {QStringLiteral("command.square"), QStringLiteral("Command Bar"), commandBarCardText(shortcut)},
        {QStringLiteral("macbook"), QStringLiteral("The Notch"), notchCardText(notch)},
        {QStringLiteral("menubar.rectangle"), QStringLiteral("The Menu Bar"), QStringLiteral("Vantrel's menu has every tool's quick actions.")},
        {QStringLiteral("terminal"), QStringLiteral("Terminal and AI Agents"),
         QStringLiteral("vantrel and MCP reach every tool, only as far as you allow.")}};
    auto* cardList = new QVBoxLayout;
    cardList->setSpacing(8);
    for (const auto& [sym, title, text] : cards)
        cardList->addWidget(card(new SymbolTile(sym, brand::blue(), 30), title, text, nullptr));
    v->addLayout(cardList);

    auto* block = new SettingsBlock(QStringLiteral("Startup"));
    QPointer<WelcomeView> self(this);
    Binding<bool> login{[self] { return self && self->m_opensAtLogin; },
                        [self](bool on) {
                            if (!self) return;
                            if (self->m_env.login.setEnabled) self->m_env.login.setEnabled(on);
                            const LoginItemStatus status =
                                self->m_env.login.status ? self->m_env.login.status() : LoginItemStatus::notRegistered;
                            self->m_opensAtLogin =
                                status == LoginItemStatus::enabled || status == LoginItemStatus::requiresApproval;
                            self->scheduleRebuild();
                        },
                        nullptr};
    AppSettingsStore* store = m_env.appSettings;
    auto field = [store](bool AppSettings::*member) {
        return Binding<bool>{[store, member] { return store && store->settings().*member; },
                             [store, member](bool on) {
                                 if (!store) return;
                                 AppSettings next = store->settings();
                                 next.*member = on;
                                 store->setSettings(next);
                             },
                             store};
    };
    addRowsWithDividers(block, {new SettingsToggleRow(QStringLiteral("Open Vantrel when you log in"),
                                                      QStringLiteral("So shortcuts and background tools are ready straight away."), login),
                                new SettingsToggleRow(QStringLiteral("Show the Vantrel icon in the menu bar"),
                                                      QStringLiteral("Every tool's quick actions, one click away."),
                                                      field(&AppSettings::showsMenuBarIcon)),
                                new SettingsToggleRow(QStringLiteral("Show Vantrel in the Dock"),
                                                      QStringLiteral("Off: it lives in the menu bar only."),
                                                      field(&AppSettings::showsDockIcon))});
    v->addWidget(block);
    v->addWidget(new TextLabel(QStringLiteral("All of this is in General (⌘,) later."), TextStyle::caption, Tone::secondary));
    v->addStretch(1);
    scroll->setWidget(content);
    return step;
}

WelcomeSheet::WelcomeSheet(const ShellEnvironment& environment, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("welcomeSheet"));
    setFixedSize(640, 580);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    m_view = new WelcomeView(environment, [this] { accept(); }, this);
    v->addWidget(m_view);
}

} // namespace vantrel

namespace vantrel {
void WelcomeSheet::reject() { m_view->finish(); }
} // namespace vantrel
