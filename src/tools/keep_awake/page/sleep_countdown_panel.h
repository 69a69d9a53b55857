#pragma once

#include <QWidget>
#include <functional>
#include <memory>

namespace vantrel {

class KitButton;
class MainLoop;
class PanelFader;
class WindowServer;
class SleepCountdown;
class TextLabel;

// What the countdown's panels need around them; each part may be missing
// (no fades, no capture exclusion).
struct SleepCountdownSurroundings {
    MainLoop* loop = nullptr;
    std::function<bool()> reduceMotion;
    WindowServer* windows = nullptr;
};

// The small floating panel of the sleep countdown: what finished, the seconds
// left, Cancel (also Escape) and Sleep Now. Its buttons act only for the
// countdown that showed it.
class SleepCountdownPanel final : public QWidget {
    Q_OBJECT
public:
    using Surroundings = SleepCountdownSurroundings;

    explicit SleepCountdownPanel(SleepCountdown& countdown, QWidget* parent = nullptr);
    SleepCountdownPanel(SleepCountdown& countdown, const Surroundings& surroundings, QWidget* parent = nullptr);
    ~SleepCountdownPanel() override;
    void refresh();
    KitButton* cancelButton() const { return m_cancel; }
    KitButton* sleepNowButton() const { return m_sleepNow; }
    TextLabel* secondsLabel() const { return m_seconds; }

    // Fades in over 0.25 s or out over 0.2 s, then runs `done`; at once with
    // Reduce Motion or without a loop.
    void fadeTo(double target, std::function<void()> done = {});
    bool isFading() const;

    // Shows a panel for each start of the countdown, top right of the screen
    // under the pointer, faded in; each close fades it out and drops it.
    static void attach(SleepCountdown& countdown, Surroundings surroundings = Surroundings());

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    SleepCountdown& m_countdown;
    int m_generation;
    TextLabel* m_title;
    TextLabel* m_seconds;
    KitButton* m_cancel;
    KitButton* m_sleepNow;
    std::function<bool()> m_reduceMotion;
    bool m_clicked = false; // shown without taking the keyboard; a click gives it
    std::unique_ptr<PanelFader> m_fader;
};

} // namespace vantrel
