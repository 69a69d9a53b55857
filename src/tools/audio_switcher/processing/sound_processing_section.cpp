#include "tools/audio_switcher/processing/sound_processing_section.h"

#include "tools/audio_switcher/controls/app_controls.h"
#include "tools/audio_switcher/processing/headphone_correction_card.h"
#include "tools/audio_switcher/processing/processing_cards.h"

#include "platform/permissions/system_permissions.h"

#include "kit/ui/notices.h"
#include "kit/ui/widgets.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <cmath>

namespace vantrel {

std::optional<AppAudioProblem> processingCardProblem(bool supportsAppAudio, bool flag,
                                                     const std::optional<SystemAudioAccess>& state) {
    if (!supportsAppAudio || !flag || !state) return std::nullopt;
    switch (*state) {
    case SystemAudioAccess::granted: return std::nullopt;
    case SystemAudioAccess::denied: return AppAudioProblem{AppAudioProblem::Kind::denied, {}};
    case SystemAudioAccess::notAsked: return AppAudioProblem{AppAudioProblem::Kind::needsPermission, {}};
    }
    return std::nullopt;
}

const std::vector<float>& duckLevelChoices() {
    static const std::vector<float> levels = {0.1f, 0.2f, 0.3f, 0.5f};
    return levels;
}

QString duckLevelTitle(float level) {
    // Cut to a whole number; the tolerance keeps a float a hair under 0.3 at "30%".
    return QString::number(int(std::floor(double(level) * 100.0 + 1e-4))) + QLatin1Char('%');
}

std::optional<SystemAudioAccess> systemAudioAccessFromText(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    if (*text == QLatin1String("granted")) return SystemAudioAccess::granted;
    if (*text == QLatin1String("denied")) return SystemAudioAccess::denied;
    if (*text == QLatin1String("notAsked")) return SystemAudioAccess::notAsked;
    return std::nullopt;
}

namespace {

Binding<bool> optionBinding(AudioSwitcherStore& store, bool AppAudioOptions::*flag, void (AudioSwitcherStore::*set)(bool)) {
    QPointer<AudioSwitcherStore> weak(&store);
    return Binding<bool>{[weak, flag] { return weak && weak->settings().appOptions.*flag; },
                         [weak, set](bool on) {
                             if (weak) (weak.data()->*set)(on);
                         },
                         &store};
}

} // namespace

SoundProcessingSection::SoundProcessingSection(AudioSwitcherStore& store, QWidget* parent) : QWidget(parent), m_store(&store) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    m_statusSlot = new QVBoxLayout;
    m_statusSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_statusSlot);

    m_shortcutNote = makeProcessingNote(QString());
    m_night = new ProcessingCard(store, QStringLiteral("Night Mode"), QStringLiteral("moon.fill"),
                                 QStringLiteral("Turns loud peaks down and makes quiet sounds clearer, in every app."),
                                 ProcessingPictureKind::nightMode,
                                 optionBinding(store, &AppAudioOptions::nightMode, &AudioSwitcherStore::setNightMode), m_shortcutNote);
    m_night->setObjectName(QStringLiteral("nightCard"));
    m_loudness = new ProcessingCard(store, QStringLiteral("Match Loudness"), QStringLiteral("equal.circle"),
                                    QStringLiteral("Brings different apps to about the same listening level."),
                                    ProcessingPictureKind::loudness,
                                    optionBinding(store, &AppAudioOptions::loudnessMatch, &AudioSwitcherStore::setLoudnessMatch));
    m_loudness->setObjectName(QStringLiteral("loudnessCard"));

    auto* duckExtra = new QWidget;
    auto* duckColumn = new QVBoxLayout(duckExtra);
    duckColumn->setContentsMargins(0, 0, 0, 0);
    duckColumn->setSpacing(10);
    m_duckRow = new QWidget(duckExtra);
    m_duckRow->setObjectName(QStringLiteral("duckLevelRow"));
    auto* duckRow = new QHBoxLayout(m_duckRow);
    duckRow->setContentsMargins(0, 0, 0, 0);
    duckRow->addWidget(new TextLabel(QStringLiteral("Play other apps at"), TextStyle::callout, Tone::primary, m_duckRow));
    duckRow->addStretch(1);
    duckRow->addSpacing(8);
    m_duckLevel = new QComboBox(m_duckRow);
    m_duckLevel->setAccessibleName(QStringLiteral("Play other apps at"));
    m_duckLevel->setFont(textFont(TextStyle::callout));
    for (const float level : duckLevelChoices()) m_duckLevel->addItem(duckLevelTitle(level), double(level));
    m_duckLevel->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    QPointer<AudioSwitcherStore> weak(&store);
    connect(m_duckLevel, &QComboBox::activated, this, [this, weak](int index) {
        if (!weak || index < 0) return;
        auto s = weak->settings();
        s.appOptions.duckLevel = duckLevelChoices()[std::size_t(index)];
        weak->setSettings(s);
    });
    duckRow->addWidget(m_duckLevel);
    duckColumn->addWidget(m_duckRow);
    duckColumn->addWidget(makeProcessingNote(QStringLiteral("Vantrel sees only that an app has the microphone open. It never listens to it."),
                                             duckExtra));
    m_ducking = new ProcessingCard(store, QStringLiteral("Lower Other Apps During Calls"), QStringLiteral("phone.fill"),
                                   QStringLiteral("While an app uses the microphone, the others play quieter, then come back gradually."),
                                   ProcessingPictureKind::ducking,
                                   optionBinding(store, &AppAudioOptions::ducksDuringCalls, &AudioSwitcherStore::setDucksDuringCalls),
                                   duckExtra);
    m_ducking->setObjectName(QStringLiteral("duckingCard"));
    m_correction = new HeadphoneCorrectionCard(store);

    column->addWidget(new ProcessingColumns(560, m_night, m_loudness, this));
    column->addWidget(new ProcessingColumns(560, m_ducking, m_correction, this));

    // The page's fact row, without its side insets.
    auto* fact = new QWidget(this);
    fact->setObjectName(QStringLiteral("processingFact"));
    auto* factRow = new QHBoxLayout(fact);
    factRow->setContentsMargins(0, 9, 0, 9);
    factRow->setSpacing(6);
    auto* lock = new SymbolView(QStringLiteral("lock.shield"), 13, fact);
    lock->setTone(Tone::secondary);
    factRow->addWidget(lock, 0, Qt::AlignTop);
    auto* factText = new TextLabel(QStringLiteral("These change sound as it plays, through System Audio Recording, which macOS asks for the "
                                                  "first time you turn one on. Nothing is recorded or saved. Switching devices needs no permission."),
                                   TextStyle::callout, Tone::secondary, fact);
    factText->setWraps(true);
    factRow->addWidget(factText, 1);
    column->addWidget(fact);
    column->addStretch(1);

    connect(&store, &AudioSwitcherStore::changed, this, &SoundProcessingSection::storeChanged);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) refreshPermission();
    });
    m_lastProblem = store.appAudioProblem();
    refresh();
}

void SoundProcessingSection::refreshPermission() {
    if (!m_store) return;
    // The read only asks for the present answer; it never prompts.
    if (const auto state = systemAudioAccessFromText(m_store->readSystemAudioAccess())) m_store->setSystemAudioState(*state);
}

void SoundProcessingSection::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refreshPermission();
}

void SoundProcessingSection::storeChanged() {
    if (!m_store) return;
    refresh();
    // Each new, changed or cleared problem may come from a changed answer: read it again.
    const auto problem = m_store->appAudioProblem();
    if (problem != m_lastProblem) {
        m_lastProblem = problem;
        refreshPermission();
    }
}

void SoundProcessingSection::refresh() {
    if (!m_store) return;
    const auto& options = m_store->settings().appOptions;
    const bool supports = m_store->supportsAppAudio();
    const auto problem = m_store->appAudioProblem();

    // The status line: the recorded problem, else the older-system notice, else nothing.
    const int status = problem ? 1 : !supports ? 2 : 0;
    if (status != m_shownStatus || problem != m_shownProblem) {
        m_shownStatus = status;
        m_shownProblem = problem;
        if (m_status) {
            m_status->hide();
            m_status->deleteLater();
            m_status = nullptr;
        }
        if (problem) {
            m_status = new AppAudioProblemRow(*m_store, *problem, false, std::nullopt, this);
        } else if (!supports) {
            m_status = new ToolNotice(ToolNotice::Kind::info, std::nullopt,
                                      QStringLiteral("Sound processing needs macOS 14.2 or later. Switching devices works on this Mac."));
        }
        if (m_status) {
            m_status->setObjectName(QStringLiteral("processingStatus"));
            m_statusSlot->addWidget(m_status);
            m_status->show();
        }
    }

    const auto state = m_store->systemAudioState();
    m_night->refresh(processingCardProblem(supports, options.nightMode, state));
    m_loudness->refresh(processingCardProblem(supports, options.loudnessMatch, state));
    m_ducking->refresh(processingCardProblem(supports, options.ducksDuringCalls, state));

    m_shortcutNote->setVisible(options.nightModeShortcut.has_value());
    m_shortcutNote->setText(options.nightModeShortcut ? QStringLiteral("Shortcut: ") + options.nightModeShortcut->displayString()
                                                      : QString());
    m_duckRow->setVisible(options.ducksDuringCalls);
    const auto& levels = duckLevelChoices();
    int index = -1;
    for (std::size_t i = 0; i < levels.size(); ++i)
        if (std::abs(levels[i] - options.duckLevel) < 1e-4f) index = int(i);
    {
        const QSignalBlocker block(m_duckLevel);
        m_duckLevel->setCurrentIndex(index);
    }
}

} // namespace vantrel
