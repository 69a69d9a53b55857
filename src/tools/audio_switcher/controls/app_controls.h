#pragma once

// One app's volume bar (0 to 200 %, snapping to 100 %) and the row that says
// why per-app sound is off.

#include "tools/audio_switcher/store/audio_switcher_store.h"

#include <QPointer>
#include <QWidget>
#include <functional>

namespace vantrel {

class TextLabel;
class KitButton;

// The bar's value for a pointer at `x` in a bar `width` wide.
float volumeBarValue(double x, double width);
// Accessibility: "135 percent"; one step of the adjustable bar.
QString volumeBarValueText(float value);
float volumeBarIncrement(float value);
float volumeBarDecrement(float value);
// The filled share of the track, and the fill's width (never under 4).
double volumeBarFillWidth(float value, double width);

class VolumeBar : public QWidget {
    Q_OBJECT
public:
    VolumeBar(AudioSwitcherStore& store, const QString& appID, float value, bool isMuted, bool compact,
              std::function<void(float)> onChange, QWidget* parent = nullptr);
    float value() const { return m_value; }
    void setValue(float value);
    void setMuted(bool muted);
    bool isMuted() const { return m_muted; }
    // Read once per meter tick: repaints only when the level moved.
    void updateMeter();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void pointerAt(double x);

    QPointer<AudioSwitcherStore> m_store;
    QString m_appID;
    float m_value;
    bool m_muted;
    bool m_compact;
    float m_meter = 0;
    int m_timer = 0;
    std::function<void(float)> m_onChange;
};

// "Allow…", "Open System Settings", "Try Again", or none.
std::optional<QString> appAudioProblemButton(AppAudioProblem::Kind kind);

class AppAudioProblemRow : public QWidget {
    Q_OBJECT
public:
    AppAudioProblemRow(AudioSwitcherStore& store, const AppAudioProblem& problem, bool compact,
                       const std::optional<QString>& message = std::nullopt, QWidget* parent = nullptr);
    TextLabel* messageLabel() const { return m_message; }
    KitButton* button() const { return m_button; }

private:
    TextLabel* m_message;
    KitButton* m_button = nullptr;
};

} // namespace vantrel
