#include "tools/audio_switcher/panel/audio_panel.h"

#include "tools/audio_switcher/controls/device_row.h"
#include "tools/audio_switcher/controls/effects_controls.h"
#include "tools/audio_switcher/controls/level_control.h"
#include "tools/audio_switcher/panel/app_mixer_list.h"
#include "tools/audio_switcher/panel/panel_cards.h"

#include "kit/ui/flow_layout.h"
#include "kit/ui/widgets.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace vantrel {

std::vector<PanelTarget> panelNavigationTargets(const AudioSwitcherStore& store, const std::map<AudioRoute, QString>& pinned,
                                                bool showsEffects) {
    std::vector<AudioRoute> routes{AudioRoute::output, AudioRoute::input};
    if (showsEffects && store.settings().effectsMode == EffectsMode::manual) routes.push_back(AudioRoute::effects);
    std::vector<PanelTarget> targets;
    for (const auto route : routes) {
        std::optional<QString> pin;
        if (route != AudioRoute::effects)
            if (const auto it = pinned.find(route); it != pinned.end()) pin = it->second;
        for (const auto& row : store.deviceRows(route, pin))
            if (row.kind == DeviceRowModel::Kind::available)
                targets.push_back({highlightKey(route, row.device.uid), route, row.device.uid});
    }
    return targets;
}

std::optional<QString> movedHighlight(const std::vector<PanelTarget>& targets, const std::optional<QString>& highlighted, int delta) {
    if (targets.empty()) return std::nullopt;
    const int last = int(targets.size()) - 1;
    int index = -1;
    if (highlighted)
        for (int i = 0; i <= last; ++i)
            if (targets[std::size_t(i)].key == *highlighted) {
                index = std::max(0, i + delta);
                break;
            }
    if (index < 0) index = delta > 0 ? 0 : last;
    return targets[std::size_t(std::min(index, last))].key;
}

std::optional<PanelTarget> chosenTarget(const std::vector<PanelTarget>& targets, const std::optional<QString>& highlighted) {
    if (!highlighted) return std::nullopt;
    for (const auto& t : targets)
        if (t.key == *highlighted) return t;
    return std::nullopt;
}

namespace {

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, separatorColor(colorScheme(parent)));
    line->setPalette(pal);
    return line;
}

void clear(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        if (QLayout* l = item->layout()) clear(l);
        delete item;
    }
}

// The Sound Effects group's label row: a click anywhere toggles the group.
class DisclosureRow : public QWidget {
public:
    std::function<void()> toggle;
    using QWidget::QWidget;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (toggle && rect().contains(event->position().toPoint())) toggle();
    }
};

} // namespace

AudioSwitcherPanel::AudioSwitcherPanel(AudioSwitcherStore& store, QWidget* parent) : QWidget(parent), m_store(&store) {
    setFixedWidth(340);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Audio Control"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(10, 10, 10, 10);
    root->setSpacing(8);

    auto routeSection = [&](AudioRoute route) {
        auto* section = new QVBoxLayout;
        section->setSpacing(2);
        auto* header = new QHBoxLayout;
        header->setContentsMargins(8, 0, 8, 0);
        header->addWidget(new TextLabel(route == AudioRoute::output ? QStringLiteral("Output") : QStringLiteral("Microphone"),
                                        TextStyle::headline, Tone::primary, this));
        header->addSpacing(8);
        auto* current = new TextLabel(QString(), TextStyle::body, Tone::secondary, this);
        current->setOneLine(Qt::ElideRight);
        current->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        header->addWidget(current, 1);
        m_currentNames[route] = current;
        section->addLayout(header);
        auto* level = new AudioLevelControl(store, route == AudioRoute::input ? AudioDirection::input : AudioDirection::output, this);
        auto* levelHost = new QHBoxLayout;
        levelHost->setContentsMargins(8, 0, 8, 2);
        levelHost->addWidget(level);
        section->addLayout(levelHost);
        auto* rows = new QVBoxLayout;
        rows->setSpacing(2);
        m_rows[route] = rows;
        section->addLayout(rows);
        if (route == AudioRoute::input) {
            m_callWarning = new TextLabel(QString(), TextStyle::caption, Tone::secondary, this);
            m_callWarning->setWraps(true);
            m_callWarning->setContentsMargins(8, 2, 8, 0);
            section->addWidget(m_callWarning);
        }
        root->addLayout(section);
    };

    routeSection(AudioRoute::output);
    root->addWidget(divider(this));
    auto* apps = new QVBoxLayout;
    apps->setSpacing(2);
    auto* appsHeader = new QHBoxLayout;
    appsHeader->setContentsMargins(8, 0, 8, 0);
    appsHeader->addWidget(new TextLabel(QStringLiteral("Apps"), TextStyle::headline, Tone::primary, this));
    appsHeader->addStretch(1);
    m_muteAll = new QCheckBox(QStringLiteral("Mute All"), this);
    m_muteAll->setFont(textFont(TextStyle::caption));
    connect(m_muteAll, &QCheckBox::clicked, this, [this](bool on) {
        if (m_store) m_store->setAllAppsMuted(on);
    });
    appsHeader->addWidget(m_muteAll);
    apps->addLayout(appsHeader);
    m_mixer = new AppMixerList(store, 6, false, true, this);
    auto* mixerHost = new QHBoxLayout;
    mixerHost->setContentsMargins(8, 0, 8, 0);
    mixerHost->addWidget(m_mixer);
    apps->addLayout(mixerHost);
    root->addLayout(apps);
    root->addWidget(divider(this));
    routeSection(AudioRoute::input);
    m_middle = new QVBoxLayout;
    m_middle->setSpacing(8);
    root->addLayout(m_middle);
    root->addWidget(divider(this));

    auto* effects = new QVBoxLayout;
    effects->setContentsMargins(8, 0, 8, 0);
    effects->setSpacing(0);
    auto* label = new DisclosureRow(this);
    auto* labelRow = new QHBoxLayout(label);
    labelRow->setContentsMargins(0, 0, 0, 0);
    m_disclosure = new SymbolView(QStringLiteral("chevron.right"), 10, label);
    m_disclosure->setTone(Tone::secondary);
    labelRow->addWidget(m_disclosure);
    labelRow->addWidget(new TextLabel(QStringLiteral("Sound Effects"), TextStyle::body, Tone::primary, label));
    labelRow->addSpacing(8);
    m_effectsSummary = new TextLabel(QString(), TextStyle::body, Tone::secondary, label);
    m_effectsSummary->setOneLine(Qt::ElideRight);
    m_effectsSummary->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    labelRow->addWidget(m_effectsSummary, 1);
    static_cast<DisclosureRow*>(label)->toggle = [this] { setShowsEffects(!m_showsEffects); };
    effects->addWidget(label);
    m_effectsBody = new QWidget(this);
    auto* body = new QVBoxLayout(m_effectsBody);
    body->setContentsMargins(0, 4, 0, 0);
    m_effects = new EffectsControls(store, true,
                                    Binding<std::optional<QString>>{[this] { return m_highlighted; },
                                                                    [this](std::optional<QString> key) { setHighlighted(key); }, this},
                                    m_effectsBody);
    body->addWidget(m_effects);
    m_effectsBody->setVisible(false);
    effects->addWidget(m_effectsBody);
    root->addLayout(effects);
    root->addWidget(divider(this));

    auto* footer = new QVBoxLayout;
    footer->setContentsMargins(8, 0, 8, 0);
    footer->setSpacing(6);
    auto* note = new TextLabel(QStringLiteral("Apps set to their own device in their settings keep using it."), TextStyle::caption,
                               Tone::secondary, this);
    note->setWraps(true);
    footer->addWidget(note);
    auto* buttons = new QHBoxLayout;
    auto* sound = new KitButton(QStringLiteral("Sound Settings"), ButtonStyle::standard, this);
    sound->setSmall(true);
    connect(sound, &QPushButton::clicked, this, [this] {
        if (!m_store) return;
        m_store->closePanel();
        m_store->openSoundSettings();
    });
    auto* page = new KitButton(QStringLiteral("Audio Control Settings"), ButtonStyle::standard, this);
    page->setSmall(true);
    connect(page, &QPushButton::clicked, this, [this] {
        if (!m_store) return;
        m_store->closePanel();
        m_store->openPage();
    });
    buttons->addWidget(sound);
    buttons->addStretch(1);
    buttons->addWidget(page);
    footer->addLayout(buttons);
    root->addLayout(footer);
    root->addStretch(1);

    connect(&store, &AudioSwitcherStore::changed, this, &AudioSwitcherPanel::refresh);
    refresh();
}

void AudioSwitcherPanel::opened() {
    if (!m_store) return;
    m_seenOpenings = m_store->panelOpenings();
    m_pinned.clear();
    const auto& defaults = m_store->snapshot().defaults;
    for (const auto route : {AudioRoute::output, AudioRoute::input})
        if (const auto it = defaults.find(route); it != defaults.end()) m_pinned[route] = it->second;
    const auto out = m_pinned.find(AudioRoute::output);
    m_highlighted = out != m_pinned.end() ? std::optional(highlightKey(AudioRoute::output, out->second)) : std::nullopt;
    refresh();
    QPointer<AudioSwitcherPanel> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) self->setFocus(Qt::OtherFocusReason);
    });
}

void AudioSwitcherPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_seenOpenings < 0) opened();
}

void AudioSwitcherPanel::setHighlighted(const std::optional<QString>& key) {
    if (key == m_highlighted) return;
    m_highlighted = key;
    rebuildRoute(AudioRoute::output);
    rebuildRoute(AudioRoute::input);
    m_effects->refresh();
}

void AudioSwitcherPanel::setShowsEffects(bool shows) {
    m_showsEffects = shows;
    m_effectsBody->setVisible(shows);
    m_disclosure->setSymbol(shows ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"));
}

bool AudioSwitcherPanel::handleKey(int key) {
    if (!m_store) return false;
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const auto next = movedHighlight(panelNavigationTargets(*m_store, m_pinned, m_showsEffects), m_highlighted,
                                         key == Qt::Key_Down ? 1 : -1);
        if (!next) return false;
        setHighlighted(next);
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: {
        const auto target = chosenTarget(panelNavigationTargets(*m_store, m_pinned, m_showsEffects), m_highlighted);
        if (!target) return false;
        m_store->select(target->uid, target->route, false);
        return true;
    }
    case Qt::Key_Escape: m_store->closePanel(); return true;
    default: return false;
    }
}

void AudioSwitcherPanel::keyPressEvent(QKeyEvent* event) {
    if (handleKey(event->key())) event->accept();
    else QWidget::keyPressEvent(event);
}

void AudioSwitcherPanel::rebuildRoute(AudioRoute route) {
    QVBoxLayout* rows = m_rows[route];
    std::optional<QString> pin;
    if (const auto it = m_pinned.find(route); it != m_pinned.end()) pin = it->second;
    const auto list = m_store->deviceRows(route, pin);
    // What the rows show; the same picture keeps the rows (showing the panel again stays cheap).
    QStringList shown{m_highlighted.value_or(QString())};
    for (const auto& row : list) {
        const auto look = deviceRowLook(*m_store, row, route);
        shown << look.uid + look.name + look.subtitle + QString::number(look.current) + QString::number(look.switching) +
                     QString::number(look.favorite.has_value()) + (look.matching ? look.matching->uid : QString());
    }
    if (rows->count() > 0 && m_shownRows[route] == shown) return;
    m_shownRows[route] = shown;
    clear(rows);
    if (list.empty()) {
        auto* empty = new TextLabel(route == AudioRoute::output ? QStringLiteral("No output device is connected.")
                                                                : QStringLiteral("No microphone is connected."),
                                    TextStyle::callout, Tone::secondary, this);
        empty->setObjectName(QStringLiteral("panelRouteEmpty"));
        empty->setContentsMargins(8, 0, 8, 0);
        rows->addWidget(empty);
    }
    for (const auto& row : list) {
        const QString uid = row.kind == DeviceRowModel::Kind::available ? row.device.uid : row.saved.uid;
        const QString key = highlightKey(route, uid);
        auto* w = new AudioDeviceRow(*m_store, row, route, m_highlighted == key, false, this);
        w->setObjectName(key);
        w->onHover = [this, key] { setHighlighted(key); };
        rows->addWidget(w);
    }
}

void AudioSwitcherPanel::rebuildMiddle() {
    const auto& settings = m_store->settings();
    QStringList shown;
    for (const auto& setup : settings.presets) shown << setup.id.toString() + setup.name + setupButtonState(*m_store, setup);
    if (const auto partial = m_store->partialConfirmation()) shown << QStringLiteral("partial ") + partial->preset.id.toString() + partial->plan.problemText();
    if (const auto notice = m_store->notice()) shown << QStringLiteral("notice ") + notice->text;
    if (m_middleBuilt && shown == m_shownMiddle) return;
    m_middleBuilt = true;
    m_shownMiddle = shown;
    clear(m_middle);
    if (!settings.presets.empty()) {
        m_middle->addWidget(divider(this));
        auto* block = new QVBoxLayout;
        block->setSpacing(6);
        auto* title = new TextLabel(QStringLiteral("Setups"), TextStyle::headline, Tone::primary, this);
        title->setContentsMargins(8, 0, 8, 0);
        block->addWidget(title);
        auto* flowHost = new QWidget(this);
        auto* flow = new FlowLayout(6, false, flowHost);
        flowHost->setContentsMargins(8, 0, 8, 0);
        for (const auto& setup : settings.presets) flow->addWidget(new SetupButton(*m_store, setup, flowHost));
        block->addWidget(flowHost);
        m_middle->addLayout(block);
    }
    if (const auto partial = m_store->partialConfirmation()) m_middle->addWidget(new PartialSetupCard(*m_store, *partial, this));
    if (const auto notice = m_store->notice()) m_middle->addWidget(new NoticeCard(*m_store, notice->text, this));
}

void AudioSwitcherPanel::refresh() {
    if (!m_store) return;
    if (m_seenOpenings >= 0 && m_store->panelOpenings() != m_seenOpenings) {
        opened(); // runs refresh again with the new pins
        return;
    }
    const auto& snap = m_store->snapshot();
    for (const auto route : {AudioRoute::output, AudioRoute::input}) {
        const auto device = snap.defaultDevice(route);
        m_currentNames[route]->setText(device ? m_store->displayName(*device) : QStringLiteral("None"));
        rebuildRoute(route);
    }
    const auto warning = m_store->callQualityWarning();
    m_callWarning->setVisible(warning.has_value());
    m_callWarning->setText(warning.value_or(QString()));
    m_muteAll->setChecked(m_store->settings().appOptions.allMuted);
    m_effectsSummary->setText(m_store->effectsDeviceSummary());
    rebuildMiddle();
}

QWidget* makeAudioPanel(AudioSwitcherStore& store, QWidget* parent) { return new AudioSwitcherPanel(store, parent); }

} // namespace vantrel
