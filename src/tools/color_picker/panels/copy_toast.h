#pragma once

#include "kit/base/main_loop.h"
#include "kit/ui/floating_panel.h"
#include "platform/displays/display_server.h"
#include "tools/color_picker/picking/color_picker_store.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QLabel;

namespace vantrel {

class WorkspaceNotices;

// Where the toast goes for a point in screen coordinates (y up): below right of the point,
// flipped left or up at the visible frame's edges, then kept 8 pt inside it.
QRectF copyToastFrame(QPointF point, QSizeF size, const std::vector<Screen>& screens, const std::optional<Screen>& mainScreen);

// The toast's content: swatch, title and the copied text on a dark capsule.
class CopyToastContent final : public QWidget {
    Q_OBJECT
public:
    explicit CopyToastContent(QWidget* parent = nullptr);
    void fill(const QString& value, const std::optional<ColorValue>& color, const QString& title, bool failed);
    QString titleText() const;
    QString valueText() const;
    bool showsSwatch() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_swatch = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_value = nullptr;
    QString m_fullValue;
    std::optional<ColorValue> m_color;
};

// The copy confirmation beside the pointer: one window, never focused, clicks pass through;
// a new show replaces what is showing and restarts the 1.4 s (2.6 s failed) stay.
class CopyToast final : public CopyToastView {
public:
    // `notices` gives the Reduce Motion setting; without it the toast fades.
    CopyToast(MainLoop& loop, const DisplayServer* displays, const WorkspaceNotices* notices = nullptr);
    ~CopyToast() override;

    void show(const QString& value, const std::optional<ColorValue>& color, const QString& title, bool failed,
              QPointF at) override;

    // Made on the first show and kept.
    QWidget* panel() const { return m_panel.get(); }
    CopyToastContent* content() const { return m_content; }
    bool isShowing() const;
    // What assistive technologies were last asked to announce, and its priority.
    QString lastAnnouncement() const { return m_announcement; }
    int lastAnnouncementPriority() const { return m_announcementPriority; }

private:
    void hide();
    bool reduceMotion() const;

    MainLoop& m_loop;
    const DisplayServer* m_displays;
    std::unique_ptr<QWidget> m_panel;
    CopyToastContent* m_content = nullptr;
    ScopedTimer m_hide;
    const WorkspaceNotices* m_notices = nullptr;
    std::unique_ptr<PanelFader> m_fader;
    QString m_announcement;
    int m_announcementPriority = 0;
};

} // namespace vantrel
