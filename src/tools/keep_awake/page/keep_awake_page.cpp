#include "tools/keep_awake/page/keep_awake_page.h"

#include "kit/services/shortcuts/shortcut_recorder.h"
#include "kit/ui/brand_colors.h"
#include "kit/ui/chips.h"
#include "kit/ui/flow_layout.h"
#include "kit/ui/notices.h"
#include "kit/ui/settings_rows.h"
#include "kit/ui/shell_cards.h"
#include "kit/ui/tool_page.h"
#include "kit/ui/tool_cards.h"
#include "kit/ui/widgets.h"
#include "kit/base/main_loop.h"
#include "tools/keep_awake/engine/keep_awake_store.h"
#include "tools/keep_awake/page/keep_awake_page_state.h"
#include "tools/keep_awake/page/keep_awake_texts.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMetaObject>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vantrel {

namespace T = KeepAwakeTexts;

namespace {

// Keep Awake's own brown.
const DynamicColor& toolColor() {
    static const DynamicColor color = DynamicColor::fixed(QColor::fromRgbF(118 / 255.0, 89 / 255.0, 0));
    return color;
}

QVBoxLayout* column(QWidget* w, int spacing, QMargins margins = {}) {
    auto* l = new QVBoxLayout(w);
    l->setSpacing(spacing);
    l->setContentsMargins(margins);
    return l;
}

QHBoxLayout* row(QWidget* w, int spacing, QMargins margins = {}) {
    auto* l = new QHBoxLayout(w);
    l->setSpacing(spacing);
    l->setContentsMargins(margins);
    return l;
}

TextLabel* text(const QString& s, TextStyle style = TextStyle::body, Tone tone = Tone::primary, bool wraps = false) {
    auto* label = new TextLabel(s, style, tone);
    if (wraps) label->setWraps(true);
    return label;
}

// A symbol and a text side by side.
QWidget* symbolLabel(const QString& symbol, const QString& s, TextStyle style, std::optional<DynamicColor> color,
                     Tone tone = Tone::secondary, bool wraps = false) {
    auto* w = new QWidget;
    auto* l = row(w, 6);
    auto* icon = new SymbolView(symbol, 13);
    auto* label = text(s, style, tone, wraps);
    if (color) {
        icon->setColor(*color);
        label->setColor(*color);
    } else {
        icon->setTone(tone);
    }
    l->addWidget(icon, 0, Qt::AlignTop);
    l->addWidget(label, 1);
    return w;
}

QFrame* divider(int leading = 0) {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setStyleSheet(QStringLiteral("color: rgba(128,128,128,0.25);"));
    line->setContentsMargins(leading, 0, 0, 0);
    return line;
}

// The card of the page.
class Card final : public QWidget {
public:
    Card() { setAttribute(Qt::WA_StyledBackground, false); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ColorScheme scheme = palette().window().color().lightness() < 128 ? ColorScheme::dark : ColorScheme::light;
        CardSurface{}.paint(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), scheme);
    }
};

QWidget* card(const std::vector<QWidget*>& content, int spacing = 12, int padding = 16) {
    auto* c = new Card;
    auto* l = column(c, spacing, {padding, padding, padding, padding});
    for (QWidget* w : content) l->addWidget(w);
    return c;
}

QWidget* caption(const QString& s) {
    auto* label = text(s.toUpper(), TextStyle::caption, Tone::secondary);
    label->setTextStyle(TextStyle::caption, QFont::DemiBold);
    return label;
}

QWidget* factRow(const QString& s, const QString& symbol, bool isWarning = false) {
    auto* w = symbolLabel(symbol, s, TextStyle::callout,
                          isWarning ? std::optional(brand::warning()) : std::nullopt, Tone::secondary, true);
    w->layout()->setContentsMargins(14, 9, 14, 9);
    return w;
}

// A titled group of rows on a card; the rows bring their own dividers.
QWidget* group(const QString& title, const std::vector<QWidget*>& rows) {
    auto* c = card(rows, 0, 0);
    c->setObjectName(title);
    return new ShellSection(title, c);
}

QWidget* padded(QWidget* w, int h = 14, int v = 8) {
    auto* holder = new QWidget;
    column(holder, 0, {h, v, h, v})->addWidget(w);
    return holder;
}

QWidget* holdLabel(const T::HoldRowText& r) {
    using S = T::HoldRowText::State;
    if (r.state == S::holding) return symbolLabel("checkmark.circle.fill", r.stateText, TextStyle::callout, brand::success());
    return symbolLabel(r.state == S::waiting ? "pause.circle" : "circle", r.stateText, TextStyle::callout, std::nullopt);
}

QWidget* holdRow(const T::HoldRowText& r, std::function<void()> stop) {
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("hold:") + r.title);
    auto* l = row(w, 12, {0, 8, 0, 8});
    auto* left = new QWidget;
    auto* ll = column(left, 2);
    ll->addWidget(text(r.title));
    ll->addWidget(text(r.detail, TextStyle::caption, Tone::secondary, true));
    l->addWidget(left, 1);
    auto* right = new QWidget;
    auto* rl = column(right, 4);
    rl->addWidget(holdLabel(r), 0, Qt::AlignRight);
    if (r.stop) {
        auto* b = new KitButton(*r.stop, ButtonStyle::standard);
        b->setSmall(true);
        QObject::connect(b, &QPushButton::clicked, b, std::move(stop));
        rl->addWidget(b, 0, Qt::AlignRight);
    }
    l->addWidget(right, 0, Qt::AlignTop);
    return w;
}

// One length of the duration grid: a plain button on a rounded, hairlined
// cell, tinted while selected and, more faintly, under the pointer.
class DurationChoice final : public QAbstractButton {
public:
    DurationChoice(const QString& title, bool selected) : m_selected(selected) {
        setText(title);
        setAccessibleName(title);
        if (selected) setAccessibleDescription(QStringLiteral("selected"));
        setCheckable(true);
        setChecked(selected);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto* l = row(this, 4, {6, 6, 6, 6});
        l->addStretch();
        if (selected) {
            auto* check = new SymbolView(QStringLiteral("checkmark"), 10);
            check->setColor(brand::accentText());
            check->setAttribute(Qt::WA_TransparentForMouseEvents);
            l->addWidget(check, 0, Qt::AlignVCenter);
        }
        m_label = new TextLabel(title, TextStyle::callout);
        if (selected) {
            m_label->setTextStyle(TextStyle::callout, QFont::DemiBold);
            m_label->setColor(brand::accentText());
        }
        m_label->setOneLine(Qt::ElideRight, 0.85);
        // Its natural width while there is room, shrinking (then cut) only when there isn't.
        m_label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
        l->addWidget(m_label, 0, Qt::AlignVCenter);
        l->addStretch();
    }
    bool isHovered() const { return m_hovered; }
    QSize sizeHint() const override { return layout()->sizeHint(); }
    QSize minimumSizeHint() const override { return {10, layout()->sizeHint().height()}; }

protected:
    void enterEvent(QEnterEvent* event) override {
        m_hovered = true;
        update();
        QAbstractButton::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override {
        m_hovered = false;
        update();
        QAbstractButton::leaveEvent(event);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ColorScheme scheme = colorScheme(this);
        const QRectF cell = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QColor fill = palette().windowText().color();
        fill.setAlphaF(m_selected ? 0.09 : m_hovered ? 0.06 : 0.0);
        const QPainterPath shape = roundedRectPath(cell, 6);
        if (fill.alphaF() > 0) p.fillPath(shape, fill);
        p.setPen(QPen(m_selected ? brand::accentText().resolve(scheme) : separatorColor(scheme), 1));
        p.drawPath(shape);
    }

private:
    bool m_selected;
    bool m_hovered = false;
    TextLabel* m_label = nullptr;
};

QWidget* durationChoices(KeepAwakeStore& store) {
    auto* wrap = new WidthSwitch(330, [&store](bool wide) -> QWidget* {
        auto* grid = new QWidget;
        auto* g = new QGridLayout(grid);
        g->setContentsMargins(0, 0, 0, 0);
        g->setHorizontalSpacing(6);
        g->setVerticalSpacing(6);
        const int columns = wide ? 3 : 2;
        int i = 0;
        for (std::optional<int> minutes : KeepAwakeSettings::durationChoices) {
            const bool selected = store.settings().defaultMinutes == minutes;
            auto* b = new DurationChoice(T::durationChoiceTitle(minutes), selected);
            b->setObjectName(QStringLiteral("duration:") + T::durationChoiceTitle(minutes));
            QObject::connect(b, &QPushButton::clicked, b, [&store, minutes] {
                KeepAwakeSettings s = store.settings();
                s.defaultMinutes = minutes;
                store.setSettings(s);
            });
            g->addWidget(b, i / columns, i % columns);
            ++i;
        }
        return grid;
    });
    // The grid uses three columns until it has been measured.
    wrap->setAccessibleName(QStringLiteral("How long"));
    return wrap;
}

KitButton* button(const QString& title, std::function<void()> action, ButtonStyle style = ButtonStyle::standard) {
    auto* b = new KitButton(title, style);
    QObject::connect(b, &QPushButton::clicked, b, std::move(action));
    return b;
}

QWidget* toggleRow(const QString& title, const QString& detail, bool on, std::function<void(bool)> set) {
    Binding<bool> binding{[on] { return on; }, std::move(set), {}};
    return new SettingsToggleRow(title, detail, binding);
}

// Overview.

// A main-loop timer that lives as long as the widget it hangs on.
struct TickingTimer final : QObject {
    using QObject::QObject;
    ScopedTimer timer;
};

QWidget* manualCard(KeepAwakeStore& store) {
    const QDateTime now = store.now();
    auto [title, hint] = T::manualStatus(store, now);
    const bool running = store.manual() && store.isOn();
    std::vector<QWidget*> parts;
    parts.push_back(caption(QStringLiteral("Manual Session")));
    auto* status = new QWidget;
    auto* sl = column(status, 3);
    auto* head = running ? symbolLabel("checkmark.circle.fill", title, TextStyle::title3, brand::success())
                         : symbolLabel("circle", title, TextStyle::title3, std::nullopt, Tone::primary);
    sl->addWidget(head);
    auto* hintLabel = text(hint, TextStyle::body, Tone::secondary, true);
    hintLabel->setObjectName(QStringLiteral("manualHint"));
    if (running && store.manual()->endsAt) {
        // Redrawn every 30 seconds from now (whole minutes, so finer is pointless).
        auto* ticker = new TickingTimer(hintLabel);
        ticker->timer.every(store.loop(), 30.0, [hintLabel, &store] {
            hintLabel->setText(T::manualStatus(store, store.now()).second);
        });
    }
    sl->addWidget(hintLabel);
    parts.push_back(status);
    auto* duration = new QWidget;
    auto* dl = column(duration, 6);
    dl->addWidget(text(QStringLiteral("How long"), TextStyle::callout, Tone::secondary));
    dl->addWidget(durationChoices(store));
    dl->addWidget(text(T::durationCaption(store), TextStyle::caption, Tone::secondary, true));
    parts.push_back(duration);
    auto* actions = new QWidget;
    auto* al = column(actions, 6);
    if (!running) {
        al->addWidget(button(QStringLiteral("Start Session"), [&store] { store.startManual(store.settings().defaultMinutes); },
                             ButtonStyle::prominent),
                      0, Qt::AlignLeft);
    } else {
        auto* buttons = new QWidget;
        auto* bl = row(buttons, 8);
        bl->addWidget(button(QStringLiteral("Stop Session"), [&store] { store.stopManualSession(); }));
        if (store.manual()->endsAt) bl->addWidget(button(QStringLiteral("Add 1 Hour"), [&store] { store.addTime(60); }));
        bl->addStretch();
        al->addWidget(buttons);
        if (auto caveat = T::stopCaveat(store)) al->addWidget(text(*caveat, TextStyle::caption, Tone::secondary, true));
    }
    parts.push_back(actions);
    parts.push_back(divider());
    auto* display = new QWidget;
    auto* dr = row(display, 12);
    auto* words = new QWidget;
    auto* wl = column(words, 2);
    wl->addWidget(text(QStringLiteral("Keep display awake")));
    wl->addWidget(text(QStringLiteral("When off, the display can sleep while your Mac keeps working."), TextStyle::caption,
                       Tone::secondary, true));
    dr->addWidget(words, 1);
    auto* sw = new ToggleSwitch(ToggleSwitch::Size::small);
    sw->setAccessibleName(QStringLiteral("Keep display awake"));
    sw->bind(Binding<bool>{[&store] { return store.settings().keepsScreenOn; },
                           [&store](bool on) {
                               KeepAwakeSettings s = store.settings();
                               s.keepsScreenOn = on;
                               store.setSettings(s);
                           },
                           &store});
    dr->addWidget(sw);
    parts.push_back(display);
    auto* c = card(parts);
    c->setObjectName(QStringLiteral("manualSessionCard"));
    return c;
}

QWidget* holdsCard(KeepAwakeStore& store) {
    std::vector<QWidget*> parts;
    auto* title = text(QStringLiteral("What is keeping your Mac awake?"));
    title->setTextStyle(TextStyle::body, QFont::DemiBold);
    parts.push_back(title);
    if (auto warning = T::batteryWarning(store))
        parts.push_back(symbolLabel("exclamationmark.triangle.fill", *warning, TextStyle::callout, brand::warning(),
                                    Tone::secondary, true));
    auto* rows = new QWidget;
    auto* rl = column(rows, 0);
    const auto texts = T::holdRows(store);
    const std::function<void()> stops[] = {[&store] { store.stopManualSession(); }, [&store] { store.stopAIWatching(); },
                                           [&store] { store.dismissApps(); }};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i) rl->addWidget(divider());
        rl->addWidget(holdRow(texts[i], stops[i]));
    }
    parts.push_back(rows);
    if (store.activeHolds().size() >= 2) {
        auto* off = button(QStringLiteral("Turn Off Keep Awake"), [&store] { store.turnOff(); });
        off->setToolTip(QStringLiteral("Ends every hold: the manual session, AI monitoring and app rules (until those apps have quit)"));
        parts.push_back(off);
    }
    if (!store.isOn() && !store.batteryStopReason())
        parts.push_back(text(QStringLiteral("Nothing in Keep Awake is keeping your Mac awake. It sleeps on its usual schedule."),
                             TextStyle::caption, Tone::secondary, true));
    parts.push_back(text(T::otherHoldsCaption(store.otherHolds()), TextStyle::caption, Tone::secondary, true));
    auto* c = card(parts);
    c->setObjectName(QStringLiteral("holdsCard"));
    return c;
}

QWidget* stateLabel(AISessionKind kind, const QString& s) {
    switch (kind) {
    case AISessionKind::needsYou: return symbolLabel("exclamationmark.bubble.fill", s, TextStyle::callout, brand::warning());
    case AISessionKind::working: return symbolLabel("bolt.fill", s, TextStyle::callout, brand::success());
    case AISessionKind::idle: break;
    }
    return symbolLabel("moon.zzz", s, TextStyle::callout, std::nullopt);
}

std::set<QString> watchedIDs(const KeepAwakeStore& store) {
    std::set<QString> out;
    for (const auto& w : store.aiWatches()) out.insert(w.id);
    return out;
}

QWidget* workSummaryCard(KeepAwakeStore& store) {
    std::vector<QWidget*> parts;
    auto* title = text(QStringLiteral("While AI Works"));
    title->setTextStyle(TextStyle::body, QFont::DemiBold);
    parts.push_back(title);
    const AISessionCounts counts = AISessionCounts::of(store.aiSessions(), watchedIDs(store));
    if (counts.total() == 0) {
        parts.push_back(text(QStringLiteral("No AI sessions running."), TextStyle::body, Tone::secondary));
    } else {
        auto* figures = new QWidget;
        auto* fl = row(figures, 14);
        fl->addWidget(stateLabel(AISessionKind::working, QString::number(counts.working) + QStringLiteral(" working")));
        fl->addWidget(stateLabel(AISessionKind::needsYou, T::needYouText(counts.needsYou)));
        fl->addWidget(stateLabel(AISessionKind::idle, QString::number(counts.idle) + QStringLiteral(" idle")));
        fl->addStretch();
        parts.push_back(figures);
        if (!store.aiWatches().empty())
            parts.push_back(symbolLabel("cup.and.saucer.fill",
                                        store.aiWatches().size() == 1
                                            ? QString(QStringLiteral("Monitoring ") + store.aiWatches().front().label)
                                            : QString(QStringLiteral("Monitoring ") + QString::number(store.aiWatches().size()) +
                                                      QStringLiteral(" sessions")),
                                        TextStyle::callout, std::nullopt, Tone::secondary, true));
    }
    auto* choose = button(QStringLiteral("Choose AI Sessions"),
                          [] { KeepAwakePageState::shared().setSection(KeepAwakePageSection::aiSessions); });
    choose->setTrailingSymbol(QStringLiteral("chevron.right"));
    choose->setToolTip(QStringLiteral("Opens AI Sessions. Nothing you’ve chosen changes."));
    parts.push_back(choose);
    auto* c = card(parts);
    c->setObjectName(QStringLiteral("workSummaryCard"));
    return c;
}

QWidget* overviewSection(KeepAwakeStore& store) {
    return new WidthSwitch(640, [&store](bool wide) -> QWidget* {
        auto* w = new QWidget;
        if (wide) {
            auto* l = row(w, 12);
            l->addWidget(manualCard(store), 1, Qt::AlignTop);
            auto* right = new QWidget;
            auto* rl = column(right, 12);
            rl->addWidget(holdsCard(store));
            rl->addWidget(workSummaryCard(store));
            rl->addStretch();
            l->addWidget(right, 1, Qt::AlignTop);
        } else {
            auto* l = column(w, 12);
            l->addWidget(manualCard(store));
            l->addWidget(holdsCard(store));
            l->addWidget(workSummaryCard(store));
        }
        return w;
    });
}

// Automation.

QWidget* automationSection(KeepAwakeStore& store, const KeepAwakePageServices& services) {
    auto* w = new QWidget;
    auto* l = column(w, 28);
    std::vector<QWidget*> rules;
    rules.push_back(factRow(QStringLiteral("Your Mac stays awake while any of these apps is open. Useful for long downloads, "
                                           "builds, renders and other work in the background."),
                            QStringLiteral("app.badge.checkmark")));
    if (auto note = T::appRulesOffNote(store)) {
        rules.push_back(divider(14));
        rules.push_back(factRow(*note, QStringLiteral("pause.circle"), true));
    }
    rules.push_back(divider(14));
    const QStringList& list = store.settings().whileAppsOpen;
    if (list.isEmpty()) {
        rules.push_back(padded(text(QStringLiteral("No apps yet."), TextStyle::body, Tone::secondary), 14, 12));
    } else {
        for (int i = 0; i < list.size(); ++i) {
            if (i) rules.push_back(divider(14));
            const QString id = list[i];
            auto* r = new QWidget;
            auto* rl = row(r, 10, {14, 9, 14, 9});
            auto* icon = new SymbolView(QStringLiteral("app.dashed"), 20);
            icon->setTone(Tone::secondary);
            rl->addWidget(icon);
            auto* names = new QWidget;
            auto* nl = column(names, 2);
            nl->addWidget(text(store.displayName(id)));
            const QString status = T::ruleStatus(store, id);
            nl->addWidget(status.startsWith(QLatin1String("Running · keeping"))
                              ? symbolLabel("checkmark.circle.fill", status, TextStyle::caption, brand::success())
                              : symbolLabel(status.startsWith(QLatin1String("Running")) ? "pause.circle" : "circle", status,
                                            TextStyle::caption, std::nullopt));
            rl->addWidget(names, 1);
            auto* remove = button(QStringLiteral("Remove"), [&store, id] {
                KeepAwakeSettings s = store.settings();
                s.whileAppsOpen = T::removedRule(s.whileAppsOpen, id);
                store.setSettings(s);
            });
            remove->setSmall(true);
            remove->setAccessibleName(QStringLiteral("Remove ") + store.displayName(id));
            rl->addWidget(remove);
            rules.push_back(r);
        }
    }
    rules.push_back(divider(14));
    auto* footer = new QWidget;
    auto* fl = row(footer, 12, {14, 10, 14, 10});
    fl->addWidget(text(QStringLiteral("Turning Keep Awake off while these apps are open keeps it off until they’ve all quit."),
                       TextStyle::caption, Tone::secondary, true),
                  1);
    auto* add = button(QStringLiteral("Add App…"), [&store, choose = services.chooseApps] {
        if (!choose) return;
        KeepAwakeSettings s = store.settings();
        s.whileAppsOpen = T::addedRules(s.whileAppsOpen, choose());
        store.setSettings(s);
    });
    add->setSymbol(QStringLiteral("plus"));
    fl->addWidget(add);
    rules.push_back(footer);
    l->addWidget(group(QStringLiteral("While These Apps Are Open"), rules));

    if (store.power().hasBattery) {
        std::vector<QWidget*> battery;
        if (auto reason = store.batteryStopReason()) {
            battery.push_back(factRow(QStringLiteral("Battery protection is on: ") + *reason +
                                          QStringLiteral(", so Keep Awake stays off."),
                                      QStringLiteral("exclamationmark.triangle.fill"), true));
            battery.push_back(divider(14));
        }
        auto* picker = new QComboBox;
        picker->setAccessibleName(QStringLiteral("Turn off when the battery is low"));
        picker->addItem(QStringLiteral("Never"), QVariant());
        for (int percent : KeepAwakeSettings::lowBatteryChoices)
            picker->addItem(QStringLiteral("At %1%").arg(percent), percent);
        const auto choice = T::lowBatteryChoice(store.settings());
        picker->setCurrentIndex(choice ? picker->findData(*choice) : 0);
        QObject::connect(picker, &QComboBox::activated, picker, [&store, picker](int index) {
            KeepAwakeSettings s = store.settings();
            const QVariant data = picker->itemData(index);
            T::setLowBatteryChoice(s, data.isValid() ? std::optional(data.toInt()) : std::nullopt);
            store.setSettings(s);
        });
        battery.push_back(new SettingsRow(QStringLiteral("Turn off when the battery is low"),
                                          QStringLiteral("On battery power, at the level you choose."), false, std::nullopt,
                                          picker));
        battery.push_back(divider(14));
        battery.push_back(toggleRow(QStringLiteral("Turn off when unplugged"),
                                    QStringLiteral("Only keep your Mac awake while it’s on the power adapter."),
                                    store.settings().stopsWhenUnplugged, [&store](bool on) {
                                        KeepAwakeSettings s = store.settings();
                                        s.stopsWhenUnplugged = on;
                                        store.setSettings(s);
                                    }));
        battery.push_back(divider(14));
        battery.push_back(factRow(T::powerStateText(store.power().onAdapter, store.power().percent),
                                  store.power().onAdapter ? QStringLiteral("powerplug") : QStringLiteral("battery.50percent")));
        battery.push_back(divider(14));
        battery.push_back(factRow(QStringLiteral("Battery protection comes first. It ends a manual session, a wait for an AI "
                                                 "session and app rules alike, and the page says why."),
                                  QStringLiteral("shield.lefthalf.filled")));
        l->addWidget(group(QStringLiteral("Battery Protection"), battery));
    }
    return w;
}

// Settings.

QWidget* settingsSection(KeepAwakeStore& store, const KeepAwakePageServices& services) {
    auto* w = new QWidget;
    auto* l = column(w, 28);
    const bool battery = store.hasInternalBattery();
    const BatteryHelperInstallState helper = store.lidHelperInstallState();
    if (battery) {
        std::vector<QWidget*> rows;
        auto* control = new QWidget;
        auto* cl = row(control, 8);
        if (auto title = T::lidRowButton(store, helper)) {
            cl->addWidget(button(*title, [&store, open = services.openLoginItems, title = *title] {
                if (title == QLatin1String("Install Helper")) store.installLidHelper();
                else if (open) open(); // approval waits in the login items settings
            }));
        }
        auto* sw = new ToggleSwitch(ToggleSwitch::Size::small);
        sw->setAccessibleName(QStringLiteral("Keep running with the lid closed"));
        sw->bind(Binding<bool>{[&store] { return store.settings().keepsRunningWithLidClosed; },
                               [&store](bool on) { store.setKeepsRunningWithLidClosed(on); }, &store});
        cl->addWidget(sw);
        rows.push_back(new SettingsRow(QStringLiteral("Keep running with the lid closed"), T::lidRowDetail(store),
                                       store.lidProblem().has_value(), std::nullopt, control));
        if (store.settings().keepsRunningWithLidClosed) {
            rows.push_back(divider(14));
            rows.push_back(toggleRow(QStringLiteral("Turn off when the lid opens again"),
                                     QStringLiteral("Close the lid, carry the Mac, open it: Keep Awake ends on its own."),
                                     store.settings().stopsWhenLidOpens, [&store](bool on) {
                                         KeepAwakeSettings s = store.settings();
                                         s.stopsWhenLidOpens = on;
                                         store.setSettings(s);
                                     }));
        }
        rows.push_back(divider(14));
        QWidget* helperControl = helper == BatteryHelperInstallState::installed
                                     ? symbolLabel("checkmark.circle.fill", QStringLiteral("Installed"), TextStyle::body, brand::success())
                                     : static_cast<QWidget*>(button(QStringLiteral("Open Battery Care"), [open = services.openBatteryCare] {
                                           if (open) open();
                                       }));
        rows.push_back(new SettingsRow(QStringLiteral("Battery Care helper"), T::helperDetail(helper, true),
                                       store.settings().keepsRunningWithLidClosed && helper != BatteryHelperInstallState::installed,
                                       std::nullopt, helperControl));
        rows.push_back(divider(14));
        rows.push_back(factRow(QStringLiteral("Lid sleep comes back when Keep Awake stops, when Vantrel quits or crashes, and "
                                              "when the helper stops or restarts. A lid setting you made yourself is left as it is."),
                               QStringLiteral("arrow.uturn.backward.circle")));
        l->addWidget(group(QStringLiteral("Lid Behaviour"), rows));
    }
    {
        const auto problem = store.shortcutProblem();
        auto* shown = new ShortcutRecorder(services.layouts);
        shown->setShortcut(store.settings().shortcut);
        shown->setClearHelp(QStringLiteral("No shortcut: use the switch here or the menu bar"));
        shown->setOnShortcutChanged([&store](const std::optional<KeyCombo>& combo) { store.setShortcut(0, combo, false); });
        shown->setOnSuspend([&store] { store.unregisterHotKey(0); });
        shown->setOnResume([&store] { store.registerShortcut(); });
        shown->setValidate([validate = services.validateShortcut](const KeyCombo& combo) -> std::optional<QString> {
            return validate ? validate(combo) : combo.typingProblem();
        });
        l->addWidget(group(QStringLiteral("Keyboard Shortcut"),
                           {new SettingsRow(QStringLiteral("Turn Keep Awake on or off"),
                                            problem.value_or(QStringLiteral("Works from any app.")), problem.has_value(),
                                            std::nullopt, shown)}));
    }
    {
        std::vector<QWidget*> rows;
        rows.push_back(factRow(QStringLiteral("Keeping your Mac awake and finding AI sessions need no permission."),
                               QStringLiteral("checkmark.shield")));
        rows.push_back(divider(14));
        const bool ax = services.accessibilityAllowed && services.accessibilityAllowed();
        rows.push_back(new SettingsRow(
            QStringLiteral("Accessibility"),
            ax ? QStringLiteral("Used only by Show, to raise the very window a session runs in.")
               : QStringLiteral("Not allowed. Show still brings the session’s app forward, but can’t raise its exact window."),
            false, std::nullopt,
            ax ? symbolLabel("checkmark.circle.fill", QStringLiteral("Allowed"), TextStyle::body, brand::success())
               : static_cast<QWidget*>(button(QStringLiteral("Open System Settings"), [open = services.openAccessibilitySettings] {
                     if (open) open();
                 }))));
        rows.push_back(divider(14));
        const std::optional<bool> notes = services.notificationsAllowed ? services.notificationsAllowed() : std::nullopt;
        QString detail = QStringLiteral("Not asked yet. macOS asks when you turn on the notification in AI Sessions.");
        QWidget* control = nullptr;
        if (notes == true) {
            detail = QStringLiteral("Used only to tell you when a session needs you or ends its turn, if you turn that on in AI Sessions.");
            control = symbolLabel("checkmark.circle.fill", QStringLiteral("Allowed"), TextStyle::body, brand::success());
        } else if (notes == false) {
            detail = QStringLiteral("Not allowed. Needed only to tell you when a session needs you or ends its turn.");
            control = button(QStringLiteral("Open System Settings"), [open = services.openNotificationSettings] {
                if (open) open();
            });
        }
        rows.push_back(new SettingsRow(QStringLiteral("Notifications"), detail, false, std::nullopt, control));
        if (battery) {
            rows.push_back(divider(14));
            rows.push_back(factRow(QStringLiteral("Keeping running with the lid closed needs Battery Care’s helper, which an "
                                                  "administrator installs and approves. See Lid Behaviour above."),
                                   QStringLiteral("lock.shield")));
        }
        l->addWidget(group(QStringLiteral("Permissions"), rows));
    }
    {
        std::vector<QWidget*> rows;
        const std::pair<QString, const char*> facts[] = {
            {QStringLiteral("AI sessions are found on this Mac, among your own running apps and tools."), "desktopcomputer"},
            {QStringLiteral("Only what’s running, the folder it works in and each agent’s own status are read. What you and "
                            "an AI agent say to each other is never read."),
             "eye.slash"},
            {QStringLiteral("Keep Awake needs no network connection and sends nothing anywhere."), "wifi.slash"},
            {T::privacySleepLine(battery), "moon"},
        };
        for (std::size_t i = 0; i < std::size(facts); ++i) {
            if (i) rows.push_back(divider(14));
            rows.push_back(factRow(facts[i].first, QString::fromLatin1(facts[i].second)));
        }
        l->addWidget(group(QStringLiteral("Privacy"), rows));
    }
    return w;
}

} // namespace

// AI sessions.

namespace {

QWidget* figure(int count, std::optional<AISessionKind> kind, const QString& label) {
    auto* w = new QWidget;
    auto* l = column(w, 2);
    auto* number = text(QString::number(count), TextStyle::title2);
    number->setTextStyle(TextStyle::title2, QFont::DemiBold);
    l->addWidget(number);
    l->addWidget(kind ? stateLabel(*kind, label) : symbolLabel("cup.and.saucer.fill", label, TextStyle::callout, std::nullopt));
    w->setAccessibleName(label + QStringLiteral(": ") + QString::number(count));
    return w;
}

QWidget* sessionRow(KeepAwakeStore& store, const AISession& session, const KeepAwakePageServices& services) {
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("session:") + session.id());
    auto* l = row(w, 10, {34, 9, 14, 9});
    const AISessionKind kind = kindOf(session);
    auto* icon = new SymbolView(kind == AISessionKind::needsYou ? QStringLiteral("exclamationmark.bubble.fill")
                                : kind == AISessionKind::working ? QStringLiteral("bolt.fill")
                                                                 : QStringLiteral("moon.zzz"),
                                14);
    if (kind == AISessionKind::needsYou) icon->setColor(brand::warning());
    else if (kind == AISessionKind::working) icon->setColor(brand::success());
    else icon->setTone(Tone::secondary);
    l->addWidget(icon);
    auto* words = new QWidget;
    auto* wl = column(words, 2);
    wl->addWidget(text(T::sessionRowTitle(session)));
    wl->addWidget(text(T::sessionRowDetail(store, session, store.now()), TextStyle::caption, Tone::secondary, true));
    l->addWidget(words, 1);
    auto* show = button(QStringLiteral("Show"), [show = services.showSession, session] {
        if (show) show(session);
    });
    show->setSmall(true);
    show->setToolTip(QStringLiteral("Bring forward the app it runs in"));
    show->setAccessibleName(QStringLiteral("Show ") + session.title());
    l->addWidget(show);
    auto* sw = new ToggleSwitch(ToggleSwitch::Size::small);
    sw->setAccessibleName(QStringLiteral("Keep awake while ") + session.title() + QStringLiteral(" works"));
    sw->setToolTip(QStringLiteral("Keep your Mac awake while it works"));
    const QString id = session.id();
    sw->bind(Binding<bool>{[&store, id] { return store.isWatching(id); },
                           [&store, session, id](bool on) {
                               if (on) store.watch(session);
                               else store.stopWatching(id);
                           },
                           {}});
    l->addWidget(sw);
    return w;
}

QWidget* completionGroup(KeepAwakeStore& store) {
    std::vector<QWidget*> rows;
    auto stacked = [](const QString& title, QWidget* control, const QStringList& details) {
        auto* w = new QWidget;
        auto* l = column(w, 6, {14, 10, 14, 10});
        l->addWidget(text(title));
        l->addWidget(control, 0, Qt::AlignLeft);
        for (const QString& d : details) l->addWidget(text(d, TextStyle::caption, Tone::secondary, true));
        return w;
    };
    auto* finish = new QComboBox;
    finish->setAccessibleName(QStringLiteral("When Keep Awake lets go"));
    finish->addItem(QStringLiteral("Put the Mac to sleep (not available yet)"));
    finish->addItem(QStringLiteral("Let it sleep as usual"));
    finish->setCurrentIndex(store.settings().aiFinishAction == AIFinishAction::sleep ? 0 : 1);
    QObject::connect(finish, &QComboBox::activated, finish, [&store](int index) {
        KeepAwakeSettings s = store.settings();
        s.aiFinishAction = index == 0 ? AIFinishAction::sleep : AIFinishAction::sleepAsUsual;
        store.setSettings(s);
    });
    rows.push_back(stacked(QStringLiteral("When Keep Awake lets go"), finish,
                           {QStringLiteral("Put the Mac to sleep is not available yet: Vantrel can’t confirm when an AI "
                                           "task is finished, so your Mac sleeps as usual instead."),
                            QStringLiteral("Let it sleep as usual: Keep Awake lets go, and macOS sleeps on its usual schedule.")}));
    rows.push_back(divider(14));
    auto* quiet = new QComboBox;
    quiet->setAccessibleName(QStringLiteral("Let go after"));
    for (int minutes : KeepAwakeSettings::quietChoices) quiet->addItem(T::quietChoiceTitle(minutes), minutes);
    quiet->setCurrentIndex(quiet->findData(store.settings().aiQuietMinutes));
    QObject::connect(quiet, &QComboBox::activated, quiet, [&store, quiet](int index) {
        KeepAwakeSettings s = store.settings();
        s.aiQuietMinutes = quiet->itemData(index).toInt();
        store.setSettings(s);
    });
    rows.push_back(stacked(QStringLiteral("Let go after"), quiet,
                           {QStringLiteral("How long a session must stay idle after working before Keep Awake lets go of "
                                           "it. A short pause between steps won’t count, and a session waiting for your "
                                           "answer keeps your Mac awake. Being idle doesn’t show the task is done.")}));
    rows.push_back(divider(14));
    // A row of its own: in the 310-point column the title has to wrap.
    auto* notify = new QWidget;
    auto* nl = row(notify, 12, {14, 10, 14, 10});
    auto* words = new QWidget;
    auto* wl = column(words, 2);
    wl->addWidget(text(QStringLiteral("Notify me when a session needs me or ends its turn"), TextStyle::body, Tone::primary, true));
    wl->addWidget(text(QStringLiteral("When Claude Code asks you something or ends its turn."), TextStyle::caption,
                       Tone::secondary, true));
    wl->addWidget(text(QStringLiteral("Other agents don’t report this."), TextStyle::caption, Tone::secondary, true));
    nl->addWidget(words, 1);
    auto* sw = new ToggleSwitch(ToggleSwitch::Size::small);
    sw->setAccessibleName(QStringLiteral("Notify me when a session needs me or ends its turn"));
    sw->bind(Binding<bool>{[&store] { return store.settings().tellsWhenAgentsNeedYou; },
                           [&store](bool on) { store.setTellsWhenAgentsNeedYou(on); }, &store});
    nl->addWidget(sw, 0, Qt::AlignTop);
    rows.push_back(notify);
    return group(QStringLiteral("When a Session Stops"), rows);
}

} // namespace

QWidget* aiSessionsSection(KeepAwakeStore& store, const KeepAwakePageServices& services, AISessionFilter& filter,
                           std::map<QString, bool>& openOverride, std::set<QString>& showsIdle,
                           std::function<void()> rebuild) {
    const std::set<QString> watched = watchedIDs(store);
    const AISessionCounts counts = AISessionCounts::of(store.aiSessions(), watched);

    auto overview = [&store, counts]() -> QWidget* {
        auto* body = new QWidget;
        auto* bl = column(body, 12);
        auto* figures = new QWidget;
        auto* fl = row(figures, 8);
        fl->addWidget(figure(counts.needsYou, AISessionKind::needsYou, QStringLiteral("Needs you")), 1);
        fl->addWidget(figure(counts.working, AISessionKind::working, QStringLiteral("Working")), 1);
        fl->addWidget(figure(counts.idle, AISessionKind::idle, QStringLiteral("Idle")), 1);
        fl->addWidget(figure(counts.selected, std::nullopt, QStringLiteral("Selected")), 1);
        bl->addWidget(figures);
        bl->addWidget(text(QStringLiteral("Turn on a session’s switch and your Mac stays awake while it works. You can choose "
                                          "several; each is followed on its own. Keep Awake lets go of a session once it has "
                                          "stayed idle after working, or has quit, which doesn’t show its task is done. Only "
                                          "Claude Code reports when it’s waiting for you; other agents are judged by processor "
                                          "use, which can’t tell finished from waiting."),
                           TextStyle::callout, Tone::secondary, true));
        return new ShellSection(QStringLiteral("Stay Awake While AI Works"), card({body}, 12, 14));
    };

    // Everything the lambda keeps outlives this call: the store and the page's own view state.
    KeepAwakeStore* storePtr = &store;
    AISessionFilter* filterPtr = &filter;
    std::map<QString, bool>* openPtr = &openOverride;
    std::set<QString>* idlePtr = &showsIdle;
    auto sessions = [storePtr, filterPtr, openPtr, idlePtr, services, rebuild, counts, watched]() -> QWidget* {
        KeepAwakeStore& store = *storePtr;
        AISessionFilter& filter = *filterPtr;
        std::map<QString, bool>& openOverride = *openPtr;
        std::set<QString>& showsIdle = *idlePtr;
        auto* body = new QWidget;
        auto* bl = column(body, 10);
        auto* chips = new QWidget;
        auto* flow = new FlowLayout(6, false, chips);
        for (AISessionFilter f : kAISessionFilters) {
            auto* chip = new FilterChip(T::filterTitle(f), T::filterCount(f, counts), f == filter, [filterPtr, f, rebuild] {
                *filterPtr = f;
                rebuild();
            });
            flow->addWidget(chip);
        }
        chips->setAccessibleName(QStringLiteral("Show sessions"));
        bl->addWidget(chips);
        std::vector<QWidget*> list;
        const auto groups = AISessionGroup::make(store.aiSessions(), filter, watched, QDir::homePath());
        if (counts.total() == 0) {
            list.push_back(new SettingsRow(QStringLiteral("No AI sessions running"),
                                           QStringLiteral("Vantrel looks for Claude Code, Codex, Gemini CLI, Cursor Agent, "
                                                          "OpenCode, Aider and Copilot CLI."),
                                           false, std::nullopt, nullptr));
        } else if (groups.empty()) {
            list.push_back(padded(text(T::emptyFilterText(filter), TextStyle::body, Tone::secondary), 14, 12));
        } else {
            auto* heading = new QWidget;
            auto* hl = row(heading, 0, {14, 7, 14, 7});
            hl->addWidget(text(QStringLiteral("Project"), TextStyle::caption, Tone::secondary));
            hl->addStretch();
            hl->addWidget(text(QStringLiteral("Keep awake while it works"), TextStyle::caption, Tone::secondary));
            list.push_back(heading);
            for (const AISessionGroup& g : groups) {
                list.push_back(divider());
                const bool open = openOverride.contains(g.id) ? openOverride[g.id] : !g.rows.empty();
                auto* header = new QPushButton;
                header->setFlat(true);
                header->setObjectName(QStringLiteral("group:") + g.id);
                auto* hl2 = row(header, 8, {14, 9, 14, 9});
                hl2->addWidget(new SymbolView(open ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"), 11));
                auto* folder = new SymbolView(QStringLiteral("folder"), 13);
                folder->setTone(Tone::secondary);
                hl2->addWidget(folder);
                auto* name = text(g.name);
                name->setTextStyle(TextStyle::body, QFont::DemiBold);
                hl2->addWidget(name);
                if (g.location) hl2->addWidget(text(*g.location, TextStyle::caption, Tone::secondary));
                hl2->addWidget(text(g.summary(), TextStyle::callout, Tone::secondary));
                hl2->addStretch();
                header->setMinimumHeight(header->layout()->sizeHint().height());
                header->setToolTip(g.id.isEmpty() ? QStringLiteral("Sessions whose folder couldn’t be read") : g.id);
                header->setAccessibleName(g.name + QStringLiteral(", ") + g.summary());
                QObject::connect(header, &QPushButton::clicked, header, [openPtr, id = g.id, open, rebuild] {
                    (*openPtr)[id] = !open;
                    rebuild();
                });
                list.push_back(header);
                if (!open) continue;
                for (const AISession& s : g.rows) {
                    list.push_back(divider(34));
                    list.push_back(sessionRow(store, s, services));
                }
                if (!g.foldedIdle.empty() && !g.rows.empty()) {
                    const bool shown = showsIdle.contains(g.id);
                    if (shown)
                        for (const AISession& s : g.foldedIdle) {
                            list.push_back(divider(34));
                            list.push_back(sessionRow(store, s, services));
                        }
                    list.push_back(divider(34));
                    auto* more = button(T::showIdleTitle(int(g.foldedIdle.size()), shown), [idlePtr, id = g.id, rebuild] {
                        if (!idlePtr->erase(id)) idlePtr->insert(id);
                        rebuild();
                    }, ButtonStyle::link);
                    list.push_back(padded(more, 34, 8));
                } else if (g.rows.empty()) {
                    for (const AISession& s : g.foldedIdle) {
                        list.push_back(divider(34));
                        list.push_back(sessionRow(store, s, services));
                    }
                }
            }
            list.push_back(divider());
            list.push_back(factRow(QStringLiteral("Your Mac stays awake while any session you’ve chosen still needs it. One "
                                                  "stopping doesn’t end the others."),
                                   QStringLiteral("info.circle")));
        }
        bl->addWidget(card(list, 0, 0));
        return new ShellSection(QStringLiteral("Sessions"), body);
    };

    return new WidthSwitch(760, [&store, overview, sessions](bool wide) -> QWidget* {
        auto* w = new QWidget;
        if (wide) {
            auto* l = row(w, 20);
            auto* left = new QWidget;
            auto* ll = column(left, 28);
            ll->addWidget(overview());
            ll->addWidget(sessions());
            ll->addStretch();
            l->addWidget(left, 1, Qt::AlignTop);
            // A column of its own, so the wrapped texts get the height they need at 310 points.
            auto* side = new QWidget;
            side->setFixedWidth(310);
            auto* sl = column(side, 0);
            sl->addWidget(completionGroup(store));
            sl->addStretch();
            l->addWidget(side);
        } else {
            auto* l = column(w, 28);
            l->addWidget(overview());
            l->addWidget(completionGroup(store));
            l->addWidget(sessions());
        }
        return w;
    });
}

WidthSwitch::WidthSwitch(int threshold, std::function<QWidget*(bool)> build, QWidget* parent)
    : QWidget(parent), m_threshold(threshold), m_build(std::move(build)) {
    m_layout = column(this, 0);
    apply(false);
}

void WidthSwitch::apply(bool wide) {
    m_wide = wide;
    if (m_child) {
        m_child->hide();
        m_child->deleteLater();
    }
    m_child = m_build(wide);
    m_layout->addWidget(m_child);
}

void WidthSwitch::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const bool wide = event->size().width() >= m_threshold;
    if (wide != m_wide) apply(wide);
}

KeepAwakePage::KeepAwakePage(KeepAwakeStore& store, KeepAwakePageServices services, QWidget* parent)
    : QWidget(parent), m_store(store), m_services(std::move(services)), m_filter(new AISessionFilter(AISessionFilter::all)) {
    setObjectName(QStringLiteral("keepAwakePage"));
    auto* outer = column(this, 0);
    auto* header = new QWidget;
    auto* hl = column(header, 10, {24, 14, 24, 8});
    auto* top = new QWidget;
    auto* tl = row(top, 10);
    m_iconHolder = new QWidget;
    m_iconHolder->setFixedSize(34, 34);
    column(m_iconHolder, 0);
    tl->addWidget(m_iconHolder);
    auto* titles = new QWidget;
    auto* tc = column(titles, 2);
    auto* line = new QWidget;
    auto* ll = row(line, 8);
    auto* name = new ToolTitle(ToolID::keepAwake, textFont(TextStyle::title2, QFont::Bold), m_services.environment);
    ll->addWidget(name, 0, Qt::AlignBaseline);
    m_status = text({}, TextStyle::callout, Tone::secondary);
    m_status->setObjectName(QStringLiteral("status"));
    ll->addWidget(m_status, 1, Qt::AlignBaseline);
    tc->addWidget(line);
    tc->addWidget(text(QStringLiteral("Keep your Mac awake while it works."), TextStyle::callout, Tone::secondary));
    tl->addWidget(titles, 1);
    m_addHour = button(QStringLiteral("Add 1 Hour"), [this] { m_store.addTime(60); });
    m_addHour->setToolTip(QStringLiteral("Adds an hour to the session that’s running"));
    tl->addWidget(m_addHour);
    m_switch = new ToggleSwitch;
    m_switch->setAccessibleName(QStringLiteral("Keep Awake"));
    m_switch->bind(Binding<bool>{[this] { return m_store.isOn(); },
                                 [this](bool on) {
                                     if (on) m_store.startManual(m_store.settings().defaultMinutes);
                                     else m_store.turnOff();
                                 },
                                 &m_store});
    tl->addWidget(m_switch);
    hl->addWidget(top);
    std::vector<QVariant> tabs;
    for (KeepAwakePageSection s : kKeepAwakePageSections) tabs.push_back(int(s));
    m_tabs = new SectionTabs(
        tabs,
        Binding<QVariant>{[] { return QVariant(int(KeepAwakePageState::shared().section())); },
                          [](QVariant v) { KeepAwakePageState::shared().setSection(KeepAwakePageSection(v.toInt())); },
                          &KeepAwakePageState::shared()},
        QStringLiteral("Keep Awake sections"), [](const QVariant& v) { return title(KeepAwakePageSection(v.toInt())); });
    hl->addWidget(m_tabs);
    outer->addWidget(header);
    outer->addWidget(divider());
    m_scroll = new QScrollArea;
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(m_scroll, 1);
    onChanged(&m_store, this, [this] { scheduleRebuild(); });
    onChanged(&KeepAwakePageState::shared(), this, [this] { scheduleRebuild(); });
    // The permission rows follow each re-read of the permissions.
    if (m_services.permissionSource) onChanged(m_services.permissionSource, this, [this] { scheduleRebuild(); });
    rebuild();
}

KeepAwakePage::~KeepAwakePage() {
    if (m_counted) m_store.pageHidden();
    delete m_filter;
}

void KeepAwakePage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_counted) {
        m_counted = true;
        m_store.pageShown();
    }
}

void KeepAwakePage::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (m_counted) {
        m_counted = false;
        m_store.pageHidden();
    }
}

void KeepAwakePage::scheduleRebuild() {
    if (m_rebuildQueued) return;
    m_rebuildQueued = true;
    QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
}

QWidget* KeepAwakePage::buildSection() {
    switch (KeepAwakePageState::shared().section()) {
    case KeepAwakePageSection::overview: return overviewSection(m_store);
    case KeepAwakePageSection::aiSessions:
        return aiSessionsSection(m_store, m_services, *m_filter, m_openOverride, m_showsIdle, [this] { scheduleRebuild(); });
    case KeepAwakePageSection::automation: return automationSection(m_store, m_services);
    case KeepAwakePageSection::settings: return settingsSection(m_store, m_services);
    }
    return new QWidget;
}

void KeepAwakePage::rebuild() {
    m_rebuildQueued = false;
    // Header.
    auto* oldIcon = m_icon;
    m_icon = new TintedIcon(m_store.isOn() ? QStringLiteral("cup.and.saucer.fill") : QStringLiteral("cup.and.saucer"),
                            toolColor(), 34);
    m_iconHolder->layout()->addWidget(m_icon);
    delete oldIcon;
    const QString status = T::statusLine(m_store);
    m_status->setText(status);
    m_status->setToolTip(status);
    m_addHour->setVisible(m_store.manual() && m_store.manual()->endsAt);
    m_switch->setToolTip(m_store.isOn() ? QStringLiteral("Turn Off Keep Awake: ends every hold")
                                        : QStringLiteral("Turn on Keep Awake"));
    m_switch->refresh();
    m_tabs->refresh();

    // Content: the notice, the section and the footer, at the section's width.
    static const std::map<KeepAwakePageSection, int> widths = {{KeepAwakePageSection::overview, 940},
                                                               {KeepAwakePageSection::aiSessions, 1040},
                                                               {KeepAwakePageSection::automation, 820},
                                                               {KeepAwakePageSection::settings, 820}};
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("content"));
    auto* centre = row(content, 0, {24, 20, 24, 20});
    auto* stack = new QWidget;
    stack->setMaximumWidth(widths.at(KeepAwakePageState::shared().section()));
    auto* sl = column(stack, 28);
    if (auto n = T::notice(m_store)) {
        auto* notices = new NoticeStack;
        notices->addNotice(new ToolNotice(n->isWarning ? ToolNotice::Kind::warning : ToolNotice::Kind::info, n->title,
                                          n->message, std::nullopt, std::nullopt, [this] { m_store.clearLastStop(); }));
        sl->addWidget(notices);
    }
    sl->addWidget(buildSection());
    sl->addWidget(new ToolFooter(QString::fromLatin1(T::kFooter), std::nullopt));
    sl->addStretch();
    centre->addWidget(stack, 1);
    QWidget* old = m_scroll->takeWidget();
    m_scroll->setWidget(content);
    m_content = content;
    if (old) {
        // Its timers stop now, not when the deferred delete comes (the loop may be gone then).
        for (QObject* child : old->findChildren<QObject*>())
            if (auto* ticking = dynamic_cast<TickingTimer*>(child)) ticking->timer.reset();
        old->deleteLater();
    }
}

QWidget* makeKeepAwakePage(KeepAwakeStore& store, KeepAwakePageServices services) {
    return new KeepAwakePage(store, std::move(services));
}

} // namespace vantrel
