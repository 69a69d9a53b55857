#pragma once

#include "tools/color_picker/panels/loupe_view.h"
#include "tools/color_picker/panels/multi_pick_bar.h"
#include "tools/color_picker/picking/pick_session.h"

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

class QKeyEvent;

namespace vantrel {

class DisplayServer;

// A key press in the pick's terms: the Mac key code for the keys the pick knows.
PickKey pickKeyFromQt(int key, Qt::KeyboardModifiers modifiers, const QString& text);

// The window over one covered screen: shows the frozen capture, carries the loupe while the
// pointer is over it and reports the screen's events to the session. Frameless, on top.
class PickOverlayView final : public QWidget {
    Q_OBJECT
public:
    PickOverlayView(std::uint32_t displayID, QRectF screenFrame, QImage image, double primaryHeight);

    void setSession(PickSession* session) { m_session = session; }
    std::uint32_t displayID() const { return m_displayID; }
    QRectF screenFrame() const { return m_screenFrame; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    // Tab belongs to the pick (formats), never to focus moves.
    bool focusNextPrevChild(bool) override { return false; }

private:
    void modifiersNow(Qt::KeyboardModifiers modifiers);

    PickSession* m_session = nullptr;
    std::uint32_t m_displayID;
    QRectF m_screenFrame;
    QImage m_image;
    std::optional<QPointF> m_lastGlobal;
};

// The windows of one pick, on the app's screens.
class PickOverlays final : public PickSurfaces {
public:
    explicit PickOverlays(const DisplayServer* displays);
    ~PickOverlays() override;

    void bind(PickSession* session) override;
    void showOverlays(const std::vector<CoveredScreen>& screens, std::optional<std::uint32_t> key) override;
    QSizeF applyLoupe(std::uint32_t displayID, double zoomSize, const LoupeContent& content) override;
    void placeLoupe(std::uint32_t displayID, QPointF origin) override;
    void showBar(const Screen& screen, std::function<void()> onUndo, std::function<void()> onDone) override;
    void updateBar(int count, const QString& paletteName) override;
    void announce(const QString& text, int priority) override;
    void beep() override;
    void close() override;

    const std::vector<QPointer<PickOverlayView>>& overlays() const { return m_overlays; }
    LoupeView* loupe() const { return m_loupe; }
    MultiPickBar* bar() const { return m_bar; }
    QString lastAnnouncement() const { return m_announcement; }
    int lastAnnouncementPriority() const { return m_priority; }

private:
    PickOverlayView* overlay(std::uint32_t displayID) const;

    const DisplayServer* m_displays;
    PickSession* m_session = nullptr;
    std::vector<QPointer<PickOverlayView>> m_overlays;
    QPointer<LoupeView> m_loupe;
    QPointer<MultiPickBar> m_bar;
    QString m_announcement;
    int m_priority = 0;
};

} // namespace vantrel
