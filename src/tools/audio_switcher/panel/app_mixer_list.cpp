#include "tools/audio_switcher/panel/app_mixer_list.h"

#include "tools/audio_switcher/controls/app_controls.h"
#include "tools/audio_switcher/controls/app_settings_popover.h"

#include "kit/ui/brand_colors.h"
#include "kit/ui/symbols.h"
#include "kit/ui/widgets.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace vantrel {

QString appLevelText(float volume, bool shownMuted) {
    if (shownMuted) return QStringLiteral("Muted");
    return QString::number(std::lround(double(volume) * 100.0)) + QLatin1Char('%');
}

bool appEqualiserShows(const AppAudioSettings& settings) {
    if (!settings.eq.isOn) return false;
    for (const float g : settings.eq.gains)
        if (std::abs(g) > 0.05f) return true;
    return false;
}

QString appMuteButtonLabel(const MixerApp& app) {
    return (app.settings.isMuted ? QStringLiteral("Unmute ") : QStringLiteral("Mute ")) + app.name;
}

std::optional<QString> showAllAppsTitle(int count, std::optional<int> limit) {
    if (!limit || count <= *limit) return std::nullopt;
    return QStringLiteral("Show All ") + QString::number(count) + QStringLiteral(" Apps");
}

AppVolumeRow::AppVolumeRow(AudioSwitcherStore& store, const MixerApp& app, bool compact, QWidget* parent)
    : QWidget(parent), m_store(&store), m_app(app) {
    const bool shownMuted = app.settings.isMuted || store.settings().appOptions.allMuted;
    const ColorScheme scheme = colorScheme(this);
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(0, compact ? 3 : 4, 0, compact ? 3 : 4);
    h->setSpacing(compact ? 6 : 8);
    const int iconSize = compact ? 18 : 22;
    auto* icon = new QLabel(this);
    QPixmap pixmap = store.appIcon(app, iconSize, 2.0);
    if (!app.isRunning) {
        QPixmap faded(pixmap.size());
        faded.setDevicePixelRatio(pixmap.devicePixelRatio());
        faded.fill(Qt::transparent);
        QPainter p(&faded);
        p.setOpacity(0.5);
        p.drawPixmap(0, 0, pixmap);
        pixmap = faded;
    }
    icon->setPixmap(pixmap);
    icon->setFixedSize(iconSize, iconSize);
    icon->setScaledContents(true);
    h->addWidget(icon);
    auto* middle = new QVBoxLayout;
    middle->setSpacing(2);
    auto* line = new QHBoxLayout;
    line->setSpacing(4);
    auto* name = new TextLabel(app.name, TextStyle::callout, Tone::primary, this);
    if (compact) name->setFontExplicit(systemFont(11.5, QFont::Medium));
    name->setOneLine(Qt::ElideRight);
    name->setMinimumWidth(std::min(QFontMetrics(name->font()).horizontalAdvance(app.name) + 2, compact ? 120 : 200));
    line->addWidget(name);
    if (app.isUsingMicrophone) {
        auto* mic = new SymbolView(QStringLiteral("mic.fill"), 9, this);
        mic->setColor(brand::warning());
        mic->setToolTip(app.name + QStringLiteral(" is using the microphone"));
        line->addWidget(mic);
    }
    if (app.settings.outputUID && app.settings.outputName) {
        auto* out = new TextLabel(QStringLiteral("\u2192 ") + *app.settings.outputName, TextStyle::caption, Tone::secondary, this);
        out->setFontExplicit(systemFont(compact ? 9.5 : 10.5));
        out->setOneLine(Qt::ElideRight);
        line->addWidget(out);
    }
    if (appEqualiserShows(app.settings)) {
        auto* eq = new TextLabel(QStringLiteral("EQ"), TextStyle::caption, Tone::secondary, this);
        eq->setFontExplicit(systemFont(9, QFont::Bold));
        line->addWidget(eq);
    }
    line->addStretch(1);
    middle->addLayout(line);
    QPointer<AudioSwitcherStore> weak(&store);
    const QString id = app.id;
    m_bar = new VolumeBar(store, app.id, app.settings.volume, shownMuted, compact, [weak, id](float v) {
        if (weak) weak->setVolume(v, id);
    }, this);
    middle->addWidget(m_bar);
    auto* middleHost = new QWidget(this);
    middleHost->setLayout(middle);
    middle->setContentsMargins(0, 0, 0, 0);
    if (!compact) middleHost->setMaximumWidth(440);
    h->addWidget(middleHost, 1);
    m_level = new TextLabel(appLevelText(app.settings.volume, shownMuted), TextStyle::caption, Tone::primary, this);
    m_level->setObjectName(QStringLiteral("appLevel"));
    m_level->setFontExplicit(systemFont(compact ? 10.5 : 11.5, QFont::Medium));
    m_level->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_level->setFixedWidth(compact ? 40 : 46);
    if (shownMuted) m_level->setTone(Tone::secondary);
    else if (app.settings.volume > 1.0f) m_level->setColor(brand::warning());
    h->addWidget(m_level);
    m_mute = new QToolButton(this);
    m_mute->setAutoRaise(true);
    m_mute->setFixedSize(18, 18);
    m_mute->setIconSize(QSize(14, 14));
    m_mute->setIcon(QIcon(symbolPixmap(shownMuted ? QStringLiteral("speaker.slash.fill") : QStringLiteral("speaker.wave.2.fill"), 14,
                                       shownMuted ? brand::danger().resolve(scheme) : toneColor(Tone::secondary, scheme), 2.0)));
    m_mute->setToolTip(appMuteButtonLabel(app));
    m_mute->setAccessibleName(appMuteButtonLabel(app));
    connect(m_mute, &QToolButton::clicked, this, [weak, id] {
        if (weak) weak->toggleMute(id);
    });
    h->addWidget(m_mute);
    auto* settingsButton = new QToolButton(this);
    settingsButton->setAutoRaise(true);
    settingsButton->setFixedSize(18, 18);
    settingsButton->setIconSize(QSize(14, 14));
    settingsButton->setIcon(QIcon(symbolPixmap(QStringLiteral("ellipsis.circle"), 14, toneColor(Tone::secondary, scheme), 2.0)));
    settingsButton->setToolTip(QStringLiteral("Output, equaliser and balance for ") + app.name);
    settingsButton->setAccessibleName(app.name + QStringLiteral(" settings"));
    connect(settingsButton, &QToolButton::clicked, this, [weak, id, settingsButton] {
        if (weak) AppSettingsPopover::popUp(*weak, id, settingsButton);
    });
    h->addWidget(settingsButton);
}

void AppVolumeRow::contextMenuEvent(QContextMenuEvent* event) {
    if (!m_store) return;
    QMenu menu;
    QPointer<AudioSwitcherStore> weak(m_store);
    const QString id = m_app.id;
    menu.addAction(m_app.settings.isPinned ? QStringLiteral("Unpin") : QStringLiteral("Pin to Top"), &menu, [weak, id] {
        if (weak) weak->togglePin(id);
    });
    QAction* reset = menu.addAction(QStringLiteral("Reset to 100%"), &menu, [weak, id] {
        if (weak) weak->resetApp(id);
    });
    reset->setEnabled(!m_app.settings.isUnchanged());
    menu.exec(event->globalPos());
}

AppMixerList::AppMixerList(AudioSwitcherStore& store, std::optional<int> limit, bool everything, bool compact, QWidget* parent)
    : QWidget(parent), m_store(&store), m_limit(limit), m_everything(everything), m_compact(compact) {
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(compact ? 2 : 4);
    connect(&store, &AudioSwitcherStore::changed, this, &AppMixerList::refresh);
    refresh();
}

AppMixerList::~AppMixerList() {
    if (m_onScreen && m_store) m_store->setVisibleMixers(std::max(0, m_store->visibleMixers() - 1));
}

std::vector<AppVolumeRow*> AppMixerList::rows() const {
    std::vector<AppVolumeRow*> out;
    for (int i = 0; i < m_layout->count(); ++i)
        if (auto* r = qobject_cast<AppVolumeRow*>(m_layout->itemAt(i)->widget())) out.push_back(r);
    return out;
}

void AppMixerList::refresh() {
    if (!m_store) return;
    const auto apps = m_store->mixerApps(m_everything);
    const bool allMuted = m_store->settings().appOptions.allMuted;
    const auto problem = m_store->appAudioProblem();
    // Meters and unrelated changes leave the rows as they are.
    if (m_built && apps == m_shownApps && allMuted == m_shownAllMuted && problem == m_shownProblem) return;
    m_built = true;
    m_shownApps = apps;
    m_shownAllMuted = allMuted;
    m_shownProblem = problem;
    while (QLayoutItem* item = m_layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    m_showAll = nullptr;
    if (problem) m_layout->addWidget(new AppAudioProblemRow(*m_store, *problem, m_compact));
    const QFont small = m_compact ? systemFont(11) : textFont(TextStyle::callout);
    if (apps.empty()) {
        auto* empty = new TextLabel(QStringLiteral("No apps are playing sound."), TextStyle::callout, Tone::secondary);
        empty->setObjectName(QStringLiteral("mixerListEmpty"));
        empty->setFontExplicit(small);
        empty->setContentsMargins(0, 4, 0, 4);
        m_layout->addWidget(empty);
    }
    const std::size_t shown = m_limit ? std::min<std::size_t>(apps.size(), std::size_t(std::max(0, *m_limit))) : apps.size();
    for (std::size_t i = 0; i < shown; ++i) m_layout->addWidget(new AppVolumeRow(*m_store, apps[i], m_compact));
    if (const auto title = showAllAppsTitle(int(apps.size()), m_limit)) {
        m_showAll = new KitButton(*title, ButtonStyle::link);
        m_showAll->setFont(small);
        QPointer<AudioSwitcherStore> weak(m_store);
        connect(m_showAll, &QPushButton::clicked, this, [weak] {
            if (weak) weak->openPage();
        });
        m_layout->addWidget(m_showAll, 0, Qt::AlignLeft);
    }
}

void AppMixerList::tickMeters() {
    for (auto* row : rows()) row->volumeBar()->updateMeter();
}

void AppMixerList::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_onScreen || !m_store) return;
    m_onScreen = true;
    m_store->mixerAppeared();
}

void AppMixerList::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!m_onScreen || !m_store) return;
    m_onScreen = false;
    m_store->setVisibleMixers(std::max(0, m_store->visibleMixers() - 1));
}

} // namespace vantrel
