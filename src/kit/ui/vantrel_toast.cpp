#include "kit/ui/vantrel_toast.h"

#include "kit/base/clock.h"
#include "kit/ui/floating_panel.h"
#include "kit/ui/widgets.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace vantrel {

ToastNoticeView::ToastNoticeView(const ToastMessage& message, bool reduceTransparency, std::function<void()> action,
                                 std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent), m_reduceTransparency(reduceTransparency) {
    setObjectName(QStringLiteral("toastNotice"));
    auto* row = new QHBoxLayout(this);
    // Outer padding 8, then the capsule's own padding.
    row->setContentsMargins(8 + 14, 8 + 10, 8 + 14, 8 + 10);
    row->setSpacing(10);

    auto* symbol = new SymbolView(message.symbol, 16, this);
    symbol->setMulticolor(true);
    symbol->setTone(Tone::primary);
    row->addWidget(symbol, 0, Qt::AlignVCenter);

    m_text = new TextLabel(message.text, TextStyle::callout, Tone::primary, this);
    m_text->setObjectName(QStringLiteral("toastText"));
    m_text->setWraps(true);
    m_text->setMaximumWidth(360);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    row->addWidget(m_text, 1, Qt::AlignVCenter);

    if (message.action) {
        m_actionButton = new KitButton(message.action->title, ButtonStyle::standard, this);
        m_actionButton->setObjectName(QStringLiteral("toastAction"));
        m_actionButton->setSmall(true);
        connect(m_actionButton, &QPushButton::clicked, this, [action] { action(); });
        row->addWidget(m_actionButton, 0, Qt::AlignVCenter);
    }
    m_closeButton = new KitButton(QStringLiteral("Close"), ButtonStyle::borderless, this);
    m_closeButton->setObjectName(QStringLiteral("toastClose"));
    m_closeButton->setSymbol(QStringLiteral("xmark"));
    m_closeButton->setIconOnly(true);
    m_closeButton->setSmall(true);
    connect(m_closeButton, &QPushButton::clicked, this, [dismiss] { dismiss(); });
    row->addWidget(m_closeButton, 0, Qt::AlignVCenter);

    setAccessibleName(message.text);
}

void ToastNoticeView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    ColorScheme scheme = colorScheme(this);
    QRectF capsule = QRectF(rect()).adjusted(8, 8, -8, -8);
    double radius = capsule.height() / 2;
    QColor fill = windowBackgroundColor(scheme);
    // Without Reduce Transparency the capsule is a translucent material.
    if (!m_reduceTransparency) fill.setAlphaF(0.9);
    p.fillPath(roundedRectPath(capsule, radius), fill);
    p.setPen(QPen(separatorColor(scheme), 1));
    p.drawPath(roundedRectPath(capsule.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5));
}

VantrelToast::VantrelToast(MainLoop& loop, const DisplayPreferences* preferences,
                           std::function<QScreen*()> screenUnderPointerFn, QObject* parent)
    : QObject(parent), m_loop(loop), m_preferences(preferences),
      m_screenUnderPointer(screenUnderPointerFn ? std::move(screenUnderPointerFn) : std::function<QScreen*()>(screenUnderPointer)) {}

VantrelToast::~VantrelToast() {
    m_hideTask.reset();
    m_fader.reset();
    delete m_panel;
}

void VantrelToast::show(const Message& message, ToastPriority priority, std::optional<QString> source,
                        bool staysUntilHidden) {
    apply(m_queue.enqueue(message, priority, std::move(source), staysUntilHidden, message.action.has_value(),
                          m_loop.clock().now()));
}

void VantrelToast::dismiss(const std::optional<QString>& source) { apply(m_queue.withdraw(source, m_loop.clock().now())); }

ToastNoticeView* VantrelToast::noticeView() const {
    return m_panel ? qobject_cast<ToastNoticeView*>(m_panel->content()) : nullptr;
}

bool VantrelToast::isPanelVisible() const { return m_panel && m_panel->isVisible(); }

void VantrelToast::apply(const std::vector<Queue::Effect>& effects) {
    for (const auto& effect : effects) {
        if (effect.kind == Queue::Effect::Kind::dismiss) {
            m_hideTask.reset();
            orderOut();
        } else {
            present(effect.ticket, effect.item);
        }
    }
}

void VantrelToast::orderOut() {
    if (!m_panel || !m_panel->isVisible()) return;
    if (reduceMotion()) {
        m_fader->stop();
        m_panel->hide();
        return;
    }
    m_fader->fadeTo(0.0, 0.2, [this] {
        if (m_panel->windowOpacity() < 0.01) m_panel->hide();
    });
}

QRect VantrelToast::frameFor(QSize fitting, const QRect& visible) {
    int w = std::min(fitting.width(), std::max(visible.width() - 24, 0));
    int x = visible.x() + visible.width() / 2 - w / 2;
    x = std::max(x, visible.left());
    x = std::min(x, visible.x() + visible.width() - w);
    int y = visible.y() + 12;
    // Never below the visible area.
    y = std::min(y, visible.y() + visible.height() - fitting.height());
    return QRect(x, y, w, fitting.height());
}

void VantrelToast::present(const ToastTicket& ticket, const Message& message) {
    m_hideTask.reset();
    if (!m_panel) {
        m_panel = new FloatingPanel(false);
        m_panel->setObjectName(QStringLiteral("toastPanel"));
        m_fader = std::make_unique<PanelFader>(m_panel, m_loop);
    }
    const std::int64_t generation = ticket.generation;
    auto runAction = message.action ? message.action->run : std::function<void()>();
    bool reduceTransparency = m_preferences && m_preferences->reduceTransparency;
    // The buttons act on the first click: the panel never takes focus in the first place.
    m_panel->setContent(new ToastNoticeView(
        message, reduceTransparency,
        [this, generation, runAction] {
            if (runAction) runAction();
            endIfCurrent(generation);
        },
        [this, generation] { endIfCurrent(generation); }));

    QScreen* screen = message.screen ? message.screen.data() : m_screenUnderPointer();
    if (!screen) screen = QGuiApplication::primaryScreen();
    QRect visible = screen ? screen->availableGeometry() : QRect();
    QSize fitting = m_panel->fittingSize();
    int maxWidth = std::max(visible.width() - 24, 0);
    if (fitting.width() > maxWidth) fitting = m_panel->fittingSize(maxWidth);
    m_panel->setGeometry(frameFor(fitting, visible));

    presentPanel(*m_panel, *m_fader, reduceMotion());
    m_panel->announce(message.text, 90);

    if (auto seconds = ticket.displayTime()) {
        m_hideTask.after(m_loop, *seconds, [this, generation] { endIfCurrent(generation); });
    }
}

void VantrelToast::endIfCurrent(std::int64_t generation) {
    const auto& current = m_queue.current();
    if (!current || current->ticket.generation != generation) return;
    apply(m_queue.advance(m_loop.clock().now()));
}

} // namespace vantrel
