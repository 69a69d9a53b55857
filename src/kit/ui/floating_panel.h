#pragma once

// The frameless, non-activating, stay-on-top panels of the toast and the HUD,
// with fades that run on the main loop.

#include "kit/base/main_loop.h"

#include <QWidget>
#include <functional>

class QScreen;

namespace vantrel {

// The screen whose area holds the pointer, else the primary screen; null only
// when there is no screen at all.
QScreen* screenUnderPointer();

// A floating panel: no frame, never takes focus, stays above other windows,
// titled "Vantrel". `passesClicks` makes it transparent for input.
class FloatingPanel : public QWidget {
    Q_OBJECT
public:
    explicit FloatingPanel(bool passesClicks, QWidget* parent = nullptr);
    bool passesClicks() const { return m_passesClicks; }

    // The content view; the previous one is deleted.
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }
    // The content's preferred size, at most `maxWidth` wide when given.
    QSize fittingSize(int maxWidth = -1) const;

    // The last text announced for assistive technologies, and its priority.
    void announce(const QString& text, int priority);
    QString lastAnnouncement() const { return m_announcement; }
    int lastAnnouncementPriority() const { return m_announcementPriority; }

private:
    bool m_passesClicks;
    QWidget* m_content = nullptr;
    QString m_announcement;
    int m_announcementPriority = 0;
};

// Animates a panel's opacity on the main loop.
class PanelFader {
public:
    PanelFader(QWidget* panel, MainLoop& loop) : m_panel(panel), m_loop(loop) {}
    ~PanelFader() { m_timer.reset(); }

    // Moves the opacity to `target` over `seconds`, then runs `done`.
    void fadeTo(double target, double seconds, std::function<void()> done = {});
    void stop() { m_timer.reset(); }
    bool isFading() const { return m_timer.isActive(); }

private:
    QWidget* m_panel;
    MainLoop& m_loop;
    ScopedTimer m_timer;
};

// Shows a panel in front: at once with reduce motion, else fading in unless
// it is already fully shown.
void presentPanel(FloatingPanel& panel, PanelFader& fader, bool reduceMotion);

} // namespace vantrel
