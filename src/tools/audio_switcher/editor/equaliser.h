#pragma once

// The ten-band equaliser of an app: preset, reset and switch, the curve of the
// gains, ten band sliders and a caption.

#include "tools/audio_switcher/store/audio_switcher_store.h"

#include <QPainterPath>
#include <QPointer>
#include <QWidget>
#include <functional>

class QComboBox;

namespace vantrel {

class KitButton;
class ToggleSwitch;

inline constexpr float kEQLimit = 12.0f;

// "+6", "+2.5", "−3" (U+2212), "0" under 0.05.
QString eqValueLabel(float gain);
// "-3.0 decibels".
QString eqAccessibilityValue(float gain);
float eqStepUp(float gain);
float eqStepDown(float gain);
// The gain for a pointer at `y` in a slider `height` high: snaps to 0 within 0.6 dB, else to half decibels.
float eqSliderGain(double y, double height);
// The knob's centre for a gain.
double eqKnobY(float gain, double height);
// The curve's points: column centres of a row with `spacing`, +12 dB 4 points from the top.
std::vector<QPointF> eqCurvePoints(const std::vector<float>& gains, double width, double height, double spacing);
// The curve through the points (clamped Catmull-Rom), from the left edge to the right edge.
QPainterPath eqCurvePath(const std::vector<QPointF>& points, double width);
// Reset is off while the equaliser is off, flat and all zero.
bool eqResetEnabled(const EQSettings& eq);
// The presets the picker lists: custom only while it is the current one.
std::vector<EQPreset> eqPresetChoices(const EQSettings& eq);

class EQCurve : public QWidget {
    Q_OBJECT
public:
    EQCurve(std::vector<float> gains, bool isOn, double spacing, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<float> m_gains;
    bool m_on;
    double m_spacing;
};

class EQBandSlider : public QWidget {
    Q_OBJECT
public:
    EQBandSlider(float value, std::function<void(float)> onChange, QWidget* parent = nullptr);
    float value() const { return m_value; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    float m_value;
    std::function<void(float)> m_onChange;
};

class MixerEqualizer : public QWidget {
    Q_OBJECT
public:
    MixerEqualizer(AudioSwitcherStore& store, const QString& appID, const EQSettings& eq, QWidget* parent = nullptr);
    QComboBox* presetPicker() const { return m_preset; }
    KitButton* resetButton() const { return m_reset; }
    ToggleSwitch* onSwitch() const { return m_switch; }
    std::vector<EQBandSlider*> bands() const { return m_bands; }

private:
    QComboBox* m_preset;
    KitButton* m_reset;
    ToggleSwitch* m_switch;
    std::vector<EQBandSlider*> m_bands;
};

} // namespace vantrel
