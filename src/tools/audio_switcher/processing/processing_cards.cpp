#include "tools/audio_switcher/processing/processing_cards.h"

#include "tools/audio_switcher/controls/app_controls.h"

#include "kit/ui/brand_colors.h"
#include "kit/ui/shell_cards.h"

#include <QBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>

namespace vantrel {

namespace {
constexpr int kBarCount = 48;
constexpr double kOffOpacity = 0.55;
} // namespace

const DynamicColor& audioControlColor() {
    static const DynamicColor color = DynamicColor::fixed(QColor::fromRgbF(0.7607843137254902f, 0.18823529411764706f, 0.41568627450980394f));
    return color;
}

const std::vector<double>& processingBarLevels() {
    static const std::vector<double> levels = [] {
        std::vector<double> out;
        out.reserve(kBarCount);
        for (int j = 0; j < kBarCount; ++j) {
            const double level = 0.92 * std::abs(std::sin(0.21 * j)) * (0.65 * std::abs(std::sin(1.7 * j)) + 0.35) + 0.08;
            out.push_back(std::min(level, 1.0));
        }
        return out;
    }();
    return levels;
}

double processingAfterLevel(ProcessingPictureKind kind, double g, int index, int count) {
    switch (kind) {
    case ProcessingPictureKind::nightMode: return g > 0.55 ? (g - 0.55) / 3.0 + 0.55 : std::min(1.5 * g, 0.55);
    case ProcessingPictureKind::loudness: return (g - 0.5) * 0.3 + 0.5;
    case ProcessingPictureKind::ducking: {
        const double t = count > 1 ? double(index) / double(count - 1) : 0.0;
        if (t < 0.3) return g;
        if (t < 0.7) return 0.3 * g;
        return g * ((t - 0.7) / 0.3 * 0.7 + 0.3);
    }
    }
    return g;
}

std::vector<double> processingAfterLevels(ProcessingPictureKind kind) {
    const auto& before = processingBarLevels();
    std::vector<double> out;
    out.reserve(before.size());
    for (std::size_t i = 0; i < before.size(); ++i)
        out.push_back(processingAfterLevel(kind, before[i], int(i), int(before.size())));
    return out;
}

std::vector<QRectF> processingBarRects(const std::vector<double>& levels, const QSizeF& size) {
    std::vector<QRectF> rects;
    if (levels.empty()) return rects;
    const double step = size.width() / double(levels.size());
    const double barWidth = std::max(step - 1.5, 1.0);
    rects.reserve(levels.size());
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const double h = std::max(levels[i] * size.height(), 2.0);
        rects.emplace_back(double(i) * step, (size.height() - h) / 2.0, barWidth, h);
    }
    return rects;
}

ProcessingBars::ProcessingBars(std::vector<double> levels, QWidget* parent)
    : QWidget(parent), m_levels(std::move(levels)), m_color(DynamicColor::fixed(Qt::gray)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(34);
    setMinimumWidth(0);
}

void ProcessingBars::setColor(const DynamicColor& color, double opacity) {
    m_color = color;
    m_opacity = opacity;
    update();
}

QColor ProcessingBars::currentColor() const {
    QColor c = m_color.resolve(colorScheme(this));
    c.setAlphaF(float(c.alphaF() * m_opacity));
    return c;
}

void ProcessingBars::paintEvent(QPaintEvent*) {
    // The bars never move: drawn once per size and colour, then copied.
    const QColor color = currentColor();
    const qreal ratio = devicePixelRatioF();
    if (m_cache.isNull() || m_cache.deviceIndependentSize() != QSizeF(size()) || m_cacheColor != color ||
        m_cache.devicePixelRatio() != ratio) {
        m_cache = QPixmap((QSizeF(size()) * ratio).toSize());
        m_cache.setDevicePixelRatio(ratio);
        m_cache.fill(Qt::transparent);
        m_cacheColor = color;
        QPainter p(&m_cache);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        for (const QRectF& r : processingBarRects(m_levels, QSizeF(size()))) p.drawRoundedRect(r, 1, 1);
    }
    QPainter p(this);
    p.drawPixmap(0, 0, m_cache);
}

ProcessingPicture::ProcessingPicture(ProcessingPictureKind kind, bool isOn, QWidget* parent) : QWidget(parent), m_on(!isOn) {
    // A picture, not content: nothing in it is announced.
    setAccessibleName(QString());
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    auto* before = new ProcessingBars(processingBarLevels(), this);
    before->setObjectName(QStringLiteral("beforeBars"));
    before->setColor(DynamicColor{toneColor(Tone::secondary, ColorScheme::light), toneColor(Tone::secondary, ColorScheme::dark)},
                     kOffOpacity);
    row->addWidget(before, 1);
    auto* arrow = new SymbolView(QStringLiteral("arrow.right"), 11, this);
    arrow->setTone(Tone::tertiary);
    row->addWidget(arrow, 0, Qt::AlignVCenter);
    m_after = new ProcessingBars(processingAfterLevels(kind), this);
    m_after->setObjectName(QStringLiteral("afterBars"));
    row->addWidget(m_after, 1);
    v->addLayout(row);
    auto* caption = new TextLabel(QStringLiteral("Illustration: before and after. Not a live level."), TextStyle::caption2,
                                  Tone::tertiary, this);
    caption->setWraps(true);
    v->addWidget(caption);
    for (QWidget* child : findChildren<QWidget*>()) child->setAccessibleName(QString());
    setOn(isOn);
}

void ProcessingPicture::setOn(bool on) {
    if (on == m_on) return;
    m_on = on;
    if (on) m_after->setColor(brand::accentColor(), 1.0);
    else
        m_after->setColor(DynamicColor{toneColor(Tone::secondary, ColorScheme::light), toneColor(Tone::secondary, ColorScheme::dark)},
                          kOffOpacity);
}

TextLabel* makeProcessingNote(const QString& text, QWidget* parent) {
    auto* note = new TextLabel(text, TextStyle::caption, Tone::secondary, parent);
    note->setObjectName(QStringLiteral("processingNote"));
    note->setWraps(true);
    return note;
}

QString processingProblemMessage() {
    return QStringLiteral("Not running: Audio Control needs System Audio Recording. Your choice is kept.");
}

ProcessingCardFrame::ProcessingCardFrame(QWidget* parent) : QWidget(parent) {
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(14, 14, 14, 14);
    m_column->setSpacing(10);
    m_column->setAlignment(Qt::AlignTop);
}

void ProcessingCardFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    CardSurface{}.paint(p, QRectF(rect()), colorScheme(this));
}

ProcessingCard::ProcessingCard(AudioSwitcherStore& store, const QString& title, const QString& symbol, const QString& detail,
                               ProcessingPictureKind picture, Binding<bool> isOn, QWidget* extra, QWidget* parent)
    : ProcessingCardFrame(parent), m_store(&store) {
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new TintedIcon(symbol, audioControlColor(), 30, this), 0, Qt::AlignVCenter);
    m_title = new TextLabel(title, TextStyle::body, Tone::primary, this);
    m_title->setTextStyle(TextStyle::body, QFont::DemiBold);
    m_title->setWraps(true);
    m_title->setAccessibleDescription(QStringLiteral("heading"));
    header->addWidget(m_title, 1, Qt::AlignVCenter);
    header->addSpacing(8);
    m_switch = new ToggleSwitch(ToggleSwitch::Size::small, this);
    m_switch->setAccessibleName(title);
    m_switch->bind(isOn);
    header->addWidget(m_switch, 0, Qt::AlignVCenter);
    column()->addLayout(header);
    auto* detailText = new TextLabel(detail, TextStyle::callout, Tone::secondary, this);
    detailText->setWraps(true);
    column()->addWidget(detailText);
    m_problemSlot = new QVBoxLayout;
    m_problemSlot->setContentsMargins(0, 0, 0, 0);
    column()->addLayout(m_problemSlot);
    m_picture = new ProcessingPicture(picture, false, this);
    column()->addWidget(m_picture);
    if (extra) {
        extra->setParent(this);
        column()->addWidget(extra);
    }
    refresh(std::nullopt);
}

void ProcessingCard::refresh(const std::optional<AppAudioProblem>& problem) {
    m_switch->refresh();
    if (problem != m_problem || (problem && !m_problemRow)) {
        m_problem = problem;
        if (m_problemRow) {
            m_problemRow->hide();
            m_problemRow->deleteLater();
            m_problemRow = nullptr;
        }
        if (problem && m_store) {
            m_problemRow = new AppAudioProblemRow(*m_store, *problem, true, processingProblemMessage(), this);
            m_problemSlot->addWidget(m_problemRow);
            m_problemRow->show();
        }
    }
    m_picture->setOn(m_switch->isChecked() && !problem);
}

ProcessingColumns::ProcessingColumns(int minimum, QWidget* leading, QWidget* trailing, QWidget* parent)
    : QWidget(parent), m_minimum(minimum), m_leading(leading), m_trailing(trailing) {
    m_layout = new QBoxLayout(QBoxLayout::LeftToRight, this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(16);
    m_layout->addWidget(leading, 1, Qt::AlignTop);
    m_layout->addWidget(trailing, 1, Qt::AlignTop);
}

void ProcessingColumns::arrange(int width) {
    const bool side = width >= m_minimum;
    if (side == m_sideBySide) return;
    m_sideBySide = side;
    m_layout->setDirection(side ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    updateGeometry(); // stacked needs more height: the parent lays out again
}

void ProcessingColumns::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange(event->size().width());
}

} // namespace vantrel
