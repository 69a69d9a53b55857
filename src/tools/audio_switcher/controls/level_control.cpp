#include "tools/audio_switcher/controls/level_control.h"

#include "kit/ui/brand_colors.h"
#include "kit/ui/symbols.h"
#include "kit/ui/widgets.h"

#include <QHBoxLayout>
#include <QSlider>
#include <QToolButton>
#include <cmath>

namespace vantrel {

namespace {
constexpr int kSliderSteps = 1000;
}

QString levelPercentText(double value) {
    return QString::number(std::lround(value * 100.0)) + QLatin1Char('%');
}

LevelControlModel levelControlModel(const AudioSnapshot& snapshot, AudioDirection direction, const QString& displayName) {
    LevelControlModel m;
    const AudioRoute route = direction == AudioDirection::input ? AudioRoute::input : AudioRoute::output;
    const auto device = snapshot.defaultDevice(route);
    if (!device) return m;
    const bool input = direction == AudioDirection::input;
    const LevelState& level = input ? snapshot.inputLevels : snapshot.outputLevels;
    m.volume = level.volume;
    m.sliderLabel = input ? QStringLiteral("Input level") : QStringLiteral("Output volume");
    m.muteIsButton = level.muteSettable && level.isMuted.has_value();
    m.isMuted = m.muteIsButton && *level.isMuted;
    const QString plain = input ? QStringLiteral("mic.fill") : QStringLiteral("speaker.wave.2.fill");
    if (m.muteIsButton) {
        m.muteSymbol = m.isMuted ? (input ? QStringLiteral("mic.slash.fill") : QStringLiteral("speaker.slash.fill")) : plain;
        m.muteTitle = m.isMuted ? QStringLiteral("Unmute") : QStringLiteral("Mute");
        if (input)
            m.muteHelp = m.isMuted ? QStringLiteral("Unmute the microphone (on the device)") : QStringLiteral("Mute the microphone (on the device)");
        else
            m.muteHelp = m.isMuted ? QStringLiteral("Unmute the output") : QStringLiteral("Mute the output");
    } else {
        m.muteSymbol = plain;
    }
    if (level.volumeSettable && level.volume) {
        m.form = LevelControlModel::Form::slider;
    } else if (m.muteIsButton) {
        m.form = LevelControlModel::Form::muteAndNote;
        m.note = displayName + (input ? QStringLiteral(" sets its own input level.") : QStringLiteral(" has a fixed volume."));
    } else {
        m.form = LevelControlModel::Form::note;
        if (input)
            m.note = displayName + QStringLiteral(" sets its own input level.");
        else if (device->transport == AudioTransport::hdmi || device->transport == AudioTransport::displayPort)
            m.note = displayName + QStringLiteral(" has a fixed volume here. Change the monitor's own speaker level in Display Control.");
        else
            m.note = displayName + QStringLiteral(" has a fixed volume. Change it on the device or its remote.");
    }
    return m;
}

AudioLevelControl::AudioLevelControl(AudioSwitcherStore& store, AudioDirection direction, QWidget* parent)
    : QWidget(parent), m_store(&store), m_direction(direction) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_mute = new QToolButton(this);
    m_mute->setAutoRaise(true);
    m_mute->setFixedSize(20, 20);
    m_mute->setIconSize(QSize(16, 16));
    connect(m_mute, &QToolButton::clicked, this, [this] {
        if (m_store) m_store->setMuted(!m_model.isMuted, m_direction);
    });
    row->addWidget(m_mute);
    m_plainSymbol = new SymbolView(QString(), 14, this);
    m_plainSymbol->setFixedSize(20, 20);
    m_plainSymbol->setTone(Tone::secondary);
    row->addWidget(m_plainSymbol);
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setRange(0, kSliderSteps);
    m_slider->setMinimumWidth(80);
    row->addWidget(m_slider, 1);
    m_percent = new TextLabel(QString(), TextStyle::caption, Tone::secondary, this);
    m_percent->setFixedWidth(34);
    m_percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(m_percent);
    m_note = new TextLabel(QString(), TextStyle::caption, Tone::secondary, this);
    m_note->setWraps(true);
    row->addWidget(m_note, 1);

    connect(m_slider, &QSlider::sliderPressed, this, [this] { m_drag.setEditing(true); });
    connect(m_slider, &QSlider::sliderReleased, this, [this] {
        m_drag.setEditing(false);
        refresh();
    });
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        if (m_settingSlider || !m_store) return;
        const float v = float(value) / kSliderSteps;
        m_drag.write(v);
        m_percent->setText(levelPercentText(v));
        m_store->setVolume(v, m_direction);
    });
    connect(&store, &AudioSwitcherStore::changed, this, &AudioLevelControl::refresh);
    refresh();
}

void AudioLevelControl::refresh() {
    if (!m_store) return;
    const AudioRoute route = m_direction == AudioDirection::input ? AudioRoute::input : AudioRoute::output;
    const auto device = m_store->snapshot().defaultDevice(route);
    m_model = levelControlModel(m_store->snapshot(), m_direction, device ? m_store->displayName(*device) : QString());
    if (m_model.volume != m_lastVolume) {
        if (m_lastVolume.has_value() || !m_model.volume.has_value()) m_drag.volumeChanged();
        m_lastVolume = m_model.volume;
    }
    using Form = LevelControlModel::Form;
    setVisible(m_model.form != Form::hidden);
    const bool withMute = m_model.form == Form::slider || m_model.form == Form::muteAndNote;
    m_mute->setVisible(withMute && m_model.muteIsButton);
    m_plainSymbol->setVisible(withMute && !m_model.muteIsButton);
    m_slider->setVisible(m_model.form == Form::slider);
    m_percent->setVisible(m_model.form == Form::slider);
    m_note->setVisible(m_model.form == Form::muteAndNote || m_model.form == Form::note);
    m_note->setText(m_model.note);
    const ColorScheme scheme = colorScheme(this);
    if (m_model.muteIsButton) {
        const QColor color = m_model.isMuted ? brand::danger().resolve(scheme) : toneColor(Tone::secondary, scheme);
        m_mute->setIcon(QIcon(symbolPixmap(m_model.muteSymbol, 16, color, 2.0)));
        m_mute->setToolTip(m_model.muteHelp);
        m_mute->setAccessibleName(m_model.muteTitle);
    }
    m_plainSymbol->setSymbol(m_model.muteSymbol);
    m_slider->setAccessibleName(m_model.sliderLabel);
    if (m_model.form == Form::slider) {
        const float shown = m_drag.shown(*m_model.volume);
        if (!m_drag.isEditing) {
            m_settingSlider = true;
            m_slider->setValue(int(std::lround(shown * kSliderSteps)));
            m_settingSlider = false;
        }
        m_percent->setText(levelPercentText(shown));
    }
}

} // namespace vantrel
