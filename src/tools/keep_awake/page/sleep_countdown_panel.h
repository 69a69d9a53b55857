#pragma once

#include <QWidget>

namespace vantrel {

class KitButton;
class SleepCountdown;
class TextLabel;

// The small floating panel of the sleep countdown: what finished, the seconds
// left, Cancel (also Escape) and Sleep Now. Its buttons act only for the
// countdown that showed it.
class SleepCountdownPanel final : public QWidget {
    Q_OBJECT
public:
    explicit SleepCountdownPanel(SleepCountdown& countdown, QWidget* parent = nullptr);
    void refresh();
    KitButton* cancelButton() const { return m_cancel; }
    KitButton* sleepNowButton() const { return m_sleepNow; }
    TextLabel* secondsLabel() const { return m_seconds; }

    // Shows a panel for each start of the countdown, top right of the screen under the pointer.
    static void attach(SleepCountdown& countdown);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    SleepCountdown& m_countdown;
    int m_generation;
    TextLabel* m_title;
    TextLabel* m_seconds;
    KitButton* m_cancel;
    KitButton* m_sleepNow;
};

} // namespace vantrel
