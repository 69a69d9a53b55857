#include "menubar/menu_bar_symbols.h"

#include "kit/ui/look.h"
#include "kit/ui/symbols.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>

namespace vantrel {

namespace {

const QStringList& ownSymbols() {
    static const QStringList names = {"ellipsis.circle", "power",     "record.circle", "record.circle.fill",
                                      "stop.fill",       "pause.fill", "pause.circle.fill", "powerplug.fill",
                                      "rectangle.dashed", "video",    "photo",         "battery.100percent.bolt"};
    return names;
}

// Drawn on a 24-unit square.
void drawOwn(QPainter& p, const QString& s, const QColor& c) {
    const QPen line(c, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    auto stroke = [&] {
        p.setPen(line);
        p.setBrush(Qt::NoBrush);
    };
    auto fill = [&] {
        p.setPen(Qt::NoPen);
        p.setBrush(c);
    };
    if (s == "ellipsis.circle") {
        stroke();
        p.drawEllipse(QRectF(3, 3, 18, 18));
        fill();
        for (double x : {7.5, 12.0, 16.5}) p.drawEllipse(QPointF(x, 12), 1.4, 1.4);
    } else if (s == "power") {
        stroke();
        p.drawArc(QRectF(4.5, 5, 15, 15), 120 * 16, 300 * 16);
        p.drawLine(QPointF(12, 3.5), QPointF(12, 11));
    } else if (s == "record.circle") {
        stroke();
        p.drawEllipse(QRectF(3, 3, 18, 18));
        fill();
        p.drawEllipse(QPointF(12, 12), 4.8, 4.8);
    } else if (s == "record.circle.fill") {
        fill();
        QPainterPath ring;
        ring.addEllipse(QRectF(2.5, 2.5, 19, 19));
        QPainterPath hole;
        hole.addEllipse(QPointF(12, 12), 4.8, 4.8);
        p.drawPath(ring.subtracted(hole));
    } else if (s == "stop.fill") {
        fill();
        p.drawRoundedRect(QRectF(5.5, 5.5, 13, 13), 2.5, 2.5);
    } else if (s == "pause.fill") {
        fill();
        p.drawRoundedRect(QRectF(6, 4.5, 4, 15), 1.2, 1.2);
        p.drawRoundedRect(QRectF(14, 4.5, 4, 15), 1.2, 1.2);
    } else if (s == "pause.circle.fill") {
        fill();
        QPainterPath disc;
        disc.addEllipse(QRectF(2.5, 2.5, 19, 19));
        QPainterPath bars;
        bars.addRect(QRectF(8.5, 7.5, 2.5, 9));
        bars.addRect(QRectF(13, 7.5, 2.5, 9));
        p.drawPath(disc.subtracted(bars));
    } else if (s == "powerplug.fill") {
        fill();
        p.drawRoundedRect(QRectF(6, 8, 12, 7), 2, 2);
        p.drawRect(QRectF(8.5, 3.5, 2, 5));
        p.drawRect(QRectF(13.5, 3.5, 2, 5));
        p.drawRect(QRectF(11, 14.5, 2, 6));
    } else if (s == "rectangle.dashed") {
        QPen dashed = line;
        dashed.setDashPattern({2.0, 1.6});
        p.setPen(dashed);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(3, 5, 18, 14), 2, 2);
    } else if (s == "video") {
        stroke();
        p.drawRoundedRect(QRectF(2.5, 6.5, 13, 11), 2.5, 2.5);
        fill();
        p.drawPolygon(QPolygonF({QPointF(16.5, 10.5), QPointF(21.5, 7.5), QPointF(21.5, 16.5), QPointF(16.5, 13.5)}));
    } else if (s == "photo") {
        stroke();
        p.drawRoundedRect(QRectF(3, 5, 18, 14), 2.5, 2.5);
        p.drawPolyline(QPolygonF({QPointF(5, 17), QPointF(10, 11.5), QPointF(14, 15), QPointF(16, 13), QPointF(19.5, 16.5)}));
        fill();
        p.drawEllipse(QPointF(16, 9), 1.6, 1.6);
    } else if (s == "battery.100percent.bolt") {
        stroke();
        p.drawRoundedRect(QRectF(2.5, 7, 17, 10), 2.5, 2.5);
        fill();
        p.drawRoundedRect(QRectF(20.3, 10, 1.7, 4), 0.8, 0.8);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.drawPolygon(QPolygonF({QPointF(12, 8.3), QPointF(8, 12.6), QPointF(10.8, 12.6), QPointF(10, 15.7),
                                 QPointF(14, 11.4), QPointF(11.2, 11.4)}));
    }
}

} // namespace

bool hasMenuBarDrawnSymbol(const QString& symbol) { return ownSymbols().contains(symbol); }

void paintMenuBarSymbol(QPainter& painter, const QRectF& rect, const QString& symbol, const QColor& color) {
    const QString theme = themeIconName(symbol);
    if (!hasMenuBarDrawnSymbol(symbol) || (!theme.isEmpty() && QIcon::hasThemeIcon(theme))) {
        // A filled variant the kit draws only in outline still reads right.
        if (!hasDrawnSymbol(symbol) && symbol.endsWith(QStringLiteral(".fill")) &&
            (theme.isEmpty() || !QIcon::hasThemeIcon(theme))) {
            const QString outline = symbol.chopped(5);
            if (hasDrawnSymbol(outline)) return paintSymbol(painter, rect, outline, color);
        }
        return paintSymbol(painter, rect, symbol, color);
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(rect.width(), rect.height());
    painter.translate(rect.center().x() - side / 2, rect.center().y() - side / 2);
    painter.scale(side / 24.0, side / 24.0);
    drawOwn(painter, symbol, color);
    painter.restore();
}

MenuBarSymbolView::MenuBarSymbolView(const QString& symbol, double points, QWidget* parent)
    : QWidget(parent), m_symbol(symbol), m_points(points) {
    setFixedSize(int(std::ceil(points)), int(std::ceil(points)));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void MenuBarSymbolView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor color = m_color ? m_color(this) : toneColor(Tone::primary, colorScheme(this));
    paintMenuBarSymbol(p, QRectF(rect()), m_symbol, color);
}

} // namespace vantrel
