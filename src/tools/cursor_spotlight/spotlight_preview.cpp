#include "tools/cursor_spotlight/spotlight_preview.h"

#include "kit/ui/brand_colors.h"
#include "kit/ui/look.h"
#include "tools/cursor_spotlight/pointer_watcher.h"
#include "tools/cursor_spotlight/spotlight_layers.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>

namespace vantrel {

SpotlightPreview::SpotlightPreview(MainLoop& loop, QWidget* parent)
    : QWidget(parent), m_layers(std::make_unique<SpotlightLayers>(loop)), m_idle(std::make_unique<IdleClock>(loop)) {
    setObjectName(QStringLiteral("spotlightPreview"));
    setMouseTracking(true);
    setAccessibleName(QStringLiteral("Cursor Spotlight preview"));
    setAccessibleDescription(QStringLiteral("Move the pointer here and click to see the effect."));
    setMinimumHeight(120);
    m_layers->onRedraw = [this] { QWidget::update(); };
    m_idle->onChange = [this](bool present) { m_layers->setPresent(present, true); };
}

SpotlightPreview::~SpotlightPreview() {
    m_layers->onRedraw = nullptr;
    m_idle->onChange = nullptr;
}

QPointF SpotlightPreview::restPoint() const { return {0.84 * width() / 2.0, height() / 2.0}; }

QPointF SpotlightPreview::toLayers(QPointF p) const { return {p.x(), height() - p.y()}; }

void SpotlightPreview::placeEffect() {
    m_layers->pointer = m_pointer.value_or(restPoint());
    m_layers->layout();
}

void SpotlightPreview::update(const SpotlightStyle& style, bool reduceMotion, bool isLive) {
    m_style = style;
    m_isLive = isLive;
    m_layers->reduceMotion = reduceMotion;
    const double scale = window() && window()->windowHandle() ? window()->windowHandle()->devicePixelRatio() : 2.0;
    m_layers->apply(style, scale);
    const bool hides = style.hidesWhenIdle && style.mode != SpotlightMode::clicksOnly;
    m_idle->setDelay(hides ? std::optional(style.idleSeconds) : std::nullopt);
    placeEffect();
    QWidget::update();
}

void SpotlightPreview::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_layers->setBounds(QRectF(0, 0, width(), height()));
    placeEffect();
}

void SpotlightPreview::pointerMoved(QPointF position) {
    m_pointer = toLayers(position);
    m_idle->poke();
    placeEffect();
}

void SpotlightPreview::pointerPressed(QPointF position, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
    pointerMoved(position);
    if (m_isLive) return; // the real overlay pulses
    std::optional<ClickButton> which;
    if (button == Qt::LeftButton) which = (modifiers & Qt::MetaModifier) ? ClickButton::secondary : ClickButton::primary;
    else if (button == Qt::RightButton) which = ClickButton::secondary;
    else if (button == Qt::MiddleButton) which = ClickButton::middle;
    if (which) m_layers->pulse(*which, toLayers(position));
}

void SpotlightPreview::pointerLeft() {
    m_pointer.reset();
    m_idle->poke();
    placeEffect();
}

void SpotlightPreview::mouseMoveEvent(QMouseEvent* event) { pointerMoved(event->position()); }
void SpotlightPreview::mousePressEvent(QMouseEvent* event) {
    pointerPressed(event->position(), event->button(), event->modifiers());
}
void SpotlightPreview::leaveEvent(QEvent*) { pointerLeft(); }
void SpotlightPreview::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_idle->stop();
}

void SpotlightPreview::paintSampleDesktop(QPainter& p) const {
    const double W = width(), H = height();
    QLinearGradient backdrop(0, 0, W, H);
    backdrop.setColorAt(0, QColor::fromRgbF(0.2f, 0.35f, 0.65f));
    backdrop.setColorAt(1, QColor::fromRgbF(0.55f, 0.3f, 0.55f));
    p.fillRect(rect(), backdrop);

    // The sample window.
    const QRectF window(W * 0.06, H * 0.12, W * 0.62, H * 0.74);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 60));
    p.drawRoundedRect(window.translated(0, 3).adjusted(-2, -2, 2, 2), 10, 10);
    QPainterPath shape;
    shape.addRoundedRect(window, 8, 8);
    p.save();
    p.setClipPath(shape);
    p.fillRect(window, Qt::white);
    const double barHeight = 9 + 16;
    p.fillRect(QRectF(window.x(), window.y(), window.width(), barHeight), QColor::fromRgbF(0.9f, 0.9f, 0.9f));
    const QColor lights[] = {QColor(255, 95, 87), QColor(254, 188, 46), QColor(40, 200, 64)};
    for (int i = 0; i < 3; ++i) {
        p.setBrush(lights[i]);
        p.drawEllipse(QRectF(window.x() + 8 + i * 15, window.y() + 8, 9, 9));
    }
    const QColor accent = brand::accentColor().resolve(colorScheme(this));
    const double bodyTop = window.y() + barHeight + 10;
    for (int i = 0; i < 6; ++i) {
        p.setBrush(i == 1 ? accent : QColor::fromRgbF(0.78f, 0.78f, 0.78f));
        p.drawRoundedRect(QRectF(window.x() + 10, bodyTop + i * 15, 54, 8), 3, 3);
    }
    const double textX = window.x() + 10 + 54 + 10;
    const double textWidth = window.right() - 10 - textX;
    p.setPen(Qt::black);
    p.setFont(systemFont(13, QFont::DemiBold));
    p.drawText(QRectF(textX, bodyTop - 2, textWidth, 18), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Quarterly plan"));
    p.setPen(QColor::fromRgbF(0.25f, 0.25f, 0.25f));
    p.setFont(systemFont(11));
    const QString body = QStringLiteral(
        "Click Share, then choose who can see the file. Drag rows to reorder them, and right-click a row for more.");
    QRectF bodyRect(textX, bodyTop + 19, textWidth, 200);
    QRectF used = p.boundingRect(bodyRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, body);
    p.drawText(bodyRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, body);
    double x = textX;
    const double buttonsTop = used.bottom() + 5;
    for (int i = 0; i < 2; ++i) {
        const QString label = i == 0 ? QStringLiteral("Share") : QStringLiteral("Cancel");
        QFont font = systemFont(11, i == 0 ? QFont::Medium : QFont::Normal);
        p.setFont(font);
        const double w = QFontMetricsF(font).horizontalAdvance(label) + 20;
        const double h = QFontMetricsF(font).height() + 8;
        const QRectF capsule(x, buttonsTop, w, h);
        p.setPen(Qt::NoPen);
        p.setBrush(i == 0 ? accent : QColor::fromRgbF(0.88f, 0.88f, 0.88f));
        p.drawRoundedRect(capsule, h / 2, h / 2);
        p.setPen(i == 0 ? Qt::white : Qt::black);
        p.drawText(capsule, Qt::AlignCenter, label);
        x += w + 6;
    }
    p.restore();

    // The decorative card.
    const QRectF card(W * 0.72, H * 0.2, W * 0.24, H * 0.42);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 50));
    p.drawRoundedRect(card.translated(0, 2).adjusted(-1, -1, 1, 1), 9, 9);
    QLinearGradient warm(card.topLeft(), card.bottomRight());
    warm.setColorAt(0, QColor(255, 149, 0));
    warm.setColorAt(0.5, QColor(255, 45, 85));
    warm.setColorAt(1, QColor(255, 204, 0));
    p.setBrush(warm);
    p.drawRoundedRect(card, 8, 8);
}

void SpotlightPreview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(rect()), 10, 10);
    p.setClipPath(frame);
    paintSampleDesktop(p);
    if (!m_isLive) m_layers->paint(p);
    p.setClipping(false);
    p.setPen(QPen(separatorColor(colorScheme(this)), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

} // namespace vantrel
