#pragma once

// The volume (or input level) and mute of the default device of one direction:
// mute button, slider and percentage, or a note when the device sets its own level.

#include "tools/audio_switcher/store/audio_switcher_store.h"

#include <QPointer>
#include <QWidget>

class QSlider;
class QToolButton;

namespace vantrel {

class TextLabel;
class SymbolView;

// What the control shows for the snapshot's levels.
struct LevelControlModel {
    enum class Form : std::uint8_t { hidden, slider, muteAndNote, note };
    Form form = Form::hidden;
    bool muteIsButton = false; // else a plain symbol, whatever the mute state
    bool isMuted = false;
    QString muteSymbol;
    QString muteTitle; // the button's accessibility label
    QString muteHelp;
    std::optional<float> volume;
    QString note;
    QString sliderLabel;
};
LevelControlModel levelControlModel(const AudioSnapshot& snapshot, AudioDirection direction, const QString& displayName);
// 0.125 → "13%": whole percent, halves away from zero.
QString levelPercentText(double value);

// The slider's own value while the user moves it, so it follows the pointer
// and not the device's reported level.
struct LevelDragState {
    std::optional<float> dragging;
    bool isEditing = false;
    float shown(float volume) const { return dragging.value_or(volume); }
    void write(float value) { dragging = value; }
    void setEditing(bool editing) {
        isEditing = editing;
        if (!editing) dragging.reset();
    }
    void volumeChanged() {
        if (!isEditing) dragging.reset();
    }
};

class AudioLevelControl : public QWidget {
    Q_OBJECT
public:
    AudioLevelControl(AudioSwitcherStore& store, AudioDirection direction, QWidget* parent = nullptr);
    const LevelControlModel& model() const { return m_model; }
    const LevelDragState& dragState() const { return m_drag; }
    QSlider* slider() const { return m_slider; }
    QToolButton* muteButton() const { return m_mute; }
    TextLabel* percentLabel() const { return m_percent; }
    TextLabel* noteLabel() const { return m_note; }

private:
    void refresh();

    QPointer<AudioSwitcherStore> m_store;
    AudioDirection m_direction;
    LevelControlModel m_model;
    LevelDragState m_drag;
    std::optional<float> m_lastVolume;
    bool m_settingSlider = false;
    QToolButton* m_mute;
    SymbolView* m_plainSymbol;
    QSlider* m_slider;
    TextLabel* m_percent;
    TextLabel* m_note;
};

} // namespace vantrel
