#include "tools/app_hotkeys/page/binding_fields.h"

#include "kit/services/shortcuts/key_texts.h"
#include "kit/services/shortcuts/shortcut_recorder.h"
#include "kit/ui/app_lists.h"
#include "kit/ui/brand_colors.h"
#include "kit/ui/flow_layout.h"
#include "kit/ui/widgets.h"
#include "tools/app_hotkeys/core/app_hotkeys_store.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vantrel {

QString rawValue(ScopeKind kind) {
    switch (kind) {
    case ScopeKind::everywhere: return QStringLiteral("everywhere");
    case ScopeKind::onlyIn: return QStringLiteral("onlyIn");
    case ScopeKind::exceptIn: return QStringLiteral("exceptIn");
    }
    return {};
}

std::optional<ScopeKind> scopeKindFromRaw(const QString& raw) {
    for (ScopeKind k : allScopeKinds())
        if (rawValue(k) == raw) return k;
    return std::nullopt;
}

std::vector<ScopeKind> allScopeKinds() { return {ScopeKind::everywhere, ScopeKind::onlyIn, ScopeKind::exceptIn}; }

ScopeKind scopeKindOf(const HotkeyScope& scope) {
    switch (scope.kind) {
    case HotkeyScope::Kind::everywhere: return ScopeKind::everywhere;
    case HotkeyScope::Kind::onlyIn: return ScopeKind::onlyIn;
    case HotkeyScope::Kind::exceptIn: return ScopeKind::exceptIn;
    }
    return ScopeKind::everywhere;
}

HotkeyScope scopeOf(ScopeKind kind, const QStringList& apps) {
    switch (kind) {
    case ScopeKind::everywhere: return HotkeyScope::everywhere();
    case ScopeKind::onlyIn: return HotkeyScope::onlyIn(apps);
    case ScopeKind::exceptIn: return HotkeyScope::exceptIn(apps);
    }
    return {};
}

QString behaviourTitle(HotkeyBehavior behavior) {
    switch (behavior) {
    case HotkeyBehavior::openOrFocus: return QStringLiteral("Open or Bring Forward");
    case HotkeyBehavior::toggleHide: return QStringLiteral("Hide When in Front");
    case HotkeyBehavior::returnToPrevious: return QStringLiteral("Go Back When in Front");
    }
    return {};
}

QString behaviourDetail(HotkeyBehavior behavior) {
    switch (behavior) {
    case HotkeyBehavior::openOrFocus:
        return QStringLiteral("Opens the app, or brings it forward. Pressing it again leaves it in front.");
    case HotkeyBehavior::toggleHide:
        return QStringLiteral("Pressing it again while the app is in front hides it. It keeps running.");
    case HotkeyBehavior::returnToPrevious:
        return QStringLiteral("Pressing it again while the app is in front goes back to the app you were using before.");
    }
    return {};
}

namespace {

QFrame* rule() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setStyleSheet(QStringLiteral("color: rgba(128,128,128,70);"));
    return line;
}

void clear(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) delete w;
        else if (QLayout* l = item->layout()) clear(l);
        delete item;
    }
}

} // namespace

// ---- shortcut field

ShortcutField::ShortcutField(AppHotkeysStore& store, std::optional<KeyCombo> shortcut,
                             std::function<void(const std::optional<KeyCombo>&)> write, const QString& appName,
                             HotkeyScope scope, std::optional<QUuid> editing, QWidget* parent)
    : QWidget(parent), m_store(&store), m_write(std::move(write)) {
    setObjectName(QStringLiteral("shortcutField"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(6);
    auto* row = new QHBoxLayout;
    auto* hint = new TextLabel(QStringLiteral("Click, then press the keys. Use ⌘, ⌃ or ⌥ so it doesn't fire while you type. Esc cancels."),
                               TextStyle::caption, Tone::secondary);
    hint->setWraps(true);
    row->addWidget(hint, 1, Qt::AlignTop);
    row->addSpacing(12);
    m_recorder = new ShortcutRecorder(store.layouts());
    m_recorder->setAccessibleName(QStringLiteral("Shortcut for ") + appName);
    m_recorder->setShortcut(shortcut);
    m_recorder->setDefaultShortcut(std::nullopt);
    m_recorder->setClearHelp(QStringLiteral("Clear the shortcut"));
    m_recorder->setOnSuspend([this] {
        m_recording = true;
        if (m_store) m_store->beginRecording();
    });
    m_recorder->setOnResume([this] {
        m_recording = false;
        if (m_store) m_store->endRecording();
    });
    m_recorder->setValidate([this, scope, editing](const KeyCombo& combo) -> std::optional<QString> {
        if (!m_store) return std::nullopt;
        return m_store->problem(combo, scope, editing);
    });
    m_recorder->setOnShortcutChanged([this](const std::optional<KeyCombo>& combo) {
        showShortcut(combo);
        if (m_write) m_write(combo);
    });
    row->addWidget(m_recorder, 0, Qt::AlignTop);
    v->addLayout(row);
    m_showsAs = new TextLabel({}, TextStyle::caption2, Tone::tertiary);
    m_showsAs->setObjectName(QStringLiteral("showsAs"));
    v->addWidget(m_showsAs);
    showShortcut(shortcut);
}

ShortcutField::~ShortcutField() {
    // The recorder gives the hot keys back when hidden but not when destroyed:
    // a sheet closed mid-recording would otherwise leave every shortcut dead.
    if (m_recording && m_store) m_store->endRecording();
    m_recording = false;
}

QLabel* ShortcutField::showsAsLine() const { return m_showsAs; }

void ShortcutField::showShortcut(const std::optional<KeyCombo>& shortcut) {
    const KeyboardLayouts* layouts = m_store ? m_store->layouts() : nullptr;
    m_recorder->setAccessibleDescription(shortcut ? keytext::spokenText(*shortcut, layouts) : QStringLiteral("None"));
    m_showsAs->setVisible(shortcut.has_value());
    if (shortcut)
        m_showsAs->setText(QStringLiteral("Shows as ") + keytext::compactText(*shortcut, layouts) +
                           QStringLiteral(" on the keyboard layout you're using now."));
}

QWidget* makeShortcutProblem(const QString& text, const std::optional<QString>& fix, std::function<void()> action) {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("shortcutProblem"));
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(6);
    auto* symbol = new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), 13);
    symbol->setColor(brand::warning());
    h->addWidget(symbol, 0, Qt::AlignTop);
    auto* label = new TextLabel(text, TextStyle::callout, Tone::primary);
    label->setObjectName(QStringLiteral("problemText"));
    label->setColor(brand::warning());
    label->setWraps(true);
    h->addWidget(label, 1, Qt::AlignTop);
    if (fix) {
        auto* button = new KitButton(*fix, ButtonStyle::standard);
        button->setObjectName(QStringLiteral("problemFix"));
        button->setSmall(true);
        QObject::connect(button, &QAbstractButton::clicked, box, [action] {
            if (action) action();
        });
        h->addWidget(button, 0, Qt::AlignTop);
    }
    return box;
}

QWidget* makeBindingGroup(const QString& title, QWidget* content) {
    auto* box = new QWidget;
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    auto* heading = new TextLabel(title, TextStyle::subheadline, Tone::secondary);
    heading->setTextStyle(TextStyle::subheadline, QFont::DemiBold);
    heading->setAccessibleDescription(QStringLiteral("heading"));
    v->addWidget(heading);
    v->addWidget(content);
    return box;
}

QWidget* makeBindingFieldRow(const QString& title, const std::optional<QString>& detail, QWidget* control) {
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 7, 0, 7);
    h->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new TextLabel(title, TextStyle::body, Tone::primary));
    if (detail) {
        auto* d = new TextLabel(*detail, TextStyle::caption, Tone::secondary);
        d->setObjectName(QStringLiteral("rowDetail"));
        d->setWraps(true);
        texts->addWidget(d);
    }
    h->addLayout(texts, 1);
    h->addSpacing(12);
    h->addWidget(control, 0, Qt::AlignVCenter);
    return row;
}

// ---- behaviour

BehaviourFields::BehaviourFields(HotkeyBehavior behavior, bool opensWindow, std::function<void(HotkeyBehavior)> writeBehavior,
                                 std::function<void(bool)> writeOpensWindow, QWidget* parent)
    : QWidget(parent), m_behavior(behavior), m_opensWindow(opensWindow), m_writeBehavior(std::move(writeBehavior)),
      m_writeOpensWindow(std::move(writeOpensWindow)), m_layout(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("behaviourFields"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    rebuild();
}

void BehaviourFields::rebuild() {
    clear(m_layout);
    auto* picker = new QComboBox;
    picker->setObjectName(QStringLiteral("whenPressed"));
    picker->setAccessibleName(QStringLiteral("When pressed"));
    const auto behaviours = allHotkeyBehaviors();
    for (HotkeyBehavior b : behaviours) picker->addItem(behaviourTitle(b), rawValue(b));
    picker->setCurrentIndex(int(std::find(behaviours.begin(), behaviours.end(), m_behavior) - behaviours.begin()));
    picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(picker, &QComboBox::activated, this, [this, behaviours](int index) {
        if (index < 0 || index >= int(behaviours.size())) return;
        m_behavior = behaviours[std::size_t(index)];
        if (m_writeBehavior) m_writeBehavior(m_behavior);
        QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
    });
    m_layout->addWidget(makeBindingFieldRow(QStringLiteral("When pressed"), behaviourDetail(m_behavior), picker));
    m_layout->addWidget(rule());
    auto* toggle = new ToggleSwitch(ToggleSwitch::Size::small);
    toggle->setObjectName(QStringLiteral("opensWindow"));
    toggle->setAccessibleName(QStringLiteral("Open a window if none exists"));
    toggle->bind({[this] { return m_opensWindow; },
                  [this](bool on) {
                      m_opensWindow = on;
                      if (m_writeOpensWindow) m_writeOpensWindow(on);
                  }});
    QWidget* row = makeBindingFieldRow(QStringLiteral("Open a window if none exists"), QStringLiteral("Like clicking its Dock icon."), toggle);
    row->setToolTip(QStringLiteral("macOS asks the app to show a window when it has none, or to bring back a minimised one. Most apps do."));
    m_layout->addWidget(row);
}

// ---- scope

ScopeFields::ScopeFields(ScopeKind kind, QStringList apps, std::function<void(ScopeKind)> writeKind,
                         std::function<void(const QStringList&)> writeApps, const AppLookup& lookup,
                         std::function<QStringList()> chooseApps, QWidget* parent)
    : QWidget(parent), m_kind(kind), m_apps(std::move(apps)), m_writeKind(std::move(writeKind)), m_writeApps(std::move(writeApps)),
      m_lookup(lookup), m_chooseApps(std::move(chooseApps)), m_layout(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("scopeFields"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    rebuild();
}

void ScopeFields::setKind(ScopeKind kind) {
    // The apps stay: switching back shows the same list.
    m_kind = kind;
    if (m_writeKind) m_writeKind(kind);
    rebuild();
}

void ScopeFields::addApps() {
    const QStringList chosen = m_chooseApps ? m_chooseApps() : QStringList{};
    const QStringList next = appendingApps(m_apps, chosen);
    if (next == m_apps) return;
    m_apps = next;
    if (m_writeApps) m_writeApps(m_apps);
    rebuild();
}

void ScopeFields::removeApp(const QString& bundleID) {
    m_apps = removingApp(m_apps, bundleID);
    if (m_writeApps) m_writeApps(m_apps);
    rebuild();
}

void ScopeFields::rebuild() {
    clear(m_layout);
    auto* picker = new QComboBox;
    picker->setObjectName(QStringLiteral("works"));
    picker->setAccessibleName(QStringLiteral("Works"));
    picker->addItem(QStringLiteral("In every app"));
    picker->addItem(QStringLiteral("Only in these apps"));
    picker->addItem(QStringLiteral("In every app except these"));
    picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    const auto kinds = allScopeKinds();
    picker->setCurrentIndex(int(std::find(kinds.begin(), kinds.end(), m_kind) - kinds.begin()));
    connect(picker, &QComboBox::activated, this, [this, kinds](int index) {
        if (index < 0 || index >= int(kinds.size())) return;
        const ScopeKind kind = kinds[std::size_t(index)];
        QMetaObject::invokeMethod(this, [this, kind] { setKind(kind); }, Qt::QueuedConnection);
    });
    m_layout->addWidget(makeBindingFieldRow(QStringLiteral("Works"), std::nullopt, picker));
    if (m_kind == ScopeKind::everywhere) return;
    m_layout->addWidget(rule());
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("scopeApps"));
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 7, 0, 7);
    v->setSpacing(6);
    auto* flowBox = new QWidget;
    auto* flow = new FlowLayout(6, false, flowBox);
    for (const QString& id : m_apps) {
        auto* item = new QWidget;
        auto* h = new QHBoxLayout(item);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(2);
        h->addWidget(new AppChip(m_lookup, id));
        auto* remove = new KitButton(QString(), ButtonStyle::borderless);
        remove->setSymbol(QStringLiteral("xmark.circle.fill"));
        remove->setIconOnly(true);
        remove->setAccessibleName(QStringLiteral("Remove ") + appDisplayName(m_lookup, id));
        connect(remove, &QAbstractButton::clicked, this,
                [this, id] { QMetaObject::invokeMethod(this, [this, id] { removeApp(id); }, Qt::QueuedConnection); });
        h->addWidget(remove);
        flow->addWidget(item);
    }
    auto* add = new KitButton(QStringLiteral("Add App…"), ButtonStyle::standard);
    add->setObjectName(QStringLiteral("addApp"));
    add->setSymbol(QStringLiteral("plus"));
    add->setSmall(true);
    connect(add, &QAbstractButton::clicked, this, [this] { QMetaObject::invokeMethod(this, [this] { addApps(); }, Qt::QueuedConnection); });
    flow->addWidget(add);
    v->addWidget(flowBox);
    QString note;
    if (m_apps.isEmpty()) note = QStringLiteral("Add at least one app.");
    else if (m_kind == ScopeKind::onlyIn) note = QStringLiteral("In other apps the keys aren't taken: they do what they normally do.");
    else note = QStringLiteral("In these apps the keys aren't taken: they do what they normally do there.");
    auto* noteLabel = new TextLabel(note, TextStyle::caption, Tone::secondary);
    noteLabel->setObjectName(QStringLiteral("scopeNote"));
    noteLabel->setWraps(true);
    v->addWidget(noteLabel);
    m_layout->addWidget(box);
}

} // namespace vantrel
