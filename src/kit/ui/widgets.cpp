#include "kit/ui/widgets.h"

#include "kit/ui/brand_colors.h"
#include "kit/ui/symbols.h"

#include <QEvent>
#include <algorithm>
#include <QMetaMethod>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>
#include <QTextLayout>

namespace vantrel {

ChangeRelay::ChangeRelay(QObject* context, std::function<void()> work) : QObject(context), m_work(std::move(work)) {}

void ChangeRelay::fire() {
    if (m_work) m_work();
}

void onChanged(QObject* source, QObject* context, std::function<void()> work) {
    if (!source || !context) return;
    if (source->metaObject()->indexOfSignal("changed()") < 0) return;
    auto* relay = new ChangeRelay(context, std::move(work));
    QObject::connect(source, SIGNAL(changed()), relay, SLOT(fire()));
}

QPainterPath roundedRectPath(const QRectF& rect, double radius) {
    QPainterPath path;
    double r = std::min({radius, rect.width() / 2.0, rect.height() / 2.0});
    path.addRoundedRect(rect, r, r);
    return path;
}

// ---------------------------------------------------------------- TextLabel

TextLabel::TextLabel(const QString& text, TextStyle style, Tone tone, QWidget* parent)
    : QLabel(parent), m_tone(tone) {
    setTextFormat(Qt::PlainText);
    setText(text);
    setFont(textFont(style));
    updateColor();
}

void TextLabel::setTextStyle(TextStyle style, std::optional<QFont::Weight> weight) {
    setFont(weight ? textFont(style, *weight) : textFont(style));
}

void TextLabel::setFontExplicit(const QFont& font) { setFont(font); }

void TextLabel::setTone(Tone tone) {
    m_tone = tone;
    m_custom.reset();
    updateColor();
}

void TextLabel::setColor(const DynamicColor& color) {
    m_custom = color;
    updateColor();
}

QColor TextLabel::currentColor() const {
    ColorScheme scheme = colorScheme(this);
    return m_custom ? m_custom->resolve(scheme) : toneColor(m_tone, scheme);
}

void TextLabel::setOneLine(Qt::TextElideMode elide, double minimumScale) {
    m_oneLine = true;
    m_elide = elide;
    m_minScale = minimumScale;
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    updateGeometry();
}

void TextLabel::setWraps(bool wraps) {
    m_oneLine = false;
    if (wraps) setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setWordWrap(wraps); // after the policy: it marks the height as depending on the width
}

void TextLabel::setMaximumLines(int lines) {
    m_oneLine = false;
    m_maxLines = lines;
    setWordWrap(true);
    updateGeometry();
}

int TextLabel::heightForWidth(int width) const {
    int full = QLabel::heightForWidth(width);
    if (m_maxLines <= 0) return full;
    QFontMetrics fm(font());
    int cap = m_maxLines * fm.lineSpacing() + contentsMargins().top() + contentsMargins().bottom();
    return std::min(full, cap);
}

QSize TextLabel::minimumSizeHint() const {
    if (m_oneLine) return QSize(0, QLabel::minimumSizeHint().height());
    return QLabel::minimumSizeHint();
}

QSize TextLabel::sizeHint() const { return QLabel::sizeHint(); }

void TextLabel::updateColor() {
    if (m_updating) return;
    m_updating = true;
    QColor wanted = currentColor();
    if (palette().color(QPalette::WindowText) != wanted) {
        QPalette p = palette();
        p.setColor(QPalette::WindowText, wanted);
        p.setColor(QPalette::Text, wanted);
        setPalette(p);
    }
    m_updating = false;
}

void TextLabel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) updateColor();
    QLabel::changeEvent(event);
}

void TextLabel::paintEvent(QPaintEvent* event) {
    if (m_maxLines > 0) {
        QPainter p(this);
        p.setPen(currentColor());
        p.setFont(font());
        QRect area = contentsRect();
        QFontMetrics fm(font());
        QTextLayout layout(text(), font());
        layout.beginLayout();
        QStringList lines;
        int lineCount = 0;
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) break;
            line.setLineWidth(area.width());
            ++lineCount;
            if (lineCount == m_maxLines) {
                // The rest of the text goes on this last line, cut with an ellipsis.
                lines << fm.elidedText(text().mid(line.textStart()).simplified(), Qt::ElideRight, area.width());
                break;
            }
            lines << text().mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
        m_shown = lines.join(QLatin1Char('\n'));
        int y = area.top();
        for (const QString& line : lines) {
            p.drawText(QRect(area.left(), y, area.width(), fm.lineSpacing()), int(alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter, line);
            y += fm.lineSpacing();
        }
        return;
    }
    if (!m_oneLine) {
        m_shown = text();
        QLabel::paintEvent(event);
        return;
    }
    QPainter p(this);
    QRect area = contentsRect();
    QFont f = font();
    double scale = 1.0;
    int full = QFontMetrics(f).horizontalAdvance(text());
    if (full > area.width() && m_minScale < 1.0 && full > 0) {
        scale = std::max(m_minScale, double(area.width()) / full);
        if (f.pixelSize() > 0)
            f.setPixelSize(std::max(1, int(f.pixelSize() * scale)));
        else
            f.setPointSizeF(f.pointSizeF() * scale);
    }
    QFontMetrics fm(f);
    m_shown = fm.elidedText(text(), m_elide, area.width());
    m_shownScale = scale;
    p.setFont(f);
    p.setPen(currentColor());
    p.drawText(area, int(alignment()) | Qt::TextSingleLine, m_shown);
}

// ---------------------------------------------------------------- ToggleSwitch

ToggleSwitch::ToggleSwitch(Size size, QWidget* parent) : QAbstractButton(parent), m_size(size) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ToggleSwitch::sizeHint() const { return m_size == Size::small ? QSize(32, 18) : QSize(40, 22); }

void ToggleSwitch::bind(const Binding<bool>& binding) {
    m_binding = binding;
    refresh();
    onChanged(binding.source, this, [this] { refresh(); });
}

void ToggleSwitch::refresh() {
    if (!m_binding) return;
    bool on = m_binding.value();
    if (isChecked() != on) {
        QSignalBlocker block(this);
        setChecked(on);
        update();
    }
}

void ToggleSwitch::nextCheckState() {
    if (m_binding) {
        // The store owns the value: write through and show what it then holds.
        m_binding.write(!m_binding.value());
        QSignalBlocker block(this);
        setChecked(m_binding.value());
        update();
        return;
    }
    QAbstractButton::nextCheckState();
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    ColorScheme scheme = colorScheme(this);
    QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    QColor on = brand::accentColor().resolve(scheme);
    QColor off = fillColor(FillLevel::primary, scheme);
    if (!isEnabled()) {
        on.setAlphaF(0.4);
        off.setAlphaF(off.alphaF() * 0.6);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(isChecked() ? on : off);
    p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    double d = track.height() - 3;
    double x = isChecked() ? track.right() - 1.5 - d : track.left() + 1.5;
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawEllipse(QRectF(x, track.top() + 2.0, d, d));
    p.setBrush(isEnabled() ? QColor(Qt::white) : QColor(240, 240, 240));
    p.drawEllipse(QRectF(x, track.top() + 1.5, d, d));
}

// ---------------------------------------------------------------- SymbolView

SymbolView::SymbolView(const QString& symbol, double points, QWidget* parent)
    : QWidget(parent), m_symbol(symbol), m_points(points) {
    int side = int(std::ceil(points));
    setFixedSize(side, side);
    setAttribute(Qt::WA_TranslucentBackground);
}

void SymbolView::setSymbol(const QString& symbol) {
    m_symbol = symbol;
    update();
}

void SymbolView::setTone(Tone tone) {
    m_tone = tone;
    m_color.reset();
    update();
}

void SymbolView::setColor(const DynamicColor& color) {
    m_color = color;
    update();
}

void SymbolView::setSymbolPoints(double points) {
    m_points = points;
    int side = int(std::ceil(points));
    setFixedSize(side, side);
    update();
}

QColor SymbolView::currentColor() const {
    ColorScheme scheme = colorScheme(this);
    return m_color ? m_color->resolve(scheme) : toneColor(m_tone, scheme);
}

void SymbolView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The symbol keeps its own size; a frame set larger only gives it room.
    const double side = std::min({m_points, double(width()), double(height())});
    const QRectF box(QPointF(width() / 2.0 - side / 2, height() / 2.0 - side / 2), QSizeF(side, side));
    paintSymbol(p, box, m_symbol, currentColor(), m_multicolor);
}

// ---------------------------------------------------------------- KitButton

KitButton::KitButton(const QString& title, ButtonStyle style, QWidget* parent) : QPushButton(title, parent), m_style(style) {
    setFont(textFont(TextStyle::body));
    if (style != ButtonStyle::standard) setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void KitButton::setSymbol(const QString& symbol, Tone tone) {
    m_symbol = symbol;
    m_symbolTone = tone;
    updateGeometry();
    update();
}

void KitButton::setIconOnly(bool iconOnly) {
    m_iconOnly = iconOnly;
    if (iconOnly) setAccessibleName(text());
    updateGeometry();
    update();
}

void KitButton::setSmall(bool small) {
    m_small = small;
    setFont(textFont(small ? TextStyle::callout : TextStyle::body));
    updateGeometry();
}

void KitButton::setTrailingSymbol(const QString& symbol) {
    m_trailing = symbol;
    updateGeometry();
}

QSize KitButton::sizeHint() const {
    QFontMetrics fm(font());
    int symbolSide = fm.height();
    if (m_iconOnly) {
        int side = m_small ? 18 : 22;
        return QSize(side, side);
    }
    int w = fm.horizontalAdvance(text());
    if (!m_symbol.isEmpty()) w += symbolSide + 4;
    if (!m_trailing.isEmpty()) w += int(symbolSide * 0.7) + 2;
    int h = fm.height();
    switch (m_style) {
    case ButtonStyle::standard:
    case ButtonStyle::prominent: return QSize(w + (m_small ? 16 : 24), h + (m_small ? 6 : 10));
    case ButtonStyle::link:
    case ButtonStyle::borderless: return QSize(w + 2, h + 2);
    }
    return QSize(w, h);
}

void KitButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    ColorScheme scheme = colorScheme(this);
    QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor textColor = toneColor(Tone::primary, scheme);
    double dim = isEnabled() ? 1.0 : 0.4;
    bool pressed = isDown();

    switch (m_style) {
    case ButtonStyle::standard: {
        QColor face = scheme == ColorScheme::dark ? QColor(0x5A, 0x5A, 0x5E) : QColor(Qt::white);
        if (pressed) face = face.darker(110);
        p.setPen(QPen(separatorColor(scheme).darker(scheme == ColorScheme::dark ? 100 : 140), 0.8));
        p.setBrush(face);
        p.drawRoundedRect(r, 6, 6);
        break;
    }
    case ButtonStyle::prominent: {
        QColor face = brand::accentColor().resolve(scheme);
        if (pressed) face = face.darker(115);
        p.setPen(Qt::NoPen);
        p.setBrush(face);
        p.drawRoundedRect(r, 6, 6);
        textColor = Qt::white;
        break;
    }
    case ButtonStyle::link: textColor = brand::accentText().resolve(scheme); break;
    case ButtonStyle::borderless: textColor = toneColor(m_symbolTone, scheme); break;
    }
    textColor.setAlphaF(textColor.alphaF() * dim);

    QFontMetrics fm(font());
    int symbolSide = fm.height();
    if (m_iconOnly) {
        double side = std::min(width(), height()) * 0.62;
        QRectF sr(rect().center().x() - side / 2 + 0.5, rect().center().y() - side / 2 + 0.5, side, side);
        paintSymbol(p, sr, m_symbol, textColor);
        return;
    }
    int contentW = fm.horizontalAdvance(text()) + (m_symbol.isEmpty() ? 0 : symbolSide + 4) +
                   (m_trailing.isEmpty() ? 0 : int(symbolSide * 0.7) + 2);
    double x = (width() - contentW) / 2.0;
    if (!m_symbol.isEmpty()) {
        paintSymbol(p, QRectF(x, (height() - symbolSide) / 2.0, symbolSide, symbolSide), m_symbol, textColor);
        x += symbolSide + 4;
    }
    p.setPen(textColor);
    p.setFont(font());
    int tw = fm.horizontalAdvance(text());
    p.drawText(QRectF(x, 0, tw + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    x += tw + 2;
    if (!m_trailing.isEmpty()) {
        double s = symbolSide * 0.7;
        paintSymbol(p, QRectF(x, (height() - s) / 2.0, s, s), m_trailing, textColor);
    }
}

// ---------------------------------------------------------------- RoundedSurface

RoundedSurface::RoundedSurface(double radius, QWidget* parent) : QWidget(parent), m_radius(radius) {
    setFill(FillLevel::quinary);
}

void RoundedSurface::setFill(FillLevel level) {
    m_fill = [level](ColorScheme s) { return fillColor(level, s); };
    update();
}

void RoundedSurface::setFillColor(std::function<QColor(ColorScheme)> fill) {
    m_fill = std::move(fill);
    update();
}

void RoundedSurface::setBorder(std::function<QColor(ColorScheme)> color, double width) {
    m_border = std::move(color);
    m_borderWidth = width;
    update();
}

void RoundedSurface::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    ColorScheme scheme = colorScheme(this);
    QRectF r = QRectF(rect());
    if (m_fill) p.fillPath(roundedRectPath(r, m_radius), m_fill(scheme));
    if (m_border && m_borderWidth > 0) {
        // Stroked inside the edge so the line never spills outside.
        double inset = m_borderWidth / 2.0;
        p.setPen(QPen(m_border(scheme), m_borderWidth));
        p.setBrush(Qt::NoBrush);
        p.drawPath(roundedRectPath(r.adjusted(inset, inset, -inset, -inset), m_radius - inset));
    }
}

} // namespace vantrel
