#include "tools/audio_switcher/page/devices_section.h"

#include "tools/audio_switcher/controls/effects_controls.h"
#include "tools/audio_switcher/controls/level_control.h"
#include "tools/audio_switcher/engine/route_types.h"
#include "tools/audio_switcher/page/audio_page_blocks.h"

#include "kit/services/shortcuts/shortcut_recorder.h"
#include "kit/ui/brand_colors.h"
#include "kit/ui/shell_cards.h"
#include "kit/ui/symbols.h"
#include "kit/ui/widgets.h"

#include <QContextMenuEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace vantrel {

namespace {

const DynamicColor& toolColor() {
    static const DynamicColor color = DynamicColor::fixed(QColor(194, 48, 106));
    return color;
}

void clearLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

void addMenuItems(QMenu& menu, const std::vector<RowMenuItem>& items) {
    for (const auto& item : items) {
        if (item.title == QStringLiteral("-")) {
            menu.addSeparator();
            continue;
        }
        QAction* a = menu.addAction(item.title);
        a->setEnabled(item.enabled);
        if (item.run) QObject::connect(a, &QAction::triggered, &menu, item.run);
    }
}

QToolButton* symbolButton(const QString& symbol, const QColor& color, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setAutoRaise(true);
    b->setFixedSize(24, 24);
    b->setIconSize(QSize(15, 15));
    b->setIcon(QIcon(symbolPixmap(symbol, 15, color, 2.0)));
    return b;
}

} // namespace

QString routeCardSubtitle(const AudioSwitcherStore& store, AudioRoute route) {
    const auto& snap = store.snapshot();
    const auto& pending = store.pending();
    if (const auto p = pending.find(route); p != pending.end())
        if (const auto target = snap.device(p->second)) return QStringLiteral("Switching to ") + target->name + QStringLiteral("\u2026");
    if (const auto current = snap.defaultDevice(route)) {
        const auto labels = duplicateNameLabels(snap.devices);
        const auto it = labels.find(current->uid);
        return it != labels.end() ? it->second : displayName(current->transport);
    }
    if (!store.settings().isOn) return QStringLiteral("Audio Control is off");
    if (snap.isLoaded) return QStringLiteral("Not connected");
    return QStringLiteral("Reading your audio devices\u2026");
}

QString routeCardEmptyText(const AudioSwitcherStore& store, AudioRoute route) {
    if (!store.settings().isOn) return QStringLiteral("Turn on Audio Control to see your devices.");
    if (!store.snapshot().isLoaded) return QStringLiteral("Reading your audio devices\u2026");
    if (route == AudioRoute::input)
        return QStringLiteral("No microphone is connected. Connect one, or pair a headset in Bluetooth settings.");
    return QStringLiteral("No output device is connected.");
}

QString pageRowDetail(const DeviceRowLook& look) {
    if (look.favorite && look.favorite->shortcut)
        return look.subtitle + QStringLiteral(" \u00B7 ") + look.favorite->shortcut->displayString();
    return look.subtitle;
}

std::vector<RowMenuItem> favoriteMenu(AudioSwitcherStore& store, const FavoriteDevice& favorite, AudioRoute route,
                                      std::function<void()> recordShortcut) {
    const auto list = store.settings().favoritesFor(route);
    int index = 0;
    for (int i = 0; i < int(list.size()); ++i)
        if (list[std::size_t(i)].id() == favorite.id()) index = i;
    const int count = int(list.size());
    QPointer<AudioSwitcherStore> weak(&store);
    const QString id = favorite.id();
    return {
        {favorite.shortcut ? QStringLiteral("Change Shortcut\u2026") : QStringLiteral("Add Shortcut\u2026"), true,
         std::move(recordShortcut)},
        {QStringLiteral("-"), true, {}},
        {QStringLiteral("Move Up"), index > 0, [weak, id] {
             if (weak) weak->moveFavorite(id, -1);
         }},
        {QStringLiteral("Move Down"), index < count - 1, [weak, id] {
             if (weak) weak->moveFavorite(id, 1);
         }},
        {QStringLiteral("-"), true, {}},
        {QStringLiteral("Remove from Favourites"), true, [weak, id] {
             if (weak) weak->removeFavorite(id);
         }},
    };
}

MicMuteRowLook micMuteRowLook(const AudioSwitcherSettings& settings) {
    MicMuteRowLook look;
    const auto& record = settings.micMute;
    look.isMuted = record.has_value();
    const auto outcome = record ? std::optional(record->outcome()) : std::nullopt;
    look.hasProblem = outcome && *outcome != MicMuteRecord::Outcome::allMuted;
    if (outcome == MicMuteRecord::Outcome::stateUnknown) look.title = QStringLiteral("Some microphones couldn't be checked");
    else if (look.hasProblem) look.title = QStringLiteral("Not every microphone could be muted");
    else if (look.isMuted) look.title = QStringLiteral("All microphones are muted");
    else look.title = QStringLiteral("Mute all microphones");
    QStringList parts;
    parts << (record ? record->summaryText() : QStringLiteral("Every microphone at once, not only the one in use."));
    if (settings.muteAllShortcut) parts << settings.muteAllShortcut->displayString();
    look.subtitle = parts.join(QStringLiteral(" \u00B7 "));
    look.symbol = look.isMuted ? QStringLiteral("mic.slash.fill") : QStringLiteral("mic.slash");
    look.button = look.isMuted ? QStringLiteral("Unmute All") : QStringLiteral("Mute All");
    look.buttonEnabled = look.isMuted || settings.isOn;
    return look;
}

// ---- Shortcut popover ----

FavoriteShortcutPopover::FavoriteShortcutPopover(AudioSwitcherStore& store, const QString& favoriteID, const QString& name,
                                                 AudioRoute route, QWidget* parent)
    : QWidget(parent, Qt::Popup) {
    setFixedWidth(300);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(14, 14, 14, 14);
    v->setSpacing(10);
    auto* title = new TextLabel(QStringLiteral("Shortcut for ") + name, TextStyle::headline, Tone::primary, this);
    title->setWraps(true);
    v->addWidget(title);
    auto* text = new TextLabel(route == AudioRoute::input ? QStringLiteral("Makes it the microphone from any app, when it's connected.")
                                                          : QStringLiteral("Makes it the output from any app, when it's connected."),
                               TextStyle::callout, Tone::secondary, this);
    text->setWraps(true);
    v->addWidget(text);
    m_recorder = new ShortcutRecorder(nullptr, this);
    QPointer<AudioSwitcherStore> weak(&store);
    auto find = [weak, favoriteID]() -> std::optional<KeyCombo> {
        if (!weak) return std::nullopt;
        for (const auto& f : weak->settings().favorites)
            if (f.id() == favoriteID) return f.shortcut;
        return std::nullopt;
    };
    m_recorder->setShortcut(find());
    m_recorder->setClearHelp(QStringLiteral("Remove the shortcut"));
    m_recorder->setOnShortcutChanged([weak, favoriteID](const std::optional<KeyCombo>& combo) {
        if (!weak) return;
        auto settings = weak->settings();
        for (auto& f : settings.favorites)
            if (f.id() == favoriteID) {
                f.shortcut = combo;
                weak->setSettings(settings);
                return;
            }
    });
    m_recorder->setOnSuspend([weak] {
        if (weak) weak->unregisterShortcuts();
    });
    m_recorder->setOnResume([weak] {
        if (weak) weak->registerShortcuts();
    });
    m_recorder->setValidate([weak, favoriteID](const KeyCombo& combo) -> std::optional<QString> {
        if (!weak) return std::nullopt;
        return weak->shortcutProblem(combo, QStringLiteral("favorite:") + favoriteID);
    });
    v->addWidget(m_recorder);
}

// ---- Page row ----

AudioPageDeviceRow::AudioPageDeviceRow(AudioSwitcherStore& store, const DeviceRowModel& row, AudioRoute route, QWidget* parent)
    : QWidget(parent), m_store(&store), m_row(row), m_route(route), m_look(deviceRowLook(store, row, route)) {
    setAttribute(Qt::WA_Hover);
    const ColorScheme scheme = colorScheme(this);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(8, 4, 4, 4);
    v->setSpacing(4);
    auto* main = new QHBoxLayout;
    main->setSpacing(4);
    auto* label = new QHBoxLayout;
    label->setSpacing(8);
    auto* status = new QWidget(this);
    status->setFixedWidth(16);
    auto* statusLayout = new QHBoxLayout(status);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    if (m_look.switching) {
        statusLayout->addWidget(new MiniSpinner(status), 0, Qt::AlignCenter);
    } else if (m_look.current) {
        auto* check = new SymbolView(QStringLiteral("checkmark"), 13, status);
        check->setObjectName(QStringLiteral("currentMark"));
        check->setColor(brand::accentText());
        statusLayout->addWidget(check, 0, Qt::AlignCenter);
    }
    label->addWidget(status);
    auto* symbol = new SymbolView(m_look.symbol, 14, this);
    symbol->setFixedWidth(18);
    symbol->setTone(Tone::secondary);
    label->addWidget(symbol);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* name = new TextLabel(m_look.name, TextStyle::body, Tone::primary, this);
    name->setObjectName(QStringLiteral("rowName"));
    name->setTextStyle(TextStyle::body, m_look.current ? QFont::DemiBold : QFont::Normal);
    name->setOneLine(Qt::ElideRight);
    texts->addWidget(name);
    auto* detail = new TextLabel(pageRowDetail(m_look), TextStyle::caption, Tone::secondary, this);
    detail->setObjectName(QStringLiteral("rowDetail"));
    detail->setOneLine(Qt::ElideRight);
    texts->addWidget(detail);
    if (m_look.favorite) {
        const auto& problems = store.shortcutProblems();
        if (const auto it = problems.find(QStringLiteral("favorite:") + m_look.favorite->id()); it != problems.end()) {
            auto* problem = new TextLabel(it->second, TextStyle::caption, Tone::secondary, this);
            problem->setObjectName(QStringLiteral("rowProblem"));
            problem->setColor(brand::warning());
            problem->setWraps(true);
            texts->addWidget(problem);
        }
    }
    label->addLayout(texts, 1);
    main->addLayout(label, 1);
    if (!m_look.connected) {
        // The row button is disabled: its content is drawn dimmed.
        for (QWidget* w : {static_cast<QWidget*>(status), static_cast<QWidget*>(symbol), static_cast<QWidget*>(name),
                           static_cast<QWidget*>(detail)}) {
            auto* dim = new QGraphicsOpacityEffect(w);
            dim->setOpacity(0.5);
            w->setGraphicsEffect(dim);
        }
    }
    QPointer<AudioSwitcherStore> weak(&store);
    if (m_look.favorite) {
        m_menu = symbolButton(QStringLiteral("ellipsis.circle"), toneColor(Tone::secondary, scheme), this);
        m_menu->setToolTip(QStringLiteral("Shortcut, order and removal for this favourite"));
        m_menu->setAccessibleName(m_look.name + QStringLiteral(" favourite options"));
        connect(m_menu, &QToolButton::clicked, this, [this] {
            if (!m_store || !m_look.favorite) return;
            QMenu menu;
            addMenuItems(menu, favoriteMenu(*m_store, *m_look.favorite, m_route, [this] { showShortcutPopover(); }));
            menu.exec(m_menu->mapToGlobal(QPoint(0, m_menu->height())));
        });
        main->addWidget(m_menu);
    }
    const bool fav = m_look.favorite.has_value();
    m_star = symbolButton(fav ? QStringLiteral("star.fill") : QStringLiteral("star"),
                          fav ? brand::systemYellow().resolve(scheme) : toneColor(Tone::secondary, scheme), this);
    m_star->setToolTip(fav ? QStringLiteral("Remove from Favourites") : QStringLiteral("Add to Favourites (listed first, and can have a shortcut)"));
    m_star->setAccessibleName(fav ? QStringLiteral("Remove ") + m_look.name + QStringLiteral(" from Favourites")
                                  : QStringLiteral("Add ") + m_look.name + QStringLiteral(" to Favourites"));
    const bool starShown = fav || m_look.connected;
    m_star->setEnabled(starShown);
    if (!starShown) {
        auto* hidden = new QGraphicsOpacityEffect(m_star);
        hidden->setOpacity(0.0);
        m_star->setGraphicsEffect(hidden);
    }
    connect(m_star, &QToolButton::clicked, this, [weak, row, route] {
        if (weak) toggleFavorite(*weak, row, route);
    });
    main->addWidget(m_star);
    v->addLayout(main);
    if (m_look.matching) {
        auto* use = new KitButton(QStringLiteral("Use ") + store.displayName(*m_look.matching), ButtonStyle::standard, this);
        use->setObjectName(QStringLiteral("useMatching"));
        use->setSmall(true);
        use->setToolTip(QStringLiteral("This looks like ") + m_look.name +
                        QStringLiteral(" in another port. Use it from now on for favourites and setups."));
        const SavedDevice saved = row.saved;
        const AudioDeviceInfo match = *m_look.matching;
        connect(use, &QPushButton::clicked, this, [weak, saved, match] {
            if (weak) weak->replaceSavedDevice(saved, match);
        });
        auto* h = new QHBoxLayout;
        h->setContentsMargins(50, 0, 0, 0);
        h->addWidget(use);
        h->addStretch(1);
        v->addLayout(h);
    }
    setAccessibleName(m_look.accessibilityLabel);
    setAccessibleDescription(m_look.accessibilityValue);
}

void AudioPageDeviceRow::showShortcutPopover() {
    if (!m_store || !m_look.favorite) return;
    auto* popover = new FavoriteShortcutPopover(*m_store, m_look.favorite->id(), m_store->displayName(m_look.favorite->device),
                                                m_route, this);
    popover->setAttribute(Qt::WA_DeleteOnClose);
    m_popover = popover;
    const QWidget* anchor = m_menu ? static_cast<QWidget*>(m_menu) : this;
    popover->adjustSize();
    popover->move(anchor->mapToGlobal(QPoint(anchor->width() / 2 - popover->width() / 2, anchor->height())));
    popover->show();
}

void AudioPageDeviceRow::paintEvent(QPaintEvent*) {
    const double opacity = m_look.current ? 0.09 : (m_hovered && m_look.connected) ? 0.06 : 0.0;
    if (opacity <= 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = toneColor(Tone::primary, colorScheme(this));
    fill.setAlphaF(opacity);
    p.fillPath(roundedRectPath(QRectF(rect()), 6), fill);
}

void AudioPageDeviceRow::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    if (m_store && rect().contains(event->position().toPoint())) selectRow(*m_store, m_row, m_route);
}

void AudioPageDeviceRow::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    m_hovered = true;
    update();
}

void AudioPageDeviceRow::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    m_hovered = false;
    update();
}

void AudioPageDeviceRow::contextMenuEvent(QContextMenuEvent* event) {
    if (!m_store) return;
    QMenu menu;
    addMenuItems(menu, deviceRowMenu(*m_store, m_row, m_route));
    menu.exec(event->globalPos());
}

// ---- Mute-all row ----

MicMuteAllRow::MicMuteAllRow(AudioSwitcherStore& store, QWidget* parent) : QWidget(parent), m_store(&store) {
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(14, 10, 14, 10);
    h->setSpacing(10);
    m_icon = new SymbolView(QStringLiteral("mic.slash"), 15, this);
    m_icon->setFixedWidth(18);
    h->addWidget(m_icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = new TextLabel(QString(), TextStyle::body, Tone::primary, this);
    texts->addWidget(m_title);
    m_subtitle = new TextLabel(QString(), TextStyle::caption, Tone::secondary, this);
    m_subtitle->setWraps(true);
    texts->addWidget(m_subtitle);
    h->addLayout(texts, 1);
    h->addSpacing(8);
    m_button = new KitButton(QString(), ButtonStyle::standard, this);
    connect(m_button, &QPushButton::clicked, this, [this] {
        if (!m_store) return;
        if (m_store->micsAreMuted()) m_store->restoreMicrophones();
        else m_store->muteMicrophones();
    });
    h->addWidget(m_button);
    connect(&store, &AudioSwitcherStore::changed, this, &MicMuteAllRow::refresh);
    refresh();
}

void MicMuteAllRow::refresh() {
    if (!m_store) return;
    const auto look = micMuteRowLook(m_store->settings());
    m_icon->setSymbol(look.symbol);
    if (look.hasProblem) m_icon->setColor(brand::warning());
    else if (look.isMuted) m_icon->setColor(brand::danger());
    else m_icon->setTone(Tone::secondary);
    m_title->setText(look.title);
    m_subtitle->setText(look.subtitle);
    if (look.hasProblem) m_subtitle->setColor(brand::warning());
    else m_subtitle->setTone(Tone::secondary);
    m_button->setText(look.button);
    m_button->setEnabled(look.buttonEnabled);
    m_button->setProperty("tint", look.isMuted ? QStringLiteral("BrandDanger") : QString());
}

// ---- Route card ----

AudioRouteCard::AudioRouteCard(AudioSwitcherStore& store, AudioRoute route, std::optional<QString> pinnedActive, QWidget* parent)
    : QWidget(parent), m_store(&store), m_route(route), m_pinned(std::move(pinnedActive)) {
    setObjectName(QStringLiteral("routeCard"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(14, 14, 14, 10);
    header->setSpacing(12);
    m_iconHost = new QVBoxLayout;
    m_iconHost->setContentsMargins(0, 0, 0, 0);
    header->addLayout(m_iconHost);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new TextLabel(routeTitle(route), TextStyle::subheadline, Tone::secondary, this);
    title->setTextStyle(TextStyle::subheadline, QFont::DemiBold);
    title->setAccessibleDescription(QStringLiteral("heading"));
    texts->addWidget(title);
    m_name = new TextLabel(QString(), TextStyle::body, Tone::primary, this);
    m_name->setTextStyle(TextStyle::body, QFont::DemiBold);
    m_name->setOneLine(Qt::ElideRight);
    texts->addWidget(m_name);
    m_subtitle = new TextLabel(QString(), TextStyle::subheadline, Tone::secondary, this);
    m_subtitle->setOneLine(Qt::ElideRight);
    texts->addWidget(m_subtitle);
    header->addLayout(texts, 1);
    m_spinner = new MiniSpinner(this);
    header->addWidget(m_spinner);
    v->addLayout(header);
    m_levelArea = new QWidget(this);
    auto* level = new QVBoxLayout(m_levelArea);
    level->setContentsMargins(14, 0, 14, 12);
    level->setSpacing(6);
    level->addWidget(new AudioLevelControl(store, route == AudioRoute::input ? AudioDirection::input : AudioDirection::output, m_levelArea));
    m_displayLink = new KitButton(QStringLiteral("Open Display Control"), ButtonStyle::link, m_levelArea);
    connect(m_displayLink, &QPushButton::clicked, this, [this] {
        if (openDisplayControl) openDisplayControl();
    });
    level->addWidget(m_displayLink, 0, Qt::AlignLeft);
    v->addWidget(m_levelArea);
    v->addWidget(makeAudioRowDivider(0));
    auto* listHost = new QWidget(this);
    m_list = new QVBoxLayout(listHost);
    m_list->setContentsMargins(6, 6, 6, 6);
    m_list->setSpacing(1);
    v->addWidget(listHost);
    if (route == AudioRoute::input) {
        m_warning = new TextLabel(QString(), TextStyle::caption, Tone::secondary, this);
        m_warning->setWraps(true);
        m_warning->setContentsMargins(14, 0, 14, 10);
        v->addWidget(m_warning);
        v->addWidget(makeAudioRowDivider(0));
        v->addWidget(new MicMuteAllRow(store, this));
    }
    v->addStretch(1);
    connect(&store, &AudioSwitcherStore::changed, this, &AudioRouteCard::refresh);
    refresh();
}

std::vector<AudioPageDeviceRow*> AudioRouteCard::rows() const {
    std::vector<AudioPageDeviceRow*> out;
    for (int i = 0; i < m_list->count(); ++i)
        if (auto* r = qobject_cast<AudioPageDeviceRow*>(m_list->itemAt(i)->widget())) out.push_back(r);
    return out;
}

void AudioRouteCard::refresh() {
    if (!m_store) return;
    const auto& snap = m_store->snapshot();
    const auto current = snap.defaultDevice(m_route);
    const bool input = m_route == AudioRoute::input;
    const QString symbol = current ? symbolName(current->transport, input)
                                   : (input ? QStringLiteral("mic.slash") : QStringLiteral("speaker.slash"));
    if (!m_icon || m_icon->property("symbol").toString() != symbol) {
        if (m_icon) m_icon->deleteLater();
        m_icon = new TintedIcon(symbol, toolColor(), 40, this);
        m_icon->setProperty("symbol", symbol);
        m_iconHost->addWidget(m_icon);
    }
    m_name->setText(current ? current->name : (input ? QStringLiteral("No microphone") : QStringLiteral("No output")));
    m_subtitle->setText(routeCardSubtitle(*m_store, m_route));
    m_spinner->setVisible(m_store->pending().count(m_route) > 0);
    m_levelArea->setVisible(current.has_value());
    const auto& out = snap.outputLevels;
    m_displayLink->setVisible(current && m_route == AudioRoute::output &&
                              (current->transport == AudioTransport::hdmi || current->transport == AudioTransport::displayPort) &&
                              (!out.volume || !out.volumeSettable));
    clearLayout(m_list);
    const auto rows = m_store->deviceRows(m_route, m_pinned);
    if (rows.empty()) {
        auto* empty = new TextLabel(routeCardEmptyText(*m_store, m_route), TextStyle::callout, Tone::secondary);
        empty->setObjectName(QStringLiteral("routeEmpty"));
        empty->setWraps(true);
        empty->setContentsMargins(8, 8, 8, 8);
        m_list->addWidget(empty);
    }
    for (const auto& row : rows) m_list->addWidget(new AudioPageDeviceRow(*m_store, row, m_route));
    if (m_warning) {
        const auto warning = m_store->callQualityWarning();
        m_warning->setVisible(warning.has_value());
        m_warning->setText(warning.value_or(QString()));
    }
}

void AudioRouteCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    CardSurface{}.paint(p, QRectF(rect()), colorScheme(this));
}

// ---- Sound effects card ----

SoundEffectsCard::SoundEffectsCard(AudioSwitcherStore& store, QWidget* parent) : QWidget(parent) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(14, 14, 14, 14);
    v->setSpacing(10);
    auto* header = new QHBoxLayout;
    auto* title = new TextLabel(QStringLiteral("Sound Effects"), TextStyle::body, Tone::primary, this);
    title->setTextStyle(TextStyle::body, QFont::DemiBold);
    title->setAccessibleDescription(QStringLiteral("heading"));
    header->addWidget(title);
    header->addSpacing(8);
    auto* summary = new TextLabel(store.effectsDeviceSummary(), TextStyle::subheadline, Tone::secondary, this);
    summary->setOneLine(Qt::ElideRight);
    summary->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    header->addWidget(summary, 1);
    v->addLayout(header);
    auto* text = new TextLabel(QStringLiteral("Alerts and interface sounds. Changing the output never changes the microphone."),
                               TextStyle::callout, Tone::secondary, this);
    text->setWraps(true);
    v->addWidget(text);
    v->addWidget(new EffectsControls(store, false, Binding<std::optional<QString>>{[] { return std::optional<QString>(); }, [](std::optional<QString>) {}, nullptr}, this));
    QPointer<AudioSwitcherStore> weak(&store);
    connect(&store, &AudioSwitcherStore::changed, summary, [weak, summary] {
        if (weak) summary->setText(weak->effectsDeviceSummary());
    });
}

void SoundEffectsCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    CardSurface{}.paint(p, QRectF(rect()), colorScheme(this));
}

// ---- Section ----

AudioDevicesSection::AudioDevicesSection(AudioSwitcherStore& store, QWidget* parent) : QWidget(parent), m_store(&store) {
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(16);
    rebuild();
    m_layout->addWidget(new SoundEffectsCard(store, this));
}

void AudioDevicesSection::rebuild() {
    if (!m_store) return;
    m_pinned.clear();
    for (const auto route : {AudioRoute::output, AudioRoute::input})
        if (const auto it = m_store->snapshot().defaults.find(route); it != m_store->snapshot().defaults.end())
            m_pinned[route] = it->second;
    auto pinnedFor = [this](AudioRoute r) -> std::optional<QString> {
        const auto it = m_pinned.find(r);
        return it == m_pinned.end() ? std::nullopt : std::optional(it->second);
    };
    m_output = new AudioRouteCard(*m_store, AudioRoute::output, pinnedFor(AudioRoute::output));
    m_input = new AudioRouteCard(*m_store, AudioRoute::input, pinnedFor(AudioRoute::input));
    for (auto* card : {m_output, m_input})
        card->openDisplayControl = [this] {
            if (openDisplayControl) openDisplayControl();
        };
    auto* columns = new AudioTwoColumns(560, m_output, m_input, this);
    if (m_columns) {
        m_layout->replaceWidget(m_columns, columns);
        m_columns->hide();
        m_columns->deleteLater();
    } else {
        m_layout->insertWidget(0, columns);
    }
    m_columns = columns;
}

void AudioDevicesSection::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Each appearance pins the defaults of that moment.
    std::map<AudioRoute, QString> now;
    for (const auto route : {AudioRoute::output, AudioRoute::input})
        if (const auto it = m_store->snapshot().defaults.find(route); it != m_store->snapshot().defaults.end()) now[route] = it->second;
    if (now != m_pinned) rebuild();
}

} // namespace vantrel
