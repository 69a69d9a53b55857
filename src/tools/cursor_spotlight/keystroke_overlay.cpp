#include "tools/cursor_spotlight/keystroke_overlay.h"

#include "kit/base/clock.h"
#include "kit/services/windows/overlay_window_registry.h"
#include "kit/ui/look.h"
#include "tools/cursor_spotlight/spotlight_overlay.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace vantrel {

namespace {

const QString kTimes = QStringLiteral(" \u00D7");

QFont chipFont(double size) {
    QFont font = systemFont(28 * size, QFont::DemiBold);
    return font;
}

} // namespace

KeyChip::KeyChip(const QString& label, double size, bool shrinks, QWidget* parent)
    : QWidget(parent), m_label(label), m_size(size), m_shrinks(shrinks) {
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName(QStringLiteral("keyChip"));
    setAccessibleName(label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

double KeyChip::naturalWidth(const QString& label, double size) {
    return QFontMetricsF(chipFont(size)).horizontalAdvance(label) + 2 * 16 * size;
}

double KeyChip::fittingScale(const QString& label, double size, double width) {
    const double text = QFontMetricsF(chipFont(size)).horizontalAdvance(label);
    const double room = width - 2 * 16 * size;
    if (text <= 0 || room >= text) return 1;
    return std::max(0.3, room / text);
}

void KeyChip::setTextScale(double scale) {
    m_textScale = m_shrinks ? std::clamp(scale, 0.3, 1.0) : 1.0;
    updateGeometry();
    update();
}

QSizeF KeyChip::chipSize(const QString& label, double size, double textScale) {
    const QFontMetricsF metrics(chipFont(size));
    return {metrics.horizontalAdvance(label) * textScale + 2 * 16 * size, metrics.height() + 2 * 9 * size};
}

QSize KeyChip::sizeHint() const { return chipSize(m_label, m_size, m_textScale).toSize() + QSize(1, 1); }

void KeyChip::paintChip(QPainter& p, const QRectF& rect, const QString& label, double size, double textScale) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF plate = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = 12 * size;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgbF(0, 0, 0, 0.72f));
    p.drawRoundedRect(plate, radius, radius);
    p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.18f), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(plate, radius, radius);
    QFont font = chipFont(size);
    font.setPointSizeF(font.pointSizeF() * textScale);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(rect, Qt::AlignCenter, label);
    p.restore();
}

void KeyChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintChip(p, QRectF(QPointF(0, 0), chipSize(m_label, m_size, m_textScale)), m_label, m_size, m_textScale);
}

KeystrokeOverlay::KeystrokeOverlay(Setup setup) : m_setup(std::move(setup)) {}

KeystrokeOverlay::~KeystrokeOverlay() {
    if (m_panel) OverlayWindowRegistry::shared().remove(m_panel->winId());
}

bool KeystrokeOverlay::isShown() const { return m_panel && m_panel->isVisible(); }

void KeystrokeOverlay::show(const QString& label) {
    const QDateTime now = m_setup.loop->clock().now();
    bool repeated = false;
    if (!m_entries.empty()) {
        const Entry& last = m_entries.back();
        const bool continues = last.label.startsWith(label + kTimes);
        if (last.at.msecsTo(now) < kRepeatWindow * 1000 && (last.label == label || continues)) {
            int count = 1;
            if (continues) {
                bool ok = false;
                const int parsed = last.label.mid(last.label.lastIndexOf(kTimes) + kTimes.size()).toInt(&ok);
                if (ok) count = parsed;
            }
            m_entries.back() = Entry{QUuid::createUuid(), label + kTimes + QString::number(count + 1), now};
            repeated = true;
        }
    }
    if (!repeated) {
        m_entries.push_back(Entry{QUuid::createUuid(), label, now});
        if (m_entries.size() > kMaxEntries) m_entries.erase(m_entries.begin(), m_entries.end() - kMaxEntries);
    }
    const bool showsPanel = !m_setup.showsPanel || m_setup.showsPanel();
    if (showsPanel && !m_panel) {
        m_panel = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                                         Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus |
                                                         Qt::NoDropShadowWindowHint);
        m_panel->setObjectName(QStringLiteral("keystrokePanel"));
        m_panel->setAttribute(Qt::WA_TranslucentBackground);
        m_panel->setAttribute(Qt::WA_ShowWithoutActivating);
        m_panel->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* layout = new QVBoxLayout(m_panel.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new KeystrokeHUD(*this));
    }
    entriesChanged();
    Q_EMIT changed();
    if (m_panel) {
        place();
        m_panel->show();
        OverlayWindowRegistry::shared().insert(m_panel->winId());
    }
    m_expiry.every(*m_setup.loop, 0.1, [this] { tick(); });
}

void KeystrokeOverlay::tick() {
    const QDateTime cutoff = m_setup.loop->clock().now().addMSecs(-qint64(std::llround(style.seconds * 1000)));
    const auto before = m_entries.size();
    std::erase_if(m_entries, [&cutoff](const Entry& entry) { return entry.at < cutoff; });
    if (m_entries.size() != before) {
        entriesChanged();
        Q_EMIT changed();
    }
    if (m_entries.empty()) m_expiry.reset();
}

double KeystrokeOverlay::now() const { return m_setup.loop->clock().uptime(); }

bool KeystrokeOverlay::animates() const { return !m_setup.reduceMotion || !m_setup.reduceMotion(); }

void KeystrokeOverlay::entriesChanged() {
    const double t = now();
    const bool animate = animates();
    std::vector<Shown> next;
    // Chips already drawn keep their order; those whose entry went start leaving.
    for (Shown shown : m_shown) {
        const bool present = std::any_of(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.id == shown.id; });
        if (!present && !animate) continue;
        if (!present && !shown.leaving) {
            shown.leaving = true;
            shown.since = t;
        }
        next.push_back(shown);
    }
    // New entries only ever join at the end of the row.
    for (const Entry& e : m_entries) {
        const bool drawn = std::any_of(m_shown.begin(), m_shown.end(), [&](const Shown& s) { return s.id == e.id; });
        if (!drawn) next.push_back(Shown{e.id, e.label, animate ? t : t - 1.0, false}); // with Reduce Motion: there already
    }
    m_shown = std::move(next);
    frame();
}

void KeystrokeOverlay::frame() {
    const double t = now();
    std::erase_if(m_shown, [t](const Shown& s) { return s.leaving && t - s.since >= kChipAnimation; });
    const bool moving = std::any_of(m_shown.begin(), m_shown.end(), [t](const Shown& s) { return t - s.since < kChipAnimation; });
    if (moving && !m_frames.isActive()) m_frames.every(*m_setup.loop, 1.0 / 60.0, [this] { frame(); });
    if (!moving) m_frames.reset();
    Q_EMIT animated();
}

std::vector<KeystrokeOverlay::Chip> KeystrokeOverlay::chips() const {
    const double t = now();
    std::vector<Chip> out;
    for (const Shown& s : m_shown) {
        const double linear = std::clamp((t - s.since) / kChipAnimation, 0.0, 1.0);
        const double eased = 1 - (1 - linear) * (1 - linear); // ease-out
        const double shown = s.leaving ? 1 - eased : eased;
        out.push_back(Chip{s.id, s.label, shown, kChipStartScale + (1 - kChipStartScale) * shown, s.leaving});
    }
    return out;
}

void KeystrokeOverlay::hide() {
    m_expiry.reset();
    m_frames.reset();
    const bool had = !m_entries.empty();
    m_entries.clear();
    // The panel goes at once, so nothing is left to fade.
    m_shown.clear();
    if (m_panel) {
        OverlayWindowRegistry::shared().remove(m_panel->winId());
        m_panel->hide();
    }
    if (had) Q_EMIT changed();
}

QRectF KeystrokeOverlay::panelFrame(const QRectF& V, const KeystrokeStyle& style) {
    const double h = 120 * style.size;
    const double y = style.position == KeystrokeStyle::Position::topCenter ? V.y() + V.height() - h - 24 : V.y() + 32;
    return {V.x() + 24, y, V.width() - 48, h};
}

void KeystrokeOverlay::place() {
    if (!m_panel) return;
    const auto screens = m_setup.screens ? m_setup.screens() : std::vector<Screen>();
    const QPointF mouse = m_setup.mouseLocation ? m_setup.mouseLocation() : QPointF();
    std::optional<Screen> chosen;
    for (const Screen& s : screens) {
        const QRectF& f = s.frame;
        if (mouse.x() >= f.x() && mouse.x() < f.right() && mouse.y() >= f.y() && mouse.y() < f.y() + f.height()) {
            chosen = s;
            break;
        }
    }
    if (!chosen && m_setup.mainScreen) chosen = m_setup.mainScreen();
    if (!chosen && !screens.empty()) chosen = screens.front();
    if (!chosen) return;
    const double primaryHeight = screens.empty() ? chosen->frame.height() : screens.front().frame.height();
    m_panel->setGeometry(qtGeometry(panelFrame(chosen->visibleFrame, style), primaryHeight));
}

std::size_t KeystrokeOverlay::fittingCount(const std::vector<QString>& labels, double size, double width) {
    // The oldest chips give way first; the newest always stays.
    for (std::size_t count = labels.size(); count > 1; --count) {
        double total = 8 * size * double(count - 1);
        for (std::size_t i = labels.size() - count; i < labels.size(); ++i) total += KeyChip::naturalWidth(labels[i], size);
        if (total <= width) return count;
    }
    return labels.empty() ? 0 : 1;
}

KeystrokeHUD::KeystrokeHUD(KeystrokeOverlay& overlay, QWidget* parent) : QWidget(parent), m_overlay(overlay) {
    setObjectName(QStringLiteral("keystrokeHUD"));
    setAttribute(Qt::WA_TranslucentBackground);
    connect(&overlay, &KeystrokeOverlay::changed, this, qOverload<>(&QWidget::update));
    connect(&overlay, &KeystrokeOverlay::animated, this, qOverload<>(&QWidget::update));
}

void KeystrokeHUD::paintEvent(QPaintEvent*) {
    const KeystrokeStyle& style = m_overlay.style;
    const double s = style.size;
    std::vector<QString> labels;
    for (const auto& entry : m_overlay.entries()) labels.push_back(entry.label);
    const std::vector<KeystrokeOverlay::Chip> chips = m_overlay.chips();
    if (chips.empty()) return;
    const QRectF area = QRectF(rect()).adjusted(8, 8, -8, -8);
    const std::size_t count = KeystrokeOverlay::fittingCount(labels, s, area.width());
    // Only the single newest chip may shrink its text to fit.
    const double textScale = count == 1 && !labels.empty() ? KeyChip::fittingScale(labels.back(), s, area.width()) : 1.0;
    // The row: the entries that fit, with the chips still fading out in their places.
    std::vector<QUuid> fitting;
    for (std::size_t i = m_overlay.entries().size() - std::min(count, m_overlay.entries().size()); i < m_overlay.entries().size(); ++i)
        fitting.push_back(m_overlay.entries()[i].id);
    std::vector<KeystrokeOverlay::Chip> row;
    std::vector<QSizeF> sizes;
    double rowWidth = 0;
    for (const auto& chip : chips) {
        if (!chip.leaving && std::find(fitting.begin(), fitting.end(), chip.id) == fitting.end()) continue;
        row.push_back(chip);
        sizes.push_back(KeyChip::chipSize(chip.label, s, chip.leaving ? 1.0 : textScale));
        rowWidth += sizes.back().width();
    }
    if (row.empty()) return;
    rowWidth += 8 * s * double(row.size() - 1);
    double rowHeight = 0;
    for (const QSizeF& size : sizes) rowHeight = std::max(rowHeight, size.height());
    using P = KeystrokeStyle::Position;
    double x = style.position == P::bottomLeft    ? area.left()
               : style.position == P::bottomRight ? area.right() - rowWidth
                                                  : area.center().x() - rowWidth / 2;
    const double top = style.position == P::topCenter ? area.top() : area.bottom() - rowHeight;
    QPainter p(this);
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const QRectF chip(x, top + (rowHeight - sizes[i].height()) / 2, sizes[i].width(), sizes[i].height());
        p.save();
        p.setOpacity(row[i].opacity);
        // Scaled about the middle of its bottom edge.
        p.translate(chip.center().x(), chip.bottom());
        p.scale(row[i].scale, row[i].scale);
        p.translate(-chip.center().x(), -chip.bottom());
        KeyChip::paintChip(p, chip, row[i].label, s, row[i].leaving ? 1.0 : textScale);
        p.restore();
        x += sizes[i].width() + 8 * s;
    }
}

} // namespace vantrel
