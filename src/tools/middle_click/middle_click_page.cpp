#include "tools/middle_click/middle_click_page.h"

#include "kit/services/input/synthetic_event.h"
#include "kit/services/touch/trackpad_monitor.h"
#include "kit/ui/accessibility_access_view.h"
#include "kit/ui/app_lists.h"
#include "kit/ui/notices.h"
#include "kit/ui/page_card.h"
#include "kit/ui/settings_rows.h"
#include "kit/ui/tool_page.h"
#include "tools/middle_click/middle_click_store.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace vantrel {

std::vector<MenuEntry> middleClickPauseItems(MiddleClickStore& store) {
    MiddleClickStore* s = &store;
    return {MenuEntry::button(QStringLiteral("For 15 Minutes"), [s] { s->pause(15, false); }),
            MenuEntry::button(QStringLiteral("For 1 Hour"), [s] { s->pause(60, false); }),
            MenuEntry::button(QStringLiteral("Until Tomorrow"), [s] { s->pauseUntilTomorrow(); }),
            MenuEntry::button(QStringLiteral("Until I Resume"), [s] { s->pause(0, true); })};
}

std::vector<MenuEntry> middleClickMenuItems(MiddleClickStore& store) {
    MiddleClickStore* s = &store;
    std::vector<MenuEntry> out{
        MenuEntry::toggleItem(QStringLiteral("Middle Click"), store.settings().isOn, [s](bool on) { s->setOn(on); })};
    if (!store.settings().isOn) return out;
    if (store.isPaused()) {
        out.push_back(MenuEntry::textLine(store.statusText()));
        out.push_back(MenuEntry::button(QStringLiteral("Resume Middle Click"), [s] { s->resume(); }));
        return out;
    }
    if (store.status().kind != MiddleClickStatus::Kind::active) out.push_back(MenuEntry::textLine(store.statusText()));
    out.push_back(MenuEntry::submenu(QStringLiteral("Pause Middle Click"), middleClickPauseItems(store)));
    return out;
}

std::optional<TestPadEvent> TestPadEvent::from(const PlatformEvent& e) {
    const bool ours = isSyntheticEvent(e);
    switch (e.type) {
    case EventType::LeftMouseDown: return TestPadEvent{Kind::left};
    case EventType::RightMouseDown: return TestPadEvent{Kind::right};
    case EventType::OtherMouseDown:
        if (e.buttonNumber == 2) return TestPadEvent{Kind::middleDown, ours};
        return TestPadEvent{Kind::other, false, int(e.buttonNumber)};
    case EventType::OtherMouseUp:
        if (e.buttonNumber == 2) return TestPadEvent{Kind::middleUp, ours};
        return std::nullopt;
    default: return std::nullopt;
    }
}

void TestCardState::handle(const TestPadEvent& e, bool press) {
    switch (e.kind) {
    case TestPadEvent::Kind::middleDown:
        ++middleClicks;
        received = true;
        message = e.fromVantrel ? QStringLiteral("Middle click received from Middle Click.")
                                : QStringLiteral("Middle click received from a mouse's middle button.");
        break;
    case TestPadEvent::Kind::middleUp: ++releases; break;
    case TestPadEvent::Kind::other:
        message = QStringLiteral("That was mouse button %1, not the middle button.").arg(e.button + 1);
        break;
    case TestPadEvent::Kind::right: message = QStringLiteral("That was a secondary (right) click."); break;
    case TestPadEvent::Kind::left:
        message = press ? QStringLiteral("That was a left click. Press with exactly three fingers on the trackpad.")
                        : QStringLiteral("That was a left click. Tap with three fingers, without pressing down.");
        break;
    }
}

QString TestCardState::countText() const {
    QString text = middleClicks == 1 ? QStringLiteral("1 middle click") : QStringLiteral("%1 middle clicks").arg(middleClicks);
    if (releases != middleClicks) text += QStringLiteral(", %1 released").arg(releases);
    return text;
}

QString fingerText(int fingers) {
    if (fingers == 0) return QStringLiteral("No fingers on the trackpad");
    if (fingers == 1) return QStringLiteral("1 finger on the trackpad");
    return QStringLiteral("%1 fingers on the trackpad").arg(fingers);
}

namespace {

QString instruction(const MiddleClickStore& store) {
    return store.settings().gesture == MiddleClickGesture::tap
               ? QStringLiteral("Point here and tap the trackpad with three fingers.")
               : QStringLiteral("Point here and press the trackpad down with three fingers.");
}

void fillMenu(QMenu* menu, const std::vector<MenuEntry>& entries) {
    for (const MenuEntry& e : entries) {
        QAction* action = menu->addAction(e.title);
        QObject::connect(action, &QAction::triggered, menu, [run = e.run] {
            if (run) run();
        });
    }
}

// The area that receives mouse buttons itself.
class TestPad final : public QWidget {
public:
    TestPad(MiddleClickStore& store, TestCardState& state, std::function<void()> changed)
        : m_store(store), m_state(state), m_changed(std::move(changed)) {
        setObjectName(QStringLiteral("testPad"));
        setMinimumHeight(130);
        setAccessibleName(QStringLiteral("Test Middle Click area"));
        setAccessibleDescription(QStringLiteral("Middle-click here to check that a middle click arrives."));
    }
    void report(const PlatformEvent& event) {
        auto e = TestPadEvent::from(event);
        if (!e) return;
        m_state.handle(*e, m_store.settings().gesture == MiddleClickGesture::press);
        if (e->kind != TestPadEvent::Kind::middleUp) m_flash = true;
        m_changed();
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        PlatformEvent e;
        e.type = event->button() == Qt::LeftButton    ? EventType::LeftMouseDown
                 : event->button() == Qt::RightButton ? EventType::RightMouseDown
                                                      : EventType::OtherMouseDown;
        e.buttonNumber = event->button() == Qt::MiddleButton ? 2 : event->button() == Qt::BackButton ? 3 : 4;
        report(e);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() != Qt::MiddleButton) return;
        PlatformEvent e = PlatformEvent::mouseUp(2);
        e.type = EventType::OtherMouseUp;
        report(e);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor accent(0x0a, 0x84, 0xff), secondary(0x8a, 0x8a, 0x8e);
        QColor fill = m_flash ? accent : secondary;
        fill.setAlphaF(m_flash ? 0.22 : 0.08);
        const QRectF r = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
        p.setBrush(fill);
        QColor border = m_state.received ? accent : secondary;
        if (!m_state.received) border.setAlphaF(0.35);
        QPen pen(border, 1.5);
        if (!m_state.received) pen.setDashPattern({5 / 1.5, 4 / 1.5});
        p.setPen(pen);
        p.drawRoundedRect(r, 12, 12);
        m_flash = false;
    }

private:
    MiddleClickStore& m_store;
    TestCardState& m_state;
    std::function<void()> m_changed;
    bool m_flash = false;
};

class TestCard final : public QWidget {
public:
    TestCard(MiddleClickStore& store, TestCardState& state) : m_store(store), m_state(state) {
        setObjectName(QStringLiteral("testCard"));
        auto* column = new QWidget;
        auto* layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(12);
        auto* header = new QHBoxLayout;
        header->addWidget(new TextLabel(QStringLiteral("Test Middle Click"), TextStyle::headline));
        header->addStretch();
        m_clear = new KitButton(QStringLiteral("Clear"), ButtonStyle::link);
        m_clear->setObjectName(QStringLiteral("clear"));
        QObject::connect(m_clear, &QPushButton::clicked, this, [this] {
            m_state.clear();
            refresh();
        });
        header->addWidget(m_clear);
        layout->addLayout(header);
        m_pad = new TestPad(store, m_state, [this] { refresh(); });
        auto* inside = new QVBoxLayout(m_pad);
        inside->setContentsMargins(16, 16, 16, 16);
        inside->setSpacing(6);
        inside->addStretch();
        m_symbol = new SymbolView(QStringLiteral("hand.tap"), 26);
        inside->addWidget(m_symbol, 0, Qt::AlignHCenter);
        m_message = new TextLabel(QString(), TextStyle::body);
        m_message->setObjectName(QStringLiteral("message"));
        m_message->setWraps(true);
        m_message->setAlignment(Qt::AlignCenter);
        inside->addWidget(m_message);
        m_count = new TextLabel(QString(), TextStyle::caption, Tone::secondary);
        m_count->setObjectName(QStringLiteral("count"));
        m_count->setAlignment(Qt::AlignCenter);
        inside->addWidget(m_count);
        inside->addStretch();
        for (QWidget* child : {static_cast<QWidget*>(m_symbol), static_cast<QWidget*>(m_message), static_cast<QWidget*>(m_count)})
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(m_pad);
        m_fingers = new TextLabel(QString(), TextStyle::callout);
        m_fingers->setObjectName(QStringLiteral("fingers"));
        layout->addWidget(m_fingers);
        m_try = new TextLabel(QString(), TextStyle::callout);
        m_try->setObjectName(QStringLiteral("lastTry"));
        m_try->setWraps(true);
        layout->addWidget(m_try);
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->addWidget(new PageCard(16, column));
        refresh();
    }
    TestPad* pad() const { return m_pad; }
    void refresh() {
        m_clear->setVisible(m_state.middleClicks >= 1);
        m_symbol->setSymbol(m_state.received ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("hand.tap"));
        if (m_state.received) m_symbol->setColor(DynamicColor::fixed(QColor(0x0a, 0x84, 0xff)));
        else m_symbol->setTone(Tone::secondary);
        m_message->setText(m_state.message.value_or(instruction(m_store)));
        m_pad->setAccessibleDescription(m_message->text());
        m_count->setVisible(m_state.middleClicks >= 1);
        m_count->setText(m_state.countText());
        if (m_state.releases == m_state.middleClicks) m_count->setTone(Tone::secondary);
        else m_count->setFixedColor(QColor(0xff, 0x95, 0x00));
        const bool active = m_store.status().kind == MiddleClickStatus::Kind::active;
        m_fingers->setVisible(active);
        m_fingers->setText(QStringLiteral("☝ ") + fingerText(m_store.liveFingers()));
        const auto& last = m_store.lastTry();
        m_try->setVisible(active && last.has_value());
        if (last) {
            m_try->setText((last->succeeded ? QStringLiteral("✓ ") : QStringLiteral("ⓘ ")) + last->text);
            m_try->setTone(last->succeeded ? Tone::primary : Tone::secondary);
            m_try->setAccessibleName(QStringLiteral("Last try: ") + last->text);
        }
        m_pad->update();
    }

private:
    MiddleClickStore& m_store;
    TestCardState& m_state;
    KitButton* m_clear;
    TestPad* m_pad;
    SymbolView* m_symbol;
    TextLabel* m_message;
    TextLabel* m_count;
    TextLabel* m_fingers;
    TextLabel* m_try;
};

QWidget* emptyState(const QString& label, const QString& description) {
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("emptyState"));
    auto* layout = new QVBoxLayout(view);
    layout->addStretch();
    layout->addWidget(new SymbolView(QStringLiteral("hand.tap"), 40), 0, Qt::AlignHCenter);
    auto* title = new TextLabel(label, TextStyle::title2);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    auto* detail = new TextLabel(description, TextStyle::body, Tone::secondary);
    detail->setWraps(true);
    detail->setAlignment(Qt::AlignCenter);
    layout->addWidget(detail);
    layout->addStretch();
    return view;
}

template <class F>
Binding<F> settingBinding(MiddleClickStore* s, std::function<F(const MiddleClickSettings&)> get,
                          std::function<void(MiddleClickSettings&, F)> set) {
    return {[s, get] { return get(s->settings()); },
            [s, set](F v) {
                MiddleClickSettings copy = s->settings();
                set(copy, v);
                s->setSettings(copy);
            }};
}

QWidget* toolPage(MiddleClickStore& store, TestCardState& state, const ViewEnvironment& env) {
    MiddleClickStore* s = &store;
    ToolPage::Options options;
    options.status = store.statusText();
    options.isOn = Binding<bool>{[s] { return s->settings().isOn; }, [s](bool on) { s->setOn(on); }};
    options.footer = QStringLiteral(
        "Stays on your Mac: Vantrel only notes how many fingers are on the trackpad and how far they move, to spot the "
        "gesture. Nothing is stored or sent anywhere, and physical middle buttons keep working as usual.");
    options.tabs = PageTabs{QStringLiteral("Try It"), false};
    // Pause control.
    if (store.isPaused()) {
        auto* resume = new KitButton(QStringLiteral("Resume"), ButtonStyle::standard);
        resume->setObjectName(QStringLiteral("resume"));
        QObject::connect(resume, &QPushButton::clicked, resume, [s] { s->resume(); });
        options.actions = resume;
    } else {
        auto* pause = new QToolButton;
        pause->setObjectName(QStringLiteral("pause"));
        pause->setText(QStringLiteral("Pause"));
        pause->setPopupMode(QToolButton::InstantPopup);
        auto* menu = new QMenu(pause);
        fillMenu(menu, middleClickPauseItems(store));
        pause->setMenu(menu);
        pause->setEnabled(store.settings().isOn);
        options.actions = pause;
    }
    auto* page = new ToolPage(ToolID::middleClick, std::move(options), env);

    // Notices.
    if (store.settings().isOn) {
        const auto conflict = store.conflict();
        const NativeGestures native = store.native();
        auto gesture = [s](MiddleClickGesture g) {
            return [s, g] {
                MiddleClickSettings c = s->settings();
                c.gesture = g;
                s->setSettings(c);
            };
        };
        auto open = [s](const char* url) {
            return [s, url] { s->openSettings(QString::fromLatin1(url)); };
        };
        if (conflict == MiddleClickConflict::lookUp) {
            std::optional<ToolNotice::Action> secondary;
            if (!native.threeFingerDrag) secondary = ToolNotice::Action{QStringLiteral("Use Three-Finger Press"), gesture(MiddleClickGesture::press)};
            page->addNotice(new ToolNotice(
                ToolNotice::Kind::warning, QStringLiteral("macOS uses a three-finger tap for Look Up"),
                QStringLiteral("A tap would look up a word and middle-click at the same time, so Middle Click leaves three-finger "
                               "taps alone for now. In Trackpad settings, set “Look up & data detectors” to Force Click with One "
                               "Finger, or turn it off."),
                ToolNotice::Action{QStringLiteral("Open Trackpad Settings"),
                                   open("x-apple.systempreferences:com.apple.Trackpad-Settings.extension")},
                secondary));
        } else if (conflict == MiddleClickConflict::threeFingerDrag) {
            std::optional<ToolNotice::Action> secondary;
            if (!native.lookUpByTap) secondary = ToolNotice::Action{QStringLiteral("Use Three-Finger Tap"), gesture(MiddleClickGesture::tap)};
            page->addNotice(new ToolNotice(
                ToolNotice::Kind::warning, QStringLiteral("Three-finger drag is on"),
                QStringLiteral("With three-finger drag, three fingers on the trackpad can start a drag, so Middle Click leaves "
                               "three-finger presses alone for now. You can turn it off in Accessibility › Pointer Control › "
                               "Trackpad Options."),
                ToolNotice::Action{QStringLiteral("Open Accessibility Settings"),
                                   open("x-apple.systempreferences:com.apple.Accessibility-Settings.extension?Pointer")},
                secondary));
        } else if (conflict == MiddleClickConflict::voiceOver) {
            page->addNotice(new ToolNotice(
                ToolNotice::Kind::warning, QStringLiteral("VoiceOver is on"),
                QStringLiteral("VoiceOver's Trackpad Commander uses three-finger taps, so Middle Click leaves them alone while "
                               "VoiceOver runs. If you don't use the Trackpad Commander, keep Middle Click working."),
                ToolNotice::Action{QStringLiteral("Keep Middle Click On"), [s] {
                                       MiddleClickSettings c = s->settings();
                                       c.worksWithVoiceOver = true;
                                       s->setSettings(c);
                                   }}));
        }
        const bool tap = store.settings().gesture == MiddleClickGesture::tap;
        if (tap && native.threeFingerDrag && !conflict)
            page->addNotice(new ToolNotice(ToolNotice::Kind::info, QStringLiteral("Three-finger drag is on too"),
                                           QStringLiteral("A tap that stays still middle-clicks. As soon as your fingers move it's a "
                                                          "drag, and Middle Click leaves it alone.")));
        if (tap && store.stripSwipeFingers && store.stripSwipeFingers() == 3)
            page->addNotice(new ToolNotice(ToolNotice::Kind::info, QStringLiteral("Scrolling Windows swipes with three fingers"),
                                           QStringLiteral("A swipe moves the strip and never middle-clicks. Only a tap that stays still does.")));
    }

    // Try It.
    auto* card = new TestCard(store, state);
    page->addTab(PageTabID::use, card);

    // Gesture block.
    auto* gestureBlock = new SettingsBlock(QStringLiteral("Gesture"));
    gestureBlock->setObjectName(QStringLiteral("gestureBlock"));
    auto* gesturePicker = new QComboBox;
    gesturePicker->setAccessibleName(QStringLiteral("Middle-click with"));
    gesturePicker->addItems({QStringLiteral("Three-Finger Tap"), QStringLiteral("Three-Finger Press")});
    gesturePicker->setCurrentIndex(int(store.settings().gesture));
    QObject::connect(gesturePicker, &QComboBox::activated, gesturePicker, [s](int i) {
        MiddleClickSettings c = s->settings();
        c.gesture = MiddleClickGesture(i);
        s->setSettings(c);
    });
    const bool tap = store.settings().gesture == MiddleClickGesture::tap;
    gestureBlock->addRow(new SettingsRow(QStringLiteral("Middle-click with"),
                                         tap ? QStringLiteral("Tap the trackpad with three fingers at once, without pressing it down.")
                                             : QStringLiteral("Press the trackpad down with three fingers for a middle click."),
                                         false, std::nullopt, gesturePicker));
    if (tap) {
        static const char* const details[] = {"For people who often rest three fingers on the trackpad.",
                                              "Choose Relaxed if your fingers land or lift unevenly.",
                                              "For fingers that land or lift unevenly."};
        auto* picker = new QComboBox;
        picker->setObjectName(QStringLiteral("sensitivity"));
        picker->setAccessibleName(QStringLiteral("Tap sensitivity"));
        picker->addItems({QStringLiteral("Quick and still"), QStringLiteral("Standard"), QStringLiteral("Relaxed")});
        picker->setCurrentIndex(int(store.settings().sensitivity));
        QObject::connect(picker, &QComboBox::activated, picker, [s](int i) {
            MiddleClickSettings c = s->settings();
            c.sensitivity = TapSensitivity(i);
            s->setSettings(c);
        });
        gestureBlock->addRow(new SettingsRow(QStringLiteral("Tap sensitivity"),
                                             QString::fromLatin1(details[int(store.settings().sensitivity)]), false,
                                             summary(store.settings().sensitivity), picker));
    }
    if (store.voiceOverIsOn() || store.settings().worksWithVoiceOver)
        gestureBlock->addRow(new SettingsToggleRow(
            QStringLiteral("Keep working while VoiceOver is on"),
            QStringLiteral("Off leaves three-finger taps to VoiceOver's Trackpad Commander."),
            Binding<bool>{[s] { return s->settings().worksWithVoiceOver; }, [s](bool on) {
                              MiddleClickSettings c = s->settings();
                              c.worksWithVoiceOver = on;
                              s->setSettings(c);
                          }}));
    page->addTab(PageTabID::settings, gestureBlock);

    // Trackpads block.
    auto* pads = new SettingsBlock(QStringLiteral("Trackpads"));
    pads->setObjectName(QStringLiteral("trackpadsBlock"));
    if (store.devices().empty())
        pads->addRow(new SettingsRow(QStringLiteral("No trackpad found"),
                                     QStringLiteral("Connect a Magic Trackpad, or use a MacBook's built-in trackpad."), false,
                                     std::nullopt, nullptr));
    const bool active = store.status().kind == MiddleClickStatus::Kind::active;
    for (const TrackpadDevice& d : store.devices()) {
        const bool seen = store.seenDevices().contains(d.id);
        auto* mark = new SymbolView(seen ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle.dashed"), 16);
        if (seen) mark->setColor(DynamicColor::fixed(QColor(0x29, 0x93, 0x6a)));
        else mark->setTone(Tone::secondary);
        mark->setAccessibleName(seen ? QStringLiteral("Working") : QStringLiteral("Not checked yet"));
        pads->addRow(new SettingsRow(d.isBuiltIn ? QStringLiteral("Built-in Trackpad") : QStringLiteral("Magic Trackpad"),
                                     seen     ? QStringLiteral("Working: Vantrel is reading its touches.")
                                     : active ? QStringLiteral("Touch it with a finger to check it.")
                                              : QStringLiteral("Checked when Middle Click is on."),
                                     false, std::nullopt, mark));
    }
    page->addTab(PageTabID::settings, pads);

    // Excluded apps block.
    auto* apps = new SettingsBlock(QStringLiteral("Off in These Apps"));
    apps->setObjectName(QStringLiteral("excludedAppsBlock"));
    const QStringList excluded = store.settings().excludedApps;
    auto* edit = new KitButton(excluded.isEmpty() ? QStringLiteral("Add App…") : QStringLiteral("Edit…"), ButtonStyle::standard);
    edit->setObjectName(QStringLiteral("editApps"));
    QObject::connect(edit, &QPushButton::clicked, edit, [s, button = edit] {
        static DesktopAppLookup workspace({});
        auto* popover = new AppListPopover(workspace, QStringLiteral("Off in These Apps"),
                                           QStringLiteral("Over these apps' windows, three fingers do what they normally do."),
                                           Binding<QStringList>{[s] { return s->settings().excludedApps; }, [s](QStringList list) {
                                                                    MiddleClickSettings c = s->settings();
                                                                    c.excludedApps = list;
                                                                    s->setSettings(c);
                                                                }},
                                           [](bool) { return QStringList(); }, button->window());
        popover->setAttribute(Qt::WA_DeleteOnClose);
        popover->setWindowFlags(Qt::Popup);
        popover->move(button->mapToGlobal(QPoint(0, button->height())));
        popover->show();
    });
    apps->addRow(new SettingsRow(QStringLiteral("Leave three fingers alone over these apps"),
                                 QStringLiteral("Judged by the window under the pointer."), false,
                                 QStringLiteral("That's the window a click would reach. If Vantrel can't tell which app it is, "
                                                "it leaves the gesture alone too."),
                                 edit));
    if (!excluded.isEmpty()) {
        static DesktopAppLookup workspace({});
        auto* chips = new QWidget;
        auto* flow = new QHBoxLayout(chips);
        flow->setContentsMargins(14, 0, 14, 12);
        flow->setSpacing(6);
        for (const QString& id : excluded) flow->addWidget(new AppChip(workspace, id));
        flow->addStretch();
        apps->addRow(chips);
    }
    page->addTab(PageTabID::settings, apps);
    return page;
}

// Rebuilds its content from the store on every change; counts as a viewer while shown.
class MiddleClickView final : public QWidget {
public:
    MiddleClickView(MiddleClickStore& store, const ViewEnvironment& env) : m_store(store), m_env(env) {
        setObjectName(QStringLiteral("middleClickPage"));
        m_layout = new QVBoxLayout(this);
        m_layout->setContentsMargins(0, 0, 0, 0);
        QObject::connect(&store, &MiddleClickStore::changed, this, [this] {
            m_dirty = true;
            QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
        });
        rebuild(true);
    }
    ~MiddleClickView() override {
        if (m_shown) m_store.pageDisappeared();
    }
    void rebuild(bool force = false) {
        if (!force && !m_dirty) return;
        m_dirty = false;
        // The test card's counters live in the view, so they outlast rebuilds.
        if (m_content) {
            m_content->hide();
            m_content->deleteLater();
        }
        if (m_store.devices().empty())
            m_content = emptyState(QStringLiteral("No trackpad connected"),
                                   QStringLiteral("Middle Click works with a MacBook's trackpad or a Magic Trackpad. Connect one and this page comes back."));
        else if (!m_store.hasTouchInterface())
            m_content = emptyState(QStringLiteral("Middle Click isn't available"),
                                   QStringLiteral("This version of macOS doesn't let Vantrel read where your fingers are, so it "
                                                  "can't tell a three-finger tap from anything else. Your trackpad works as usual."));
        else if (!m_store.hasAccess())
            m_content = new AccessibilityAccessView(
                ToolID::middleClick, QStringLiteral("Let Vantrel middle-click for you"),
                QStringLiteral("When you tap with three fingers, Vantrel sends the app under the pointer a middle click, the same "
                               "one a mouse's middle button sends. macOS asks for Accessibility permission for that. Vantrel only "
                               "notes how many fingers are on the trackpad and how far they move, to spot the tap. Nothing is "
                               "stored or sent anywhere."),
                QStringLiteral("Middle Click starts as soon as the switch is on."), [s = &m_store] { s->requestAccess(); }, m_env);
        else
            m_content = toolPage(m_store, m_card, m_env);
        m_layout->addWidget(m_content);
    }

protected:
    void showEvent(QShowEvent*) override {
        if (m_shown) return;
        m_shown = true;
        m_store.pageAppeared();
    }
    void hideEvent(QHideEvent*) override {
        if (!m_shown) return;
        m_shown = false;
        m_store.pageDisappeared();
    }

private:
    MiddleClickStore& m_store;
    ViewEnvironment m_env;
    QVBoxLayout* m_layout;
    QPointer<QWidget> m_content;
    TestCardState m_card;
    bool m_shown = false;
    bool m_dirty = false;
};

} // namespace

QWidget* makeMiddleClickPage(MiddleClickStore& store, const ViewEnvironment& environment) {
    return new MiddleClickView(store, environment);
}

} // namespace vantrel
