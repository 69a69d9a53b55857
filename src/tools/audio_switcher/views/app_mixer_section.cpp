#include "tools/audio_switcher/views/app_mixer_section.h"

#include "tools/audio_switcher/controls/app_controls.h"

#include "platform/core/user_defaults.h"

#include "kit/ui/brand_colors.h"
#include "kit/ui/look.h"
#include "kit/ui/symbols.h"
#include "kit/ui/widgets.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QMenu>
#include <QFrame>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace vantrel {

// ---- Page state ----

AudioControlPageState& AudioControlPageState::shared() {
    static AudioControlPageState* state = new AudioControlPageState();
    return *state;
}

QString rawValue(AudioControlSection section) {
    switch (section) {
    case AudioControlSection::devices: return QStringLiteral("devices");
    case AudioControlSection::appMixer: return QStringLiteral("appMixer");
    case AudioControlSection::soundProcessing: return QStringLiteral("soundProcessing");
    case AudioControlSection::setups: return QStringLiteral("setups");
    case AudioControlSection::settings: return QStringLiteral("settings");
    }
    return {};
}

std::optional<AudioControlSection> audioControlSectionFromRaw(const QString& raw) {
    for (const auto s : kAudioControlSections)
        if (rawValue(s) == raw) return s;
    return std::nullopt;
}

void AudioControlPageState::setDefaults(UserDefaults* defaults) {
    m_defaults = defaults;
    const auto stored = defaults ? audioControlSectionFromRaw(defaults->string(QString::fromLatin1(kSectionKey))) : std::nullopt;
    const auto section = stored.value_or(AudioControlSection::devices);
    if (section == m_section) return;
    m_section = section;
    Q_EMIT changed();
}

void AudioControlPageState::setSection(AudioControlSection section) {
    if (section == m_section) return;
    m_section = section;
    if (m_defaults) m_defaults->setValue(QString::fromLatin1(kSectionKey), rawValue(section));
    Q_EMIT changed();
}

void AudioControlPageState::setSelectedApp(const std::optional<QString>& app) {
    if (m_selectedApp == app) return;
    m_selectedApp = app;
    Q_EMIT changed();
}

void AudioControlPageState::setShowsRememberedApps(bool on) {
    if (m_showsRemembered == on) return;
    m_showsRemembered = on;
    Q_EMIT changed();
}

// ---- Row ----

QString mixerRowSummary(const MixerApp& app) {
    QStringList parts{app.isPlaying ? QStringLiteral("Playing") : QStringLiteral("Not playing")};
    if (app.isUsingMicrophone) parts << QStringLiteral("Using the microphone");
    if (mixerRowShowsEQ(app.settings)) parts << QStringLiteral("Equaliser on");
    if (app.settings.outputUID && app.settings.outputName) parts << QStringLiteral("Plays through ") + *app.settings.outputName;
    return parts.join(QStringLiteral(", "));
}

bool mixerRowShowsEQ(const AppAudioSettings& settings) {
    return settings.eq.isOn && std::any_of(settings.eq.gains.begin(), settings.eq.gains.end(), [](float g) { return std::abs(g) > 0.05f; });
}

namespace {

// The name and its badges, one button that chooses the row.
class MixerNameButton : public QAbstractButton {
public:
    explicit MixerNameButton(QWidget* parent) : QAbstractButton(parent) {
        setCheckable(true); // carries the selected state
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }
    QSize minimumSizeHint() const override { return layout() ? QSize(0, layout()->minimumSize().height()) : QSize(); }

protected:
    void paintEvent(QPaintEvent*) override {}
    void nextCheckState() override {} // the selection decides
};

} // namespace

MixerAppRow::MixerAppRow(AudioSwitcherStore& store, const MixerApp& app, bool isSelected, std::function<void()> select,
                         QWidget* parent)
    : QWidget(parent), m_store(&store), m_app(app), m_selected(isSelected), m_select(std::move(select)) {
    setAttribute(Qt::WA_Hover);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 7, 8, 7);
    row->setSpacing(8);

    m_icon = new QLabel(this);
    m_icon->setFixedSize(24, 24);
    row->addWidget(m_icon);

    auto* middle = new QVBoxLayout;
    middle->setSpacing(3);
    auto* line = new QHBoxLayout;
    line->setSpacing(4);
    m_nameButton = new MixerNameButton(this);
    m_nameButton->setObjectName(QStringLiteral("mixerRowNameButton"));
    connect(m_nameButton, &QAbstractButton::clicked, this, [this] {
        if (m_select) m_select();
    });
    auto* label = new QHBoxLayout(m_nameButton);
    label->setContentsMargins(0, 0, 0, 0);
    label->setSpacing(4);
    m_name = new TextLabel(app.name, TextStyle::body, Tone::primary, m_nameButton);
    m_name->setOneLine(Qt::ElideRight);
    // Its own width when there is room, cut at the end when there isn't.
    m_name->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_name->setObjectName(QStringLiteral("mixerRowName"));
    label->addWidget(m_name, 0);
    auto* mic = new SymbolView(QStringLiteral("mic.fill"), 9, m_nameButton);
    mic->setColor(brand::warning());
    m_mic = mic;
    m_mic->setObjectName(QStringLiteral("micBadge"));
    label->addWidget(m_mic);
    auto* pin = new SymbolView(QStringLiteral("pin.fill"), 8, m_nameButton);
    pin->setTone(Tone::secondary);
    pin->setToolTip(QStringLiteral("Pinned to the top"));
    m_pin = pin;
    m_pin->setObjectName(QStringLiteral("pinBadge"));
    label->addWidget(m_pin);
    m_eq = new TextLabel(QStringLiteral("EQ"), TextStyle::caption, Tone::secondary, m_nameButton);
    m_eq->setFontExplicit(systemFont(9, QFont::Bold));
    m_eq->setTone(Tone::secondary);
    m_eq->setObjectName(QStringLiteral("eqBadge"));
    label->addWidget(m_eq);
    m_output = new TextLabel(QString(), TextStyle::caption, Tone::secondary, m_nameButton);
    m_output->setFontExplicit(systemFont(10.5));
    m_output->setOneLine(Qt::ElideRight);
    m_output->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_output->setObjectName(QStringLiteral("outputBadge"));
    label->addWidget(m_output, 0);
    label->addStretch(1);
    line->addWidget(m_nameButton, 1);
    m_level = new TextLabel(QString(), TextStyle::caption, Tone::primary, this);
    m_level->setObjectName(QStringLiteral("mixerRowLevel"));
    m_level->setTextStyle(TextStyle::caption, QFont::Medium);
    m_level->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_level->setFixedWidth(42);
    line->addWidget(m_level);
    middle->addLayout(line);
    QPointer<AudioSwitcherStore> weak(&store);
    const QString id = app.id;
    m_bar = new VolumeBar(store, id, app.settings.volume, false, false, [weak, id](float v) {
        if (weak) weak->setVolume(v, id);
    }, this);
    middle->addWidget(m_bar);
    row->addLayout(middle, 1);

    m_mute = new QToolButton(this);
    m_mute->setObjectName(QStringLiteral("mixerRowMute"));
    m_mute->setAutoRaise(true);
    m_mute->setFixedSize(24, 24);
    connect(m_mute, &QToolButton::clicked, this, [weak, id] {
        if (weak) weak->toggleMute(id);
    });
    row->addWidget(m_mute);

    const MixerApp first = app;
    m_app = MixerApp{};
    setApp(first, isSelected);
}

void MixerAppRow::setApp(const MixerApp& app, bool isSelected) {
    const bool muted = app.settings.isMuted || (m_store && m_store->settings().appOptions.allMuted);
    const bool appChanged = !(app == m_app);
    if (!appChanged && isSelected == m_selected && m_shownMuted == muted) return;
    const bool selectionChanged = isSelected != m_selected || !m_shownMuted;
    m_app = app;
    m_selected = isSelected;

    if (m_store && m_shownRunning != app.isRunning) {
        m_shownRunning = app.isRunning;
        QPixmap pixmap = m_store->appIcon(app, 24, devicePixelRatioF());
        if (!app.isRunning) {
            QPixmap faded(pixmap.size());
            faded.setDevicePixelRatio(pixmap.devicePixelRatio());
            faded.fill(Qt::transparent);
            QPainter p(&faded);
            p.setOpacity(0.5);
            p.drawPixmap(0, 0, pixmap);
            pixmap = faded;
        }
        m_icon->setPixmap(pixmap);
    }
    if (appChanged) {
        m_name->setText(app.name);
        m_nameButton->setAccessibleName(app.name);
        m_nameButton->setAccessibleDescription(mixerRowSummary(app));
        m_mic->setVisible(app.isUsingMicrophone);
        m_mic->setToolTip(app.name + QStringLiteral(" is using the microphone"));
        m_pin->setVisible(app.settings.isPinned);
        m_eq->setVisible(mixerRowShowsEQ(app.settings));
        const bool ownOutput = app.settings.outputUID && app.settings.outputName;
        m_output->setVisible(ownOutput);
        m_output->setText(ownOutput ? QStringLiteral("\u2192 ") + *app.settings.outputName : QString());
        m_bar->setAccessibleName(app.name + QStringLiteral(" volume"));
        m_bar->setValue(app.settings.volume);
    }
    if (selectionChanged) {
        m_name->setTextStyle(TextStyle::body, isSelected ? QFont::DemiBold : QFont::Normal);
        m_nameButton->setChecked(isSelected);
    }
    m_level->setText(levelText());
    if (muted) m_level->setTone(Tone::secondary);
    else if (app.settings.volume > 1.0f) m_level->setColor(brand::warning());
    else m_level->setTone(Tone::primary);
    m_bar->setMuted(muted);
    if (m_shownMuted != muted) {
        const ColorScheme scheme = colorScheme(this);
        m_mute->setIcon(QIcon(muted ? symbolPixmap(QStringLiteral("speaker.slash.fill"), 16, brand::danger().resolve(scheme), 2.0)
                                    : symbolPixmap(QStringLiteral("speaker.wave.2.fill"), 16, toneColor(Tone::secondary, scheme), 2.0)));
    }
    m_shownMuted = muted;
    m_mute->setToolTip(muteButtonTip());
    m_mute->setAccessibleName(muteButtonTip());
    QWidget::update();
}

bool MixerAppRow::isEffectivelyMuted() const {
    return m_app.settings.isMuted || (m_store && m_store->settings().appOptions.allMuted);
}

QString MixerAppRow::levelText() const {
    if (isEffectivelyMuted()) return QStringLiteral("Muted");
    return QString::number(std::lround(double(m_app.settings.volume) * 100.0)) + QLatin1Char('%');
}

QString MixerAppRow::muteButtonTip() const {
    return (m_app.settings.isMuted ? QStringLiteral("Unmute ") : QStringLiteral("Mute ")) + m_app.name;
}

std::vector<std::pair<QString, bool>> MixerAppRow::menuItems() const {
    return {{m_app.settings.isPinned ? QStringLiteral("Unpin") : QStringLiteral("Pin to Top"), true},
            {QStringLiteral("Reset to 100%"), !m_app.settings.isUnchanged()}};
}

void MixerAppRow::choose(int menuItem) {
    if (!m_store) return;
    const auto items = menuItems();
    if (menuItem < 0 || menuItem >= int(items.size()) || !items[std::size_t(menuItem)].second) return;
    if (menuItem == 0) m_store->togglePin(m_app.id);
    else m_store->resetApp(m_app.id);
}

QStringList MixerAppRow::shownBadges() const {
    QStringList out;
    for (QWidget* badge : {m_mic, static_cast<QWidget*>(m_pin), static_cast<QWidget*>(m_eq), static_cast<QWidget*>(m_output)})
        if (!badge->isHidden()) out << badge->objectName();
    return out;
}

void MixerAppRow::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu;
    const auto items = menuItems();
    for (std::size_t i = 0; i < items.size(); ++i) {
        QAction* action = menu.addAction(items[i].first);
        action->setEnabled(items[i].second);
        QPointer<MixerAppRow> self(this);
        connect(action, &QAction::triggered, &menu, [self, i] {
            if (self) self->choose(int(i));
        });
    }
    menu.exec(event->globalPos());
}

void MixerAppRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = colorScheme(this);
    QColor fill = toneColor(Tone::primary, scheme);
    fill.setAlphaF(m_selected ? 0.09 : m_hovered ? 0.06 : 0.0);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(r, 8, 8);
    p.fillPath(path, fill);
    if (m_selected) {
        QColor stroke = brand::accentText().resolve(scheme);
        stroke.setAlphaF(0.6);
        p.setPen(QPen(stroke, 1));
        p.drawPath(path);
    }
}

void MixerAppRow::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
    if (m_select) m_select();
}

void MixerAppRow::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    m_hovered = true;
    QWidget::update();
}

void MixerAppRow::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    m_hovered = false;
    QWidget::update();
}

// ---- Section ----

AppMixerSection::AppMixerSection(AudioSwitcherStore& store, AudioControlPageState* page, QWidget* parent)
    : QWidget(parent), m_store(&store), m_page(page ? *page : AudioControlPageState::shared()) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* title = new TextLabel(QStringLiteral("App Mixer"), TextStyle::title3, Tone::primary, this);
    title->setTextStyle(TextStyle::title3, QFont::DemiBold);
    title->setAccessibleDescription(QStringLiteral("heading"));
    header->addWidget(title, 0, Qt::AlignBaseline);
    m_count = new TextLabel(QString(), TextStyle::subheadline, Tone::secondary, this);
    header->addWidget(m_count, 0, Qt::AlignBaseline);
    header->addStretch(1);
    header->addSpacing(8);
    m_muteAll = new KitButton(QStringLiteral("Mute All Apps"), ButtonStyle::standard, this);
    connect(m_muteAll, &QPushButton::clicked, this, [this] {
        if (m_store) m_store->setAllAppsMuted(!m_store->settings().appOptions.allMuted);
    });
    header->addWidget(m_muteAll);
    m_reset = new KitButton(QStringLiteral("Reset All Apps\u2026"), ButtonStyle::standard, this);
    connect(m_reset, &QPushButton::clicked, this, [this] { confirmResetAllApps(); });
    header->addWidget(m_reset);
    column->addLayout(header);

    auto* split = new QHBoxLayout;
    split->setSpacing(14);
    m_listColumn = new QFrame(this);
    auto* list = new QVBoxLayout(m_listColumn);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    auto* scroll = new QScrollArea(m_listColumn);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* listContent = new QWidget;
    m_listLayout = new QVBoxLayout(listContent);
    m_listLayout->setContentsMargins(6, 6, 6, 6);
    m_listLayout->setSpacing(4);
    m_empty = new TextLabel(QString(), TextStyle::callout, Tone::secondary, listContent);
    m_empty->setObjectName(QStringLiteral("mixerEmpty"));
    m_empty->setWraps(true);
    m_empty->setContentsMargins(8, 8, 8, 8);
    m_listLayout->addWidget(m_empty);
    m_listLayout->addStretch(1);
    scroll->setWidget(listContent);
    list->addWidget(scroll, 1);
    auto* divider = new QFrame(m_listColumn);
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette line = divider->palette();
    line.setColor(QPalette::Window, separatorColor(colorScheme(this)));
    divider->setPalette(line);
    list->addWidget(divider);
    auto* footer = new QWidget(m_listColumn);
    auto* footerLayout = new QVBoxLayout(footer);
    footerLayout->setContentsMargins(12, 10, 12, 10);
    footerLayout->setSpacing(4);
    m_remembered = new QCheckBox(QStringLiteral("Show remembered apps"), footer);
    m_remembered->setToolTip(QStringLiteral("Every app Vantrel remembers, playing or not"));
    connect(m_remembered, &QCheckBox::toggled, this, [this](bool on) { m_page.setShowsRememberedApps(on); });
    footerLayout->addWidget(m_remembered);
    auto* note = new TextLabel(QStringLiteral("A browser is one app, so all its tabs share one slider."), TextStyle::caption,
                               Tone::secondary, footer);
    note->setWraps(true);
    footerLayout->addWidget(note);
    list->addWidget(footer);
    split->addWidget(m_listColumn);
    m_listColumn->setMinimumHeight(280);

    m_detailHost = new QWidget(this);
    auto* detailLayout = new QVBoxLayout(m_detailHost);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    split->addWidget(m_detailHost, 1);
    column->addLayout(split, 1);

    connect(m_store, &AudioSwitcherStore::changed, this, &AppMixerSection::storeChanged);
    connect(&m_page, &AudioControlPageState::changed, this, &AppMixerSection::storeChanged);
    m_lastPinned = pinnedApps();
    m_lastShowsRemembered = m_page.showsRememberedApps();
    rebuild();
}

AppMixerSection::~AppMixerSection() {
    if (m_onScreen && m_store) m_store->setVisibleMixers(std::max(0, m_store->visibleMixers() - 1));
}

std::vector<QString> AppMixerSection::currentAppIDs() const {
    std::vector<QString> ids;
    if (!m_store) return ids;
    for (const auto& app : m_store->mixerApps(m_page.showsRememberedApps())) ids.push_back(app.id);
    return ids;
}

void AppMixerSection::appendNewAppIDs(const std::vector<QString>& ids) {
    for (const auto& id : ids)
        if (std::find(m_order.begin(), m_order.end(), id) == m_order.end()) m_order.push_back(id);
}

void AppMixerSection::resetOrder() { m_order = currentAppIDs(); }

std::vector<MixerApp> AppMixerSection::visibleApps() const {
    if (!m_store) return {};
    auto apps = m_store->mixerApps(m_page.showsRememberedApps());
    std::vector<std::pair<std::size_t, std::size_t>> keys; // (key, position)
    for (std::size_t i = 0; i < apps.size(); ++i) {
        auto it = std::find(m_order.begin(), m_order.end(), apps[i].id);
        keys.emplace_back(it != m_order.end() ? std::size_t(it - m_order.begin()) : m_order.size() + i, i);
    }
    std::stable_sort(keys.begin(), keys.end());
    std::vector<MixerApp> out;
    for (const auto& [key, i] : keys) out.push_back(apps[i]);
    return out;
}

std::optional<MixerApp> AppMixerSection::selectedApp() const {
    const auto apps = visibleApps();
    if (apps.empty()) return std::nullopt;
    if (const auto& id = m_page.selectedApp())
        for (const auto& a : apps)
            if (a.id == *id) return a;
    return apps.front();
}

QString AppMixerSection::countText(int count) {
    return count == 1 ? QStringLiteral("1 app") : QString::number(count) + QStringLiteral(" apps");
}

QString AppMixerSection::emptyText() const {
    if (!m_store || !m_store->settings().isOn) return QStringLiteral("Turn on Audio Control to see the apps playing sound.");
    if (m_page.showsRememberedApps()) return QStringLiteral("No apps yet. They appear here when they play sound.");
    return QStringLiteral("No apps are playing sound. They appear here when they do.");
}

void AppMixerSection::confirmResetAllApps() {
    bool yes = false;
    if (askReset) {
        yes = askReset();
    } else {
        QMessageBox box;
        box.setText(QStringLiteral("Reset every app's sound?"));
        box.setInformativeText(
            QStringLiteral("Volumes go back to 100%, with no mute, equaliser or output of their own. Pinned apps stay pinned."));
        QPushButton* reset = box.addButton(QStringLiteral("Reset All Apps"), QMessageBox::AcceptRole);
        box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
        box.exec();
        yes = box.clickedButton() == reset;
    }
    if (yes && m_store) m_store->resetAllApps();
}

std::set<QString> AppMixerSection::pinnedApps() const {
    std::set<QString> pinned;
    if (!m_store) return pinned;
    for (const auto& [id, s] : m_store->settings().apps)
        if (s.isPinned) pinned.insert(id);
    return pinned;
}

std::vector<MixerAppRow*> AppMixerSection::rows() const { return m_rowOrder; }

void AppMixerSection::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_onScreen || !m_store) return;
    m_onScreen = true;
    m_store->mixerAppeared();
    resetOrder();
    m_lastIDs = currentAppIDs();
    m_lastPinned = pinnedApps();
    m_lastShowsRemembered = m_page.showsRememberedApps();
    rebuild();
}

void AppMixerSection::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!m_onScreen || !m_store) return;
    m_onScreen = false;
    m_store->setVisibleMixers(std::max(0, m_store->visibleMixers() - 1));
}

void AppMixerSection::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int w = width();
    m_listColumn->setFixedWidth(int(std::min(380.0, std::max(250.0, 0.4 * w))));
}

void AppMixerSection::storeChanged() {
    // Off screen nothing is shown: the next showing starts from the store as it is then.
    if (!m_store || !m_onScreen) return;
    const auto pinned = pinnedApps();
    const bool remembered = m_page.showsRememberedApps();
    const auto ids = currentAppIDs();
    if (pinned != m_lastPinned || remembered != m_lastShowsRemembered) {
        resetOrder();
    } else if (m_onScreen && ids != m_lastIDs) {
        appendNewAppIDs(ids);
    }
    m_lastPinned = pinned;
    m_lastShowsRemembered = remembered;
    m_lastIDs = ids;
    rebuild();
}

void AppMixerSection::showListNotice() {
    const auto problem = m_store->appAudioProblem();
    const bool supports = m_store->supportsAppAudio();
    if (m_shownProblem && *m_shownProblem == problem && m_shownSupport == supports) return;
    m_shownProblem = problem;
    m_shownSupport = supports;
    if (m_listNotice) {
        m_listNotice->hide();
        m_listNotice->setParent(nullptr);
        m_listNotice->deleteLater();
        m_listNotice = nullptr;
    }
    if (problem) {
        m_listNotice = m_store->makeProblemRow(*problem);
    } else if (!supports) {
        auto* fact = new QWidget;
        fact->setObjectName(QStringLiteral("mixerNotice"));
        auto* h = new QHBoxLayout(fact);
        h->setContentsMargins(8, 6, 8, 6);
        h->addWidget(new SymbolView(QStringLiteral("info.circle"), 14));
        auto* text = new TextLabel(QStringLiteral("Each app's volume needs macOS 14.2 or later."), TextStyle::callout, Tone::secondary);
        text->setWraps(true);
        h->addWidget(text, 1);
        m_listNotice = fact;
    }
    if (m_listNotice) m_listLayout->insertWidget(0, m_listNotice);
}

void AppMixerSection::rebuild() {
    if (!m_store) return;
    const auto& settings = m_store->settings();
    const bool allMuted = settings.appOptions.allMuted;
    const auto apps = visibleApps();
    m_count->setText(countText(int(apps.size())));
    m_muteAll->setText(allMuted ? QStringLiteral("Unmute All Apps") : QStringLiteral("Mute All Apps"));
    m_muteAll->setToolTip(allMuted ? QStringLiteral("Bring every app's sound back")
                                   : QStringLiteral("Silence every app at once. The Mac's own volume isn't changed."));
    m_muteAll->setProperty("tint", allMuted ? QStringLiteral("BrandDanger") : QString());
    m_muteAll->setSymbol(allMuted ? QStringLiteral("speaker.slash.fill") : QString(), Tone::primary);
    m_reset->setEnabled(!settings.apps.empty() || allMuted);
    {
        const QSignalBlocker block(m_remembered);
        m_remembered->setChecked(m_page.showsRememberedApps());
    }

    // The list: notice, empty text, rows; kept, and only what changed is touched.
    showListNotice();
    m_empty->setText(emptyText());
    m_empty->setVisible(apps.empty());
    const auto selected = selectedApp();
    std::vector<MixerAppRow*> order;
    order.reserve(apps.size());
    std::set<QString> listed;
    for (const auto& app : apps) {
        listed.insert(app.id);
        const bool isSelected = selected && selected->id == app.id;
        auto it = m_rows.find(app.id);
        if (it == m_rows.end()) {
            const QString id = app.id;
            AudioControlPageState* page = &m_page;
            it = m_rows.emplace(app.id, new MixerAppRow(*m_store, app, isSelected, [page, id] { page->setSelectedApp(id); })).first;
        } else {
            it->second->setApp(app, isSelected);
        }
        order.push_back(it->second);
    }
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if (listed.count(it->first)) {
            ++it;
            continue;
        }
        MixerAppRow* gone = it->second;
        m_listLayout->removeWidget(gone);
        gone->hide();
        gone->setParent(nullptr);
        gone->deleteLater();
        it = m_rows.erase(it);
    }
    if (order != m_rowOrder) {
        // Rows go after the notice and the empty text, in the list's order.
        for (MixerAppRow* row : m_rowOrder) m_listLayout->removeWidget(row);
        const int first = m_listLayout->indexOf(m_empty) + 1;
        for (std::size_t i = 0; i < order.size(); ++i) {
            m_listLayout->insertWidget(first + int(i), order[i]);
            order[i]->show();
        }
        m_rowOrder = std::move(order);
    }

    // The detail: the selected app's editor, made afresh for another app.
    const std::optional<QString> detailID = selected ? std::optional(selected->id) : std::nullopt;
    if (m_detail && detailID == m_detailID) return;
    if (m_detail) {
        m_detail->hide();
        m_detail->setParent(nullptr);
        m_detail->deleteLater();
    }
    m_detailID = detailID;
    if (selected) {
        m_detail = m_store->makeAppEditor(*selected);
    } else {
        auto* placeholder = new QWidget;
        auto* v = new QVBoxLayout(placeholder);
        v->setContentsMargins(24, 24, 24, 24);
        v->setSpacing(6);
        v->addStretch(1);
        auto* symbol = new SymbolView(QStringLiteral("slider.vertical.3"), 22);
        symbol->setTone(Tone::tertiary);
        v->addWidget(symbol, 0, Qt::AlignHCenter);
        auto* text = new TextLabel(QStringLiteral("Choose an app to set its output, equaliser and balance."), TextStyle::body,
                                   Tone::secondary);
        text->setAlignment(Qt::AlignCenter);
        text->setWraps(true);
        v->addWidget(text);
        v->addStretch(1);
        m_detail = placeholder;
    }
    if (m_detail) {
        m_detail->setObjectName(QStringLiteral("mixerDetail"));
        m_detailHost->layout()->addWidget(m_detail);
    }
}

} // namespace vantrel
