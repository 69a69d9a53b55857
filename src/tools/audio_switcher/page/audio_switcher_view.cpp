#include "tools/audio_switcher/page/audio_switcher_view.h"

#include "tools/audio_switcher/page/devices_section.h"
#include "tools/audio_switcher/page/settings_section.h"
#include "tools/audio_switcher/page/setups_groups.h"
#include "tools/audio_switcher/page/setups_section.h"
#include "tools/audio_switcher/processing/sound_processing_section.h"

#include "platform/alerts/alerts.h"

#include "kit/ui/notices.h"
#include "kit/ui/shell_cards.h"
#include "kit/ui/tool_cards.h"
#include "kit/ui/widgets.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace vantrel {

QString audioPageStatusText(const AudioSwitcherStore& store) {
    const auto& settings = store.settings();
    if (!settings.isOn) return QStringLiteral("Off");
    const auto& snap = store.snapshot();
    if (!snap.isLoaded) return QStringLiteral("On \u00B7 Reading your audio devices\u2026");
    QStringList parts{QStringLiteral("On")};
    const auto output = snap.defaultDevice(AudioRoute::output);
    parts << QStringLiteral("Output: ") + (output ? store.displayName(*output) : QStringLiteral("none"));
    if (const auto setup = store.currentSetup()) parts << QStringLiteral("Setup: ") + setup->name;
    if (const auto mics = store.micStatusText()) parts << *mics;
    if (settings.appOptions.allMuted) {
        parts << QStringLiteral("Apps muted");
    } else {
        const int n = store.adjustedAppCount();
        if (n == 1) parts << QStringLiteral("1 app adjusted");
        else if (n > 1) parts << QString::number(n) + QStringLiteral(" apps adjusted");
    }
    return parts.join(QStringLiteral(" \u00B7 "));
}

QString audioSectionTitle(AudioControlSection section) {
    switch (section) {
    case AudioControlSection::devices: return QStringLiteral("Devices");
    case AudioControlSection::appMixer: return QStringLiteral("App Mixer");
    case AudioControlSection::soundProcessing: return QStringLiteral("Sound Processing");
    case AudioControlSection::setups: return QStringLiteral("Setups");
    case AudioControlSection::settings: return QStringLiteral("Settings");
    }
    return {};
}

int audioSectionMaximumWidth(AudioControlSection section) {
    return section == AudioControlSection::setups || section == AudioControlSection::settings ? 820 : 1080;
}

PartialApplyAlert partialApplyAlert(const AudioSwitcherStore::PartialConfirmation& confirmation) {
    return {confirmation.preset.name + QStringLiteral(" can't be applied in full"),
            confirmation.plan.problemText() + QStringLiteral(" The other routes can be switched without it."),
            {QStringLiteral("Apply ") + confirmation.plan.routesText(), QStringLiteral("Cancel")}};
}

namespace {
const DynamicColor& toolColor() {
    static const DynamicColor color = DynamicColor::fixed(QColor(194, 48, 106));
    return color;
}
} // namespace

AudioSwitcherView::AudioSwitcherView(AudioSwitcherStore& store, const ViewEnvironment& environment,
                                     AudioControlPageState* page, QWidget* parent)
    : QWidget(parent), m_store(&store), m_environment(environment), m_page(page ? *page : AudioControlPageState::shared()) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* headerBlock = new QWidget(this);
    auto* block = new QVBoxLayout(headerBlock);
    block->setContentsMargins(24, 14, 24, 8);
    block->setSpacing(10);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(new TintedIcon(QStringLiteral("speaker.wave.2"), toolColor(), 34, headerBlock));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(8);
    titleLine->addWidget(new ToolTitle(ToolID::audioSwitcher, textFont(TextStyle::title2, QFont::Bold), environment, headerBlock),
                         0, Qt::AlignBaseline);
    m_status = new TextLabel(QString(), TextStyle::callout, Tone::secondary, headerBlock);
    m_status->setObjectName(QStringLiteral("audioStatus"));
    m_status->setOneLine(Qt::ElideRight);
    titleLine->addWidget(m_status, 1, Qt::AlignBaseline);
    texts->addLayout(titleLine);
    auto* subtitle = new TextLabel(QStringLiteral("Manage your devices and every app's sound."), TextStyle::callout,
                                   Tone::secondary, headerBlock);
    subtitle->setOneLine(Qt::ElideRight);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    row->addSpacing(8);
    m_showSwitcher = new KitButton(QStringLiteral("Show Switcher"), ButtonStyle::standard, headerBlock);
    m_showSwitcher->setAccessibleName(QStringLiteral("Show Switcher"));
    m_showSwitcher->setToolTip(QStringLiteral("Opens the compact switcher, as its menu bar icon and shortcut do"));
    connect(m_showSwitcher, &QPushButton::clicked, this, [this] {
        if (m_store && m_store->isRunning()) m_store->showPanel();
    });
    row->addWidget(m_showSwitcher);
    m_soundSettings = new KitButton(QStringLiteral("Open Sound Settings"), ButtonStyle::standard, headerBlock);
    m_soundSettings->setAccessibleName(QStringLiteral("Open Sound Settings"));
    m_soundSettings->setToolTip(QStringLiteral("Opens Sound in System Settings"));
    connect(m_soundSettings, &QPushButton::clicked, this, [this] {
        if (m_store) m_store->openSoundSettings();
    });
    row->addWidget(m_soundSettings);
    m_switch = new ToggleSwitch(ToggleSwitch::Size::regular, headerBlock);
    m_switch->setAccessibleName(QStringLiteral("Audio Control"));
    m_switch->setToolTip(QStringLiteral("Switch devices, mix apps and use Audio Control's shortcuts, with the window closed too"));
    QPointer<AudioSwitcherStore> weak(&store);
    m_switch->bind(Binding<bool>{[weak] { return weak && weak->settings().isOn; },
                                 [weak](bool on) {
                                     if (!weak) return;
                                     auto s = weak->settings();
                                     s.isOn = on;
                                     weak->setSettings(s);
                                 },
                                 &store});
    row->addWidget(m_switch);
    block->addLayout(row);
    std::vector<QVariant> tabs;
    for (const auto s : kAudioControlSections) tabs.emplace_back(int(s));
    AudioControlPageState* state = &m_page;
    m_tabs = new SectionTabs(
        tabs,
        Binding<QVariant>{[state] { return QVariant(int(state->section())); },
                          [state](QVariant v) { state->setSection(AudioControlSection(v.toInt())); }, state},
        QStringLiteral("Audio Control sections"), [](const QVariant& v) { return audioSectionTitle(AudioControlSection(v.toInt())); },
        headerBlock);
    auto* tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(-10, 0, 0, 0);
    tabRow->addWidget(m_tabs, 1);
    block->addLayout(tabRow);
    column->addWidget(headerBlock);
    auto* divider = new QFrame(this);
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette pal = divider->palette();
    pal.setColor(QPalette::Window, separatorColor(colorScheme(this)));
    divider->setPalette(pal);
    column->addWidget(divider);
    m_content = new QVBoxLayout;
    m_content->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_content, 1);

    makeSection = [this](AudioControlSection section) -> QWidget* {
        if (!m_store) return nullptr;
        switch (section) {
        case AudioControlSection::devices: {
            auto* devices = new AudioDevicesSection(*m_store);
            devices->openDisplayControl = [this] {
                if (m_environment.openPage) m_environment.openPage(ToolID::displayControl);
            };
            return devices;
        }
        case AudioControlSection::appMixer: return new AppMixerSection(*m_store, &m_page);
        case AudioControlSection::settings: return new AudioSettingsSection(*m_store);
        case AudioControlSection::setups: {
            auto* setups = new AudioSetupsSection(*m_store);
            setups->setups()->setAlerts(m_alerts);
            return setups;
        }
        case AudioControlSection::soundProcessing: return new SoundProcessingSection(*m_store);
        default: return nullptr;
        }
    };
    connect(&store, &AudioSwitcherStore::changed, this, &AudioSwitcherView::refresh);
    connect(&m_page, &AudioControlPageState::changed, this, &AudioSwitcherView::refresh);
    refresh();
}

void AudioSwitcherView::refresh() {
    if (!m_store) return;
    m_status->setText(audioPageStatusText(*m_store));
    m_showSwitcher->setEnabled(m_store->settings().isOn);
    m_switch->refresh();
    m_tabs->refresh();
    if (m_shown != m_page.section() || m_shownNotice != m_store->notice()) showSection();
    askAboutPartialSetup();
}

void AudioSwitcherView::setAlerts(Alerts* alerts) {
    m_alerts = alerts;
    for (auto* group : findChildren<SoundSetupsGroup*>()) group->setAlerts(alerts);
    askAboutPartialSetup();
}

void AudioSwitcherView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    askAboutPartialSetup();
}

void AudioSwitcherView::askAboutPartialSetup() {
    // The open panel asks with its own card; the page asks once it is closed.
    if (!m_store || !m_alerts || m_alertQueued || !isVisible() || m_store->isPanelOpen()) return;
    const auto& pending = m_store->partialConfirmation();
    if (!pending || pending->id == m_askedConfirmation) return;
    // Not from inside the store's signal: the alert runs its own loop.
    m_alertQueued = true;
    QTimer::singleShot(0, this, &AudioSwitcherView::runPartialAlert);
}

void AudioSwitcherView::runPartialAlert() {
    m_alertQueued = false;
    if (!m_store || !m_alerts || !isVisible() || m_store->isPanelOpen()) return;
    const auto pending = m_store->partialConfirmation();
    if (!pending || pending->id == m_askedConfirmation) return;
    m_askedConfirmation = pending->id;
    const PartialApplyAlert alert = partialApplyAlert(*pending);
    AlertRequest request;
    request.style = AlertStyle::warning;
    request.messageText = alert.title;
    request.informativeText = alert.message;
    request.buttons = alert.buttons;
    const int answer = m_alerts->runModal(request);
    // Answered for a confirmation the store has since replaced or dropped: nothing to do.
    if (!m_store || m_store->partialConfirmation() != pending) return;
    if (answer == 0) m_store->applyConfirmed(pending->preset, pending->plan);
    else m_store->clearPartialConfirmation(); // Cancel, or the alert closed another way
}

void AudioSwitcherView::showSection() {
    const auto section = m_page.section();
    m_shown = section;
    if (m_shownNotice != m_store->notice() || m_cache.empty()) {
        // A new notice: every section is made again with it.
        m_shownNotice = m_store->notice();
        for (auto& [s, widget] : m_cache) {
            m_content->removeWidget(widget);
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        m_cache.clear();
        m_section = nullptr;
    }
    if (m_section) m_section->hide();
    if (const auto it = m_cache.find(section); it != m_cache.end()) {
        m_section = it->second;
        // Each visit starts at the top, as a fresh scroll view would.
        if (auto* scroll = qobject_cast<QScrollArea*>(m_section)) scroll->verticalScrollBar()->setValue(0);
        m_notices = m_section->findChild<NoticeStack*>();
        m_section->show();
        return;
    }
    m_notices = new NoticeStack;
    if (const auto& notice = m_store->notice()) {
        QPointer<AudioSwitcherStore> weak(m_store);
        m_notices->addNotice(new ToolNotice(ToolNotice::Kind::warning, std::nullopt, notice->text, std::nullopt, std::nullopt, [weak] {
            if (weak) weak->clearNotice();
        }));
    }
    QWidget* view = makeSection ? makeSection(section) : nullptr;
    if (!view) {
        view = new TextLabel(audioSectionTitle(section), TextStyle::body, Tone::secondary);
    }
    auto* stack = new QWidget;
    stack->setMaximumWidth(audioSectionMaximumWidth(section));
    auto* v = new QVBoxLayout(stack);
    v->setContentsMargins(24, 16, 24, 20);
    v->setSpacing(10);
    v->addWidget(m_notices);
    v->addWidget(view, section == AudioControlSection::appMixer ? 1 : 0);
    if (section != AudioControlSection::appMixer) v->addStretch(1);
    auto* centred = new QWidget;
    auto* h = new QHBoxLayout(centred);
    h->setContentsMargins(0, 0, 0, 0);
    h->addStretch(1);
    h->addWidget(stack, 1000);
    h->addStretch(1);
    stack->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    if (section == AudioControlSection::appMixer) {
        m_section = centred;
    } else {
        auto* scroll = new QScrollArea;
        scroll->setObjectName(QStringLiteral("sectionScroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidget(centred);
        m_section = scroll;
    }
    m_section->setProperty("section", rawValue(section));
    m_cache[section] = m_section;
    m_content->addWidget(m_section, 1);
}

void AudioSwitcherView::updateHeaderForm(int width) {
    // The titled buttons need room for the title and status; below that, icons only.
    const bool iconsOnly = width < 760;
    if (iconsOnly == m_iconsOnly) return;
    m_iconsOnly = iconsOnly;
    // Titles only, or icons only: never both.
    m_showSwitcher->setSymbol(iconsOnly ? QStringLiteral("menubar.arrow.up.rectangle") : QString());
    m_soundSettings->setSymbol(iconsOnly ? QStringLiteral("gear") : QString());
    m_showSwitcher->setIconOnly(iconsOnly);
    m_soundSettings->setIconOnly(iconsOnly);
}

void AudioSwitcherView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateHeaderForm(event->size().width());
}

} // namespace vantrel
