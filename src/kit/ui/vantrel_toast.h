#pragma once

// The app's toasts: one short line with a symbol, an optional action and a
// close button, in a floating panel just below the top of a screen. All toasts
// go through one VantrelToast, which owns the panel and the queue.

#include "kit/base/main_loop.h"
#include "kit/ui/look.h"
#include "kit/ui/toast_queue.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <functional>
#include <memory>

namespace vantrel {

class FloatingPanel;
class PanelFader;
class KitButton;
class TextLabel;

struct ToastAction {
    QString title;
    std::function<void()> run;
};

struct ToastMessage {
    QString text;
    QString symbol;
    std::optional<ToastAction> action;
    QPointer<QScreen> screen; // none: the screen under the pointer
};

// The toast's content: symbol, wrapped text, optional action, close button,
// on a capsule.
class ToastNoticeView : public QWidget {
    Q_OBJECT
public:
    ToastNoticeView(const ToastMessage& message, bool reduceTransparency, std::function<void()> action,
                    std::function<void()> dismiss, QWidget* parent = nullptr);
    KitButton* actionButton() const { return m_actionButton; }
    KitButton* closeButton() const { return m_closeButton; }
    TextLabel* textLabel() const { return m_text; }
    bool isOpaque() const { return m_reduceTransparency; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_reduceTransparency;
    TextLabel* m_text = nullptr;
    KitButton* m_actionButton = nullptr;
    KitButton* m_closeButton = nullptr;
};

class VantrelToast : public QObject {
    Q_OBJECT
public:
    using Message = ToastMessage;
    using Queue = ToastQueue<ToastMessage>;

    // `screenUnderPointer` finds the screen for a message without one
    // (the default asks the desktop); `preferences` may change while running.
    explicit VantrelToast(MainLoop& loop, const DisplayPreferences* preferences = nullptr,
                          std::function<QScreen*()> screenUnderPointer = {}, QObject* parent = nullptr);
    ~VantrelToast() override;

    void show(const Message& message, ToastPriority priority, std::optional<QString> source, bool staysUntilHidden);
    void dismiss(const std::optional<QString>& source = std::nullopt);
    // Takes a source's toasts off the queue (see ToastQueue::withdraw).
    void withdraw(const std::optional<QString>& source) { dismiss(source); }

    const Queue& queue() const { return m_queue; }
    // The panel, once the first toast was presented.
    FloatingPanel* panel() const { return m_panel; }
    ToastNoticeView* noticeView() const;
    bool isPanelVisible() const;

    // Where a toast of this fitting size goes in a screen's visible area.
    static QRect frameFor(QSize fitting, const QRect& visible);

private:
    void apply(const std::vector<Queue::Effect>& effects);
    void present(const ToastTicket& ticket, const Message& message);
    void endIfCurrent(std::int64_t generation);
    void orderOut();
    bool reduceMotion() const { return m_preferences && m_preferences->reduceMotion; }

    MainLoop& m_loop;
    const DisplayPreferences* m_preferences;
    std::function<QScreen*()> m_screenUnderPointer;
    Queue m_queue;
    FloatingPanel* m_panel = nullptr;
    std::unique_ptr<PanelFader> m_fader;
    ScopedTimer m_hideTask;
};

} // namespace vantrel
