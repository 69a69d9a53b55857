#include "kit/ui/symbols.h"

#include "kit/ui/symbol_shapes.h"

#include <QHash>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace vantrel {

namespace {

const QHash<QString, QString>& themeTable() {
    static const QHash<QString, QString> table = {
        {"checkmark.circle.fill", "emblem-ok-symbolic"},
        {"checkmark", "object-select-symbolic"},
        {"exclamationmark.triangle.fill", "dialog-warning-symbolic"},
        {"xmark.octagon.fill", "dialog-error-symbolic"},
        {"info.circle.fill", "dialog-information-symbolic"},
        {"info.circle", "dialog-information-symbolic"},
        {"xmark", "window-close-symbolic"},
        {"star", "non-starred-symbolic"},
        {"star.fill", "starred-symbolic"},
        {"chevron.right", "go-next-symbolic"},
        {"chevron.left", "go-previous-symbolic"},
        {"plus", "list-add-symbolic"},
        {"lock.shield", "security-high-symbolic"},
        {"speaker.wave.2", "audio-volume-medium-symbolic"},
        {"speaker.slash", "audio-volume-muted-symbolic"},
        {"doc.on.clipboard", "edit-paste-symbolic"},
        {"trash", "user-trash-symbolic"},
        {"camera", "camera-photo-symbolic"},
        {"camera.viewfinder", "camera-photo-symbolic"},
        {"calendar", "x-office-calendar-symbolic"},
        {"keyboard", "input-keyboard-symbolic"},
        {"computermouse", "input-mouse-symbolic"},
        {"internaldrive", "drive-harddisk-symbolic"},
        {"display", "video-display-symbolic"},
        {"sun.max", "display-brightness-symbolic"},
        {"battery.75percent", "battery-good-symbolic"},
        {"eye.slash", "view-conceal-symbolic"},
        {"terminal", "utilities-terminal-symbolic"},
        {"magnifyingglass", "system-search-symbolic"},
        {"gearshape", "preferences-system-symbolic"},
    };
    return table;
}

QPainterPath starPath(const QRectF& r) {
    QPainterPath path;
    QPointF c = r.center();
    double outer = r.width() / 2.0;
    double inner = outer * 0.45;
    for (int i = 0; i < 10; ++i) {
        double radius = (i % 2 == 0) ? outer : inner;
        double angle = -M_PI / 2 + i * M_PI / 5;
        QPointF p(c.x() + radius * std::cos(angle), c.y() + radius * std::sin(angle) + outer * 0.06);
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    path.closeSubpath();
    return path;
}

QPainterPath octagonPath(const QRectF& r) {
    QPainterPath path;
    QPointF c = r.center();
    double radius = r.width() / 2.0;
    for (int i = 0; i < 8; ++i) {
        double angle = M_PI / 8 + i * M_PI / 4;
        QPointF p(c.x() + radius * std::cos(angle), c.y() + radius * std::sin(angle));
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    path.closeSubpath();
    return path;
}

void cutOut(QPainter& p, const std::function<void(QPainter&)>& draw) {
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    draw(p);
    p.restore();
}

// Shapes are drawn in a 24-unit box, then scaled into the target rect.
// Draws the symbol; false when only the generic glyph stood for it.
bool drawShape(QPainter& p, const QString& s, const QColor& color) {
    QPen pen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    QRectF box(2, 2, 20, 20);
    auto stroke = [&](double width = 2.0) {
        pen.setWidthF(width);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
    };
    auto fill = [&] {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
    };
    auto checkmark = [&](QPainter& q) {
        QPainterPath m;
        m.moveTo(7.5, 12.5);
        m.lineTo(10.5, 15.5);
        m.lineTo(16.5, 8.5);
        q.drawPath(m);
    };
    auto bang = [&](QPainter& q, double top, double bottom) {
        q.drawLine(QPointF(12, top), QPointF(12, bottom));
        q.drawPoint(QPointF(12, bottom + 3.2));
    };
    auto cross = [&](QPainter& q, double inset) {
        q.drawLine(QPointF(inset, inset), QPointF(24 - inset, 24 - inset));
        q.drawLine(QPointF(24 - inset, inset), QPointF(inset, 24 - inset));
    };

    if (s == "checkmark.circle.fill") {
        fill();
        p.drawEllipse(box);
        cutOut(p, [&](QPainter& q) {
            q.setPen(QPen(Qt::black, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            checkmark(q);
        });
    } else if (s == "checkmark") {
        stroke(2.4);
        checkmark(p);
    } else if (s == "exclamationmark.triangle.fill") {
        fill();
        QPainterPath t;
        t.moveTo(12, 2.5);
        t.lineTo(22.5, 21);
        t.lineTo(1.5, 21);
        t.closeSubpath();
        p.drawPath(t);
        cutOut(p, [&](QPainter& q) {
            q.setPen(QPen(Qt::black, 2.2, Qt::SolidLine, Qt::RoundCap));
            bang(q, 9, 14);
        });
    } else if (s == "xmark.octagon.fill") {
        fill();
        p.drawPath(octagonPath(box));
        cutOut(p, [&](QPainter& q) {
            q.setPen(QPen(Qt::black, 2.2, Qt::SolidLine, Qt::RoundCap));
            cross(q, 8.5);
        });
    } else if (s == "info.circle.fill") {
        fill();
        p.drawEllipse(box);
        cutOut(p, [&](QPainter& q) {
            q.setPen(QPen(Qt::black, 2.2, Qt::SolidLine, Qt::RoundCap));
            q.drawLine(QPointF(12, 11), QPointF(12, 17));
            q.drawPoint(QPointF(12, 7.5));
        });
    } else if (s == "info.circle") {
        stroke(1.6);
        p.drawEllipse(box.adjusted(0.5, 0.5, -0.5, -0.5));
        stroke(2.0);
        p.drawLine(QPointF(12, 11), QPointF(12, 17));
        p.drawPoint(QPointF(12, 7.5));
    } else if (s == "xmark") {
        stroke(2.2);
        cross(p, 6);
    } else if (s == "star") {
        stroke(1.6);
        p.drawPath(starPath(box));
    } else if (s == "star.fill") {
        fill();
        p.drawPath(starPath(box));
    } else if (s == "chevron.right") {
        stroke(2.4);
        p.drawPolyline(QPolygonF({QPointF(9, 5), QPointF(16, 12), QPointF(9, 19)}));
    } else if (s == "plus") {
        stroke(2.4);
        p.drawLine(QPointF(12, 5), QPointF(12, 19));
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
    } else if (s == "lock.shield") {
        stroke(1.6);
        QPainterPath shield;
        shield.moveTo(12, 2.5);
        shield.lineTo(20, 5.5);
        shield.cubicTo(20, 14, 17, 19, 12, 21.5);
        shield.cubicTo(7, 19, 4, 14, 4, 5.5);
        shield.closeSubpath();
        p.drawPath(shield);
        fill();
        p.drawRoundedRect(QRectF(9, 11, 6, 5), 1, 1);
        stroke(1.4);
        p.drawArc(QRectF(9.8, 7.5, 4.4, 6), 0, 180 * 16);
    } else if (s.startsWith("speaker")) {
        fill();
        QPainterPath body;
        body.moveTo(3, 9);
        body.lineTo(7, 9);
        body.lineTo(12, 4.5);
        body.lineTo(12, 19.5);
        body.lineTo(7, 15);
        body.lineTo(3, 15);
        body.closeSubpath();
        p.drawPath(body);
        stroke(1.8);
        if (s.contains("slash")) {
            p.drawLine(QPointF(15, 9), QPointF(21, 15));
            p.drawLine(QPointF(21, 9), QPointF(15, 15));
        } else {
            p.drawArc(QRectF(10, 8, 8, 8), -60 * 16, 120 * 16);
            if (s.contains("wave.2") || s.contains("wave.3")) p.drawArc(QRectF(8, 4.5, 14, 15), -60 * 16, 120 * 16);
        }
    } else if (s == "doc.on.clipboard") {
        stroke(1.6);
        p.drawRoundedRect(QRectF(5, 4, 14, 17.5), 2, 2);
        fill();
        p.drawRoundedRect(QRectF(8.5, 2.5, 7, 3.5), 1.2, 1.2);
    } else if (s == "terminal") {
        stroke(1.6);
        p.drawRoundedRect(QRectF(2.5, 4, 19, 16), 2.5, 2.5);
        stroke(1.8);
        p.drawPolyline(QPolygonF({QPointF(6.5, 9), QPointF(9.5, 12), QPointF(6.5, 15)}));
        p.drawLine(QPointF(11.5, 15), QPointF(16.5, 15));
    } else if (drawSymbolShape(p, s, color)) {
        // one of the tool, category and card symbols
    } else {
        // Generic glyph: a rounded frame with the symbol's first letter.
        stroke(1.6);
        p.drawRoundedRect(QRectF(3, 3, 18, 18), 5, 5);
        QFont f = p.font();
        f.setPixelSize(11);
        f.setBold(true);
        p.setFont(f);
        p.setPen(color);
        p.drawText(QRectF(3, 3, 18, 18), Qt::AlignCenter, s.left(1).toUpper());
        return false;
    }
    return true;
}

} // namespace

QString themeIconName(const QString& symbol) { return themeTable().value(symbol); }

bool hasDrawnSymbol(const QString& symbol) {
    // Probe the drawing on a scratch image: the one list of names is the drawing itself.
    QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&scratch);
    return drawShape(p, symbol, Qt::black);
}

void paintDrawnSymbol(QPainter& painter, const QRectF& rect, const QString& symbol, const QColor& color) {
    // Draw on a transparent layer so the cut-outs clear only the symbol itself.
    qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    QSize px(std::max(1, int(std::ceil(rect.width() * dpr))), std::max(1, int(std::ceil(rect.height() * dpr))));
    QImage layer(px, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        double side = std::min(px.width(), px.height());
        p.translate((px.width() - side) / 2.0, (px.height() - side) / 2.0);
        p.scale(side / 24.0, side / 24.0);
        drawShape(p, symbol, color);
    }
    layer.setDevicePixelRatio(dpr);
    painter.drawImage(rect.topLeft(), layer);
}

void paintSymbol(QPainter& painter, const QRectF& rect, const QString& symbol, const QColor& color, bool multicolor) {
    QString themeName = themeIconName(symbol);
    if (!themeName.isEmpty() && QIcon::hasThemeIcon(themeName)) {
        qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        QSize px(std::max(1, int(rect.width() * dpr)), std::max(1, int(rect.height() * dpr)));
        QImage img = QIcon::fromTheme(themeName).pixmap(px).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (!multicolor) {
            QPainter p(&img);
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(img.rect(), color);
        }
        img.setDevicePixelRatio(dpr);
        QSizeF logical = QSizeF(img.size()) / dpr;
        painter.drawImage(QPointF(rect.center().x() - logical.width() / 2, rect.center().y() - logical.height() / 2), img);
        return;
    }
    paintDrawnSymbol(painter, rect, symbol, color);
}

QPixmap symbolPixmap(const QString& symbol, double points, const QColor& color, qreal devicePixelRatio,
                     bool multicolor) {
    int px = std::max(1, int(std::ceil(points * devicePixelRatio)));
    QPixmap pixmap(px, px);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    paintSymbol(p, QRectF(0, 0, points, points), symbol, color, multicolor);
    return pixmap;
}

} // namespace vantrel
