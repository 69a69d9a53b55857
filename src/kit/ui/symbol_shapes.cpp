#include "kit/ui/symbol_shapes.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <QtMath>
#include <tuple>
#include <utility>

namespace vantrel {

namespace {

struct Pen {
    QPainter& p;
    QColor color;
    void stroke(double width = 1.8) {
        p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
    }
    void fill() {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
    }
    void clear(double width = 1.8) {
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::black);
    }
    void normal() { p.setCompositionMode(QPainter::CompositionMode_SourceOver); }
};

QPainterPath arrowHead(QPointF tip, double angleDeg, double size) {
    QPainterPath path;
    double a = qDegreesToRadians(angleDeg);
    QPointF back(tip.x() - size * std::cos(a), tip.y() - size * std::sin(a));
    QPointF normal(-std::sin(a) * size * 0.6, std::cos(a) * size * 0.6);
    path.moveTo(tip);
    path.lineTo(back + normal);
    path.lineTo(back - normal);
    path.closeSubpath();
    return path;
}

void window(Pen& d, const QRectF& r, double radius = 2.5) {
    d.stroke(1.6);
    d.p.drawRoundedRect(r, radius, radius);
    d.p.drawLine(QPointF(r.left(), r.top() + 4), QPointF(r.right(), r.top() + 4));
}

QPainterPath gearPath(QPointF c, double outer, double inner, int teeth) {
    QPainterPath path;
    const int steps = teeth * 4;
    for (int i = 0; i < steps; ++i) {
        const double a = (i - 0.5) * 2 * M_PI / steps;
        const double r = (i % 4 < 2) ? outer : inner;
        QPointF pt(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    path.closeSubpath();
    return path;
}

QPainterPath heartPath() {
    QPainterPath path;
    path.moveTo(12, 20.5);
    path.cubicTo(4, 15, 2.5, 11, 3.5, 8);
    path.cubicTo(4.5, 4.5, 9.5, 3.5, 12, 7.5);
    path.cubicTo(14.5, 3.5, 19.5, 4.5, 20.5, 8);
    path.cubicTo(21.5, 11, 20, 15, 12, 20.5);
    path.closeSubpath();
    return path;
}

// An open palm: four fingers and a thumb over a rounded palm.
QPainterPath raisedHandPath() {
    QPainterPath hand;
    hand.addRoundedRect(QRectF(6, 10.5, 12.5, 11), 4.5, 4.5);
    for (auto [x, top] : {std::pair{6.0, 6.0}, {9.2, 3.5}, {12.4, 3.0}, {15.6, 4.5}})
        hand.addRoundedRect(QRectF(x, top, 2.9, 13 - top + 2), 1.45, 1.45);
    QPainterPath thumb;
    thumb.addRoundedRect(QRectF(-1.45, -5, 2.9, 8), 1.45, 1.45);
    QTransform t;
    t.translate(5, 14.5);
    t.rotate(-35);
    hand.addPath(t.map(thumb));
    return hand.simplified();
}

QPainterPath bellPath() {
    QPainterPath bell;
    bell.moveTo(5, 17);
    bell.lineTo(19, 17);
    bell.lineTo(17.5, 14.5);
    bell.lineTo(17.5, 10);
    bell.cubicTo(17.5, 6.5, 15, 4, 12, 4);
    bell.cubicTo(9, 4, 6.5, 6.5, 6.5, 10);
    bell.lineTo(6.5, 14.5);
    bell.closeSubpath();
    return bell;
}

QPainterPath mousePath() {
    QPainterPath path;
    path.addRoundedRect(QRectF(7, 3, 10, 18), 5, 5);
    return path;
}

QPainterPath eyePath() {
    QPainterPath eye;
    eye.moveTo(2.5, 12);
    eye.quadTo(12, 2.5, 21.5, 12);
    eye.quadTo(12, 21.5, 2.5, 12);
    eye.closeSubpath();
    return eye;
}

// A small round badge at the lower right, cut clear of what lies beneath.
void badge(Pen& d, QPointF c, double r) {
    d.clear();
    d.p.drawEllipse(c, r + 1.4, r + 1.4);
    d.normal();
    d.fill();
    d.p.drawEllipse(c, r, r);
}

void waveform(QPainter& p, double left, double right, double mid, double scale) {
    static const double heights[] = {3, 7, 11, 6, 9, 4, 2};
    const int n = 7;
    for (int i = 0; i < n; ++i) {
        const double x = left + (right - left) * i / (n - 1);
        const double h = heights[i] * scale;
        p.drawLine(QPointF(x, mid - h / 2), QPointF(x, mid + h / 2));
    }
}

void microphone(Pen& d, double dx, double dy, double scale) {
    QPainter& p = d.p;
    p.save();
    p.translate(dx, dy);
    p.scale(scale, scale);
    p.drawRoundedRect(QRectF(8.5, 2.5, 7, 11.5), 3.5, 3.5);
    p.drawArc(QRectF(5.5, 6, 13, 12), 180 * 16, 180 * 16);
    p.drawLine(QPointF(12, 18), QPointF(12, 21.5));
    p.restore();
}

} // namespace

bool drawSymbolShape(QPainter& p, const QString& s, const QColor& color) {
    Pen d{p, color};
    if (s == "trash") {
        d.stroke(1.7);
        p.drawLine(QPointF(4, 6), QPointF(20, 6));
        p.drawPolyline(QPolygonF({QPointF(9, 6), QPointF(9.5, 3.5), QPointF(14.5, 3.5), QPointF(15, 6)}));
        QPainterPath can;
        can.moveTo(6, 6);
        can.lineTo(7, 20.5);
        can.lineTo(17, 20.5);
        can.lineTo(18, 6);
        p.drawPath(can);
        p.drawLine(QPointF(10, 10), QPointF(10.3, 17));
        p.drawLine(QPointF(14, 10), QPointF(13.7, 17));
    } else if (s == "arrow.triangle.2.circlepath") {
        d.stroke(1.8);
        p.drawArc(QRectF(4, 4, 16, 16), 30 * 16, 150 * 16);
        p.drawArc(QRectF(4, 4, 16, 16), 210 * 16, 150 * 16);
        d.fill();
        p.drawPath(arrowHead(QPointF(19.5, 9), 80, 4));
        p.drawPath(arrowHead(QPointF(4.5, 15), 260, 4));
    } else if (s == "camera.viewfinder" || s == "text.viewfinder") {
        d.stroke(1.8);
        for (auto [x, y, dx, dy] : {std::tuple{3.0, 3.0, 1, 1}, {21.0, 3.0, -1, 1}, {3.0, 21.0, 1, -1}, {21.0, 21.0, -1, -1}}) {
            p.drawLine(QPointF(x, y), QPointF(x + 5 * dx, y));
            p.drawLine(QPointF(x, y), QPointF(x, y + 5 * dy));
        }
        if (s == "camera.viewfinder") {
            d.fill();
            p.drawRoundedRect(QRectF(6.5, 8.5, 11, 8), 1.5, 1.5);
            p.drawRect(QRectF(9.5, 7, 5, 2));
            d.clear();
            p.drawEllipse(QPointF(12, 12.5), 2.2, 2.2);
            d.normal();
        } else {
            d.stroke(1.6);
            for (double y : {8.5, 12.0, 15.5}) p.drawLine(QPointF(7, y), QPointF(y == 15.5 ? 13 : 17, y));
        }
    } else if (s == "eyedropper") {
        d.stroke(1.8);
        p.drawLine(QPointF(4.5, 19.5), QPointF(14, 10));
        d.fill();
        p.save();
        p.translate(16.5, 7.5);
        p.rotate(45);
        p.drawRoundedRect(QRectF(-3, -4.5, 6, 9), 2.5, 2.5);
        p.restore();
        p.drawLine(QPointF(12, 8), QPointF(16, 12));
    } else if (s == "ruler") {
        d.stroke(1.6);
        p.save();
        p.translate(12, 12);
        p.rotate(-45);
        p.drawRoundedRect(QRectF(-10, -3.5, 20, 7), 1.5, 1.5);
        for (int i = -6; i <= 6; i += 3) p.drawLine(QPointF(i, -3.5), QPointF(i, i % 2 ? -1.5 : -0.5));
        p.restore();
    } else if (s == "macbook") {
        d.stroke(1.6);
        p.drawRoundedRect(QRectF(5, 5, 14, 10), 1.5, 1.5);
        p.drawLine(QPointF(2.5, 18), QPointF(21.5, 18));
        p.drawLine(QPointF(5, 15), QPointF(3, 18));
        p.drawLine(QPointF(19, 15), QPointF(21, 18));
    } else if (s == "dock.rectangle") {
        d.stroke(1.6);
        p.drawRoundedRect(QRectF(3, 4, 18, 16), 2.5, 2.5);
        d.fill();
        p.drawRoundedRect(QRectF(6, 15, 12, 2.5), 1, 1);
    } else if (s == "menubar.rectangle") {
        d.stroke(1.6);
        p.drawRoundedRect(QRectF(3, 4, 18, 16), 2.5, 2.5);
        d.fill();
        p.drawRect(QRectF(3.8, 4.8, 16.4, 3.5));
    } else if (s.startsWith("gauge")) {
        d.stroke(1.8);
        p.drawArc(QRectF(3, 5, 18, 18), 0, 180 * 16);
        if (s.contains("dots")) {
            for (int i = 0; i <= 4; ++i) {
                double a = qDegreesToRadians(180.0 - i * 45.0);
                p.drawPoint(QPointF(12 + 6.5 * std::cos(a), 14 - 6.5 * std::sin(a)));
            }
            p.drawLine(QPointF(12, 14), QPointF(8.5, 9.5));
        } else {
            p.drawLine(QPointF(12, 14), QPointF(16, 8.5));
        }
        d.fill();
        p.drawEllipse(QPointF(12, 14), 1.8, 1.8);
    } else if (s == "calendar") {
        d.stroke(1.6);
        p.drawRoundedRect(QRectF(3.5, 5, 17, 15), 2.5, 2.5);
        d.fill();
        p.drawRect(QRectF(4.2, 5.7, 15.6, 3.5));
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 4; ++c) p.drawEllipse(QPointF(7.3 + c * 3.2, 12.5 + r * 3.6), 0.9, 0.9);
    } else if (s == "macwindow" || s == "macwindow.on.rectangle") {
        if (s == "macwindow.on.rectangle") {
            d.stroke(1.4);
            p.drawRoundedRect(QRectF(7, 3, 14, 11), 2, 2);
            window(d, QRectF(3, 8, 14, 12), 2);
        } else {
            window(d, QRectF(3, 4.5, 18, 15));
        }
    } else if (s.startsWith("rectangle.split")) {
        int parts = s.contains("3x1") ? 3 : 2;
        d.stroke(1.6);
        p.drawRoundedRect(QRectF(3, 5, 18, 14), 2.5, 2.5);
        for (int i = 1; i < parts; ++i) {
            double x = 3 + 18.0 * i / parts;
            p.drawLine(QPointF(x, 5), QPointF(x, 19));
        }
    } else if (s == "rectangle.stack") {
        d.stroke(1.6);
        p.drawRoundedRect(QRectF(3, 9, 18, 11), 2.5, 2.5);
        p.drawLine(QPointF(5, 6.5), QPointF(19, 6.5));
        p.drawLine(QPointF(7, 4), QPointF(17, 4));
    } else if (s == "command.square") {
        d.stroke(1.6);
        p.drawRoundedRect(QRectF(3, 3, 18, 18), 4, 4);
        p.drawRect(QRectF(10, 10, 4, 4));
        for (auto [x, y] : {std::pair{10.0, 10.0}, {14.0, 10.0}, {10.0, 14.0}, {14.0, 14.0}})
            p.drawEllipse(QPointF(x + (x < 12 ? -1.4 : 1.4), y + (y < 12 ? -1.4 : 1.4)), 1.4, 1.4);
    } else if (s == "tray.full") {
        d.stroke(1.6);
        QPainterPath tray;
        tray.moveTo(3, 13);
        tray.lineTo(7.5, 13);
        tray.lineTo(9, 15.5);
        tray.lineTo(15, 15.5);
        tray.lineTo(16.5, 13);
        tray.lineTo(21, 13);
        p.drawPath(tray);
        p.drawRoundedRect(QRectF(3, 9, 18, 11), 2.5, 2.5);
        p.drawLine(QPointF(7, 6), QPointF(17, 6));
        p.drawLine(QPointF(8.5, 3.5), QPointF(15.5, 3.5));
    } else if (s == "text.insert") {
        d.stroke(1.7);
        for (double y : {5.0, 9.5, 14.0}) p.drawLine(QPointF(3, y), QPointF(y == 14.0 ? 10 : 21, y));
        p.drawLine(QPointF(17, 12), QPointF(17, 21));
        p.drawLine(QPointF(12.5, 16.5), QPointF(21.5, 16.5));
    } else if (s == "arrow.up.forward.app") {
        d.stroke(1.6);
        p.drawRoundedRect(QRectF(3, 3, 18, 18), 4.5, 4.5);
        d.stroke(1.9);
        p.drawLine(QPointF(8.5, 15.5), QPointF(15.5, 8.5));
        p.drawPolyline(QPolygonF({QPointF(10, 8.5), QPointF(15.5, 8.5), QPointF(15.5, 14)}));
    } else if (s == "list.bullet.rectangle") {
        d.stroke(1.6);
        p.drawRoundedRect(QRectF(3, 4, 18, 16), 2.5, 2.5);
        for (double y : {8.5, 12.0, 15.5}) {
            p.drawPoint(QPointF(7, y));
            p.drawLine(QPointF(10, y), QPointF(17.5, y));
        }
    } else if (s == "keyboard") {
        d.stroke(1.6);
        p.drawRoundedRect(QRectF(2.5, 6, 19, 12), 2.5, 2.5);
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 5; ++c) p.drawPoint(QPointF(6 + c * 3, 9.5 + r * 2.6));
        p.drawLine(QPointF(8, 15), QPointF(16, 15));
    } else if (s == "sparkles") {
        d.fill();
        auto sparkle = [&](QPointF c, double r) {
            QPainterPath path;
            path.moveTo(c.x(), c.y() - r);
            path.quadTo(c, QPointF(c.x() + r, c.y()));
            path.quadTo(c, QPointF(c.x(), c.y() + r));
            path.quadTo(c, QPointF(c.x() - r, c.y()));
            path.quadTo(c, QPointF(c.x(), c.y() - r));
            p.drawPath(path);
        };
        sparkle(QPointF(10, 13), 7.5);
        sparkle(QPointF(18, 6), 3.5);
        sparkle(QPointF(18.5, 18), 2.5);
    } else if (s == "computermouse") {
        d.stroke(1.6);
        p.drawRoundedRect(QRectF(7, 3, 10, 18), 5, 5);
        p.drawLine(QPointF(12, 5.5), QPointF(12, 9));
    } else if (s == "hand.tap" || s == "rectangle.and.hand.point.up.left") {
        d.stroke(1.6);
        if (s == "rectangle.and.hand.point.up.left") p.drawRoundedRect(QRectF(2.5, 3, 13, 10), 2, 2);
        QPainterPath hand;
        hand.moveTo(11, 21);
        hand.lineTo(8, 15.5);
        hand.quadTo(7.5, 13.5, 9.5, 14);
        hand.lineTo(11, 15.5);
        hand.lineTo(11, 7.5);
        hand.quadTo(12.25, 6, 13.5, 7.5);
        hand.lineTo(13.5, 12.5);
        hand.lineTo(19, 13.5);
        hand.quadTo(20.5, 14, 20, 16);
        hand.lineTo(18.5, 21);
        p.drawPath(hand);
        if (s == "hand.tap") p.drawArc(QRectF(8.5, 2, 7.5, 7.5), 20 * 16, 140 * 16);
    } else if (s == "cursorarrow.rays" || s == "cursorarrow") {
        d.fill();
        QPainterPath arrow;
        arrow.moveTo(9, 8);
        arrow.lineTo(19, 14.5);
        arrow.lineTo(14.5, 15.5);
        arrow.lineTo(17, 20.5);
        arrow.lineTo(15, 21.5);
        arrow.lineTo(12.5, 16.5);
        arrow.lineTo(9, 19.5);
        arrow.closeSubpath();
        p.drawPath(arrow);
        if (s == "cursorarrow.rays") {
            d.stroke(1.6);
            p.drawLine(QPointF(7, 2.5), QPointF(7.5, 5));
            p.drawLine(QPointF(2.5, 7), QPointF(5, 7.5));
            p.drawLine(QPointF(3.5, 3.5), QPointF(5.3, 5.3));
            p.drawLine(QPointF(11.5, 3), QPointF(10.5, 5.5));
            p.drawLine(QPointF(3, 11.5), QPointF(5.5, 10.5));
        }
    } else if (s == "capslock") {
        d.stroke(1.7);
        QPainterPath up;
        up.moveTo(12, 3.5);
        up.lineTo(20, 12);
        up.lineTo(15.5, 12);
        up.lineTo(15.5, 15.5);
        up.lineTo(8.5, 15.5);
        up.lineTo(8.5, 12);
        up.lineTo(4, 12);
        up.closeSubpath();
        p.drawPath(up);
        p.drawRect(QRectF(8.5, 18, 7, 2.5));
    } else if (s == "sun.max") {
        d.stroke(1.8);
        p.drawEllipse(QPointF(12, 12), 4, 4);
        for (int i = 0; i < 8; ++i) {
            double a = i * M_PI / 4;
            p.drawLine(QPointF(12 + 7 * std::cos(a), 12 + 7 * std::sin(a)), QPointF(12 + 9.3 * std::cos(a), 12 + 9.3 * std::sin(a)));
        }
    } else if (s == "eye.slash" || s == "eye") {
        d.stroke(1.6);
        QPainterPath eye;
        eye.moveTo(2.5, 12);
        eye.quadTo(12, 2.5, 21.5, 12);
        eye.quadTo(12, 21.5, 2.5, 12);
        p.drawPath(eye);
        p.drawEllipse(QPointF(12, 12), 3, 3);
        if (s == "eye.slash") {
            d.stroke(1.9);
            p.drawLine(QPointF(4, 3.5), QPointF(20, 20.5));
        }
    } else if (s == "cup.and.saucer") {
        d.stroke(1.6);
        QPainterPath cup;
        cup.moveTo(4.5, 8);
        cup.lineTo(16.5, 8);
        cup.lineTo(16, 14);
        cup.quadTo(15.5, 17, 12.5, 17);
        cup.lineTo(8.5, 17);
        cup.quadTo(5.5, 17, 5, 14);
        cup.closeSubpath();
        p.drawPath(cup);
        p.drawArc(QRectF(14.5, 8.5, 6, 5), -90 * 16, 180 * 16);
        p.drawLine(QPointF(3, 20), QPointF(18, 20));
        p.drawLine(QPointF(8.5, 3.5), QPointF(8.5, 5.5));
        p.drawLine(QPointF(12.5, 3.5), QPointF(12.5, 5.5));
    } else if (s == "battery.100percent.bolt") {
        d.stroke(1.6);
        p.drawRoundedRect(QRectF(2.5, 7, 17, 10), 2.5, 2.5);
        d.fill();
        p.drawRoundedRect(QRectF(20.3, 10, 1.7, 4), 0.8, 0.8);
        p.drawPolygon(QPolygonF({QPointF(12, 8.3), QPointF(8, 12.6), QPointF(10.8, 12.6), QPointF(10, 15.7),
                                 QPointF(14, 11.4), QPointF(11.2, 11.4)}));
    } else if (s.startsWith("battery")) {
        d.stroke(1.6);
        p.drawRoundedRect(QRectF(2.5, 7, 17, 10), 2.5, 2.5);
        d.fill();
        p.drawRoundedRect(QRectF(20.3, 10, 1.7, 4), 0.8, 0.8);
        double share = s.contains("100") ? 1.0 : s.contains("75") ? 0.75 : s.contains("50") ? 0.5 : s.contains("25") ? 0.25 : 0.0;
        if (share > 0) p.drawRoundedRect(QRectF(4.5, 9, 13 * share, 6), 1, 1);
    } else if (s == "moon.zzz" || s == "moon") {
        d.fill();
        QPainterPath moon;
        moon.addEllipse(QPointF(11, 13), 8, 8);
        QPainterPath bite;
        bite.addEllipse(QPointF(15.5, 9), 7, 7);
        p.drawPath(moon.subtracted(bite));
        if (s == "moon.zzz") {
            d.stroke(1.4);
            p.drawPolyline(QPolygonF({QPointF(15, 3), QPointF(19, 3), QPointF(15, 7.5), QPointF(19, 7.5)}));
        }
    } else if (s == "internaldrive") {
        d.stroke(1.6);
        p.drawRoundedRect(QRectF(2.5, 7, 19, 10), 2.5, 2.5);
        d.fill();
        p.drawEllipse(QPointF(17.5, 12), 1.2, 1.2);
    } else if (s == "camera") {
        d.stroke(1.6);
        p.drawRoundedRect(QRectF(2.5, 7, 19, 13), 2.5, 2.5);
        p.drawRect(QRectF(8.5, 4.5, 7, 2.5));
        p.drawEllipse(QPointF(12, 13.5), 3.8, 3.8);
    } else if (s == "bolt" || s == "bolt.fill") {
        d.fill();
        QPainterPath bolt;
        bolt.moveTo(14, 2);
        bolt.lineTo(5, 13.5);
        bolt.lineTo(11.5, 13.5);
        bolt.lineTo(9.5, 22);
        bolt.lineTo(19, 10);
        bolt.lineTo(12.5, 10);
        bolt.closeSubpath();
        p.drawPath(bolt);
    } else if (s == "display") {
        d.stroke(1.6);
        p.drawRoundedRect(QRectF(2.5, 4, 19, 13), 2, 2);
        p.drawLine(QPointF(12, 17), QPointF(12, 20.5));
        p.drawLine(QPointF(8, 20.5), QPointF(16, 20.5));
    } else if (s == "checkmark.shield") {
        d.stroke(1.6);
        QPainterPath shield;
        shield.moveTo(12, 2.5);
        shield.lineTo(20, 5.5);
        shield.cubicTo(20, 14, 17, 19, 12, 21.5);
        shield.cubicTo(7, 19, 4, 14, 4, 5.5);
        shield.closeSubpath();
        p.drawPath(shield);
        d.stroke(1.9);
        p.drawPolyline(QPolygonF({QPointF(8.5, 12), QPointF(11, 14.5), QPointF(15.5, 9)}));
    } else if (s == "memorychip") {
        d.stroke(1.6);
        p.drawRoundedRect(QRectF(6, 6, 12, 12), 1.5, 1.5);
        for (double t : {8.5, 12.0, 15.5}) {
            p.drawLine(QPointF(t, 3), QPointF(t, 6));
            p.drawLine(QPointF(t, 18), QPointF(t, 21));
            p.drawLine(QPointF(3, t), QPointF(6, t));
            p.drawLine(QPointF(18, t), QPointF(21, t));
        }
    } else if (s == "magnifyingglass") {
        d.stroke(2.0);
        p.drawEllipse(QPointF(10, 10), 6, 6);
        p.drawLine(QPointF(14.5, 14.5), QPointF(20.5, 20.5));
    } else if (s == "gearshape") {
        d.stroke(1.8);
        p.drawEllipse(QPointF(12, 12), 3, 3);
        for (int i = 0; i < 8; ++i) {
            double a = i * M_PI / 4;
            p.drawLine(QPointF(12 + 6 * std::cos(a), 12 + 6 * std::sin(a)), QPointF(12 + 8.5 * std::cos(a), 12 + 8.5 * std::sin(a)));
        }
        p.drawEllipse(QPointF(12, 12), 6, 6);
    } else if (s == "chevron.left" || s == "chevron.down" || s == "chevron.up") {
        d.stroke(2.4);
        if (s == "chevron.left")
            p.drawPolyline(QPolygonF({QPointF(15, 5), QPointF(8, 12), QPointF(15, 19)}));
        else if (s == "chevron.down")
            p.drawPolyline(QPolygonF({QPointF(5, 9), QPointF(12, 16), QPointF(19, 9)}));
        else
            p.drawPolyline(QPolygonF({QPointF(5, 15), QPointF(12, 8), QPointF(19, 15)}));
    } else if (s == "circle") {
        d.stroke(1.8);
        p.drawEllipse(QRectF(3, 3, 18, 18));
    } else if (s == "circle.fill") {
        d.fill();
        p.drawEllipse(QRectF(3, 3, 18, 18));
    } else if (s == "circle.dashed") {
        QPen pen(color, 1.8, Qt::SolidLine, Qt::FlatCap);
        pen.setDashPattern({2.2, 1.8});
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(3, 3, 18, 18));
    } else if (s == "checkmark.circle") {
        d.stroke(1.6);
        p.drawEllipse(QRectF(3, 3, 18, 18));
        d.stroke(2.0);
        p.drawPolyline(QPolygonF({QPointF(8, 12.5), QPointF(10.8, 15.2), QPointF(16, 9)}));
    } else if (s == "xmark.circle.fill") {
        d.fill();
        p.drawEllipse(QRectF(2.5, 2.5, 19, 19));
        d.clear(2.0);
        p.drawLine(QPointF(8.5, 8.5), QPointF(15.5, 15.5));
        p.drawLine(QPointF(15.5, 8.5), QPointF(8.5, 15.5));
        d.normal();
    } else if (s == "questionmark.circle") {
        d.stroke(1.6);
        p.drawEllipse(QRectF(3, 3, 18, 18));
        d.stroke(1.9);
        QPainterPath q;
        q.moveTo(9.5, 9.8);
        q.cubicTo(9.5, 6.8, 14.5, 6.8, 14.5, 9.8);
        q.cubicTo(14.5, 11.8, 12, 12, 12, 14);
        p.drawPath(q);
        d.fill();
        p.drawEllipse(QPointF(12, 16.9), 1.1, 1.1);
    } else if (s == "nosign") {
        d.stroke(2.0);
        p.drawEllipse(QRectF(3.5, 3.5, 17, 17));
        p.drawLine(QPointF(6.2, 6.2), QPointF(17.8, 17.8));
    } else if (s == "ellipsis.circle") {
        d.stroke();
        p.drawEllipse(QRectF(3, 3, 18, 18));
        d.fill();
        for (double x : {7.5, 12.0, 16.5}) p.drawEllipse(QPointF(x, 12), 1.4, 1.4);
    } else if (s == "power") {
        d.stroke();
        p.drawArc(QRectF(4.5, 5, 15, 15), 120 * 16, 300 * 16);
        p.drawLine(QPointF(12, 3.5), QPointF(12, 11));
    } else if (s == "record.circle") {
        d.stroke();
        p.drawEllipse(QRectF(3, 3, 18, 18));
        d.fill();
        p.drawEllipse(QPointF(12, 12), 4.8, 4.8);
    } else if (s == "record.circle.fill") {
        d.fill();
        QPainterPath ring;
        ring.addEllipse(QRectF(2.5, 2.5, 19, 19));
        QPainterPath hole;
        hole.addEllipse(QPointF(12, 12), 4.8, 4.8);
        p.drawPath(ring.subtracted(hole));
    } else if (s == "stop.fill") {
        d.fill();
        p.drawRoundedRect(QRectF(5.5, 5.5, 13, 13), 2.5, 2.5);
    } else if (s == "pause.fill") {
        d.fill();
        p.drawRoundedRect(QRectF(6, 4.5, 4, 15), 1.2, 1.2);
        p.drawRoundedRect(QRectF(14, 4.5, 4, 15), 1.2, 1.2);
    } else if (s == "pause.circle.fill") {
        d.fill();
        QPainterPath disc;
        disc.addEllipse(QRectF(2.5, 2.5, 19, 19));
        QPainterPath bars;
        bars.addRect(QRectF(8.5, 7.5, 2.5, 9));
        bars.addRect(QRectF(13, 7.5, 2.5, 9));
        p.drawPath(disc.subtracted(bars));
    } else if (s == "powerplug.fill") {
        d.fill();
        p.drawRoundedRect(QRectF(6, 8, 12, 7), 2, 2);
        p.drawRect(QRectF(8.5, 3.5, 2, 5));
        p.drawRect(QRectF(13.5, 3.5, 2, 5));
        p.drawRect(QRectF(11, 14.5, 2, 6));
    } else if (s == "rectangle.dashed" || s == "rectangle.dashed.badge.record") {
        QPen dashed(color, 1.8, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
        dashed.setDashPattern({2.0, 1.6});
        p.setPen(dashed);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(3, 5, 18, 14), 2, 2);
        if (s == "rectangle.dashed.badge.record") badge(d, QPointF(18.5, 17.5), 3.6);
    } else if (s == "video") {
        d.stroke();
        p.drawRoundedRect(QRectF(2.5, 6.5, 13, 11), 2.5, 2.5);
        d.fill();
        p.drawPolygon(QPolygonF({QPointF(16.5, 10.5), QPointF(21.5, 7.5), QPointF(21.5, 16.5), QPointF(16.5, 13.5)}));
    } else if (s == "photo") {
        d.stroke();
        p.drawRoundedRect(QRectF(3, 5, 18, 14), 2.5, 2.5);
        p.drawPolyline(QPolygonF({QPointF(5, 17), QPointF(10, 11.5), QPointF(14, 15), QPointF(16, 13), QPointF(19.5, 16.5)}));
        d.fill();
        p.drawEllipse(QPointF(16, 9), 1.6, 1.6);
    } else if (s == "house") {
        d.stroke(1.7);
        p.drawPolyline(QPolygonF({QPointF(2.5, 11.5), QPointF(12, 3.5), QPointF(21.5, 11.5)}));
        p.drawPolyline(QPolygonF({QPointF(5.5, 9.5), QPointF(5.5, 20.5), QPointF(18.5, 20.5), QPointF(18.5, 9.5)}));
        p.drawRoundedRect(QRectF(10, 14, 4, 6.5), 1, 1);
    } else if (s == "square.grid.2x2" || s == "square.grid.2x2.fill") {
        const bool filled = s.endsWith(".fill");
        if (filled)
            d.fill();
        else
            d.stroke(1.6);
        for (double y : {3.5, 13.0})
            for (double x : {3.5, 13.0}) p.drawRoundedRect(QRectF(x, y, 7.5, 7.5), 2, 2);
    } else if (s == "gearshape.fill") {
        d.fill();
        QPainterPath hole;
        hole.addEllipse(QPointF(12, 12), 3.2, 3.2);
        p.drawPath(gearPath(QPointF(12, 12), 10, 7.6, 8).subtracted(hole));
    } else if (s == "gearshape.2") {
        d.stroke(1.4);
        p.drawPath(gearPath(QPointF(9.5, 9.5), 7, 5.3, 8));
        p.drawEllipse(QPointF(9.5, 9.5), 2.2, 2.2);
        d.clear(3.0);
        p.drawPath(gearPath(QPointF(17, 17), 5, 3.8, 6));
        d.normal();
        d.stroke(1.4);
        p.drawPath(gearPath(QPointF(17, 17), 5, 3.8, 6));
        p.drawEllipse(QPointF(17, 17), 1.5, 1.5);
    } else if (s == "hand.raised" || s == "hand.raised.fill") {
        if (s.endsWith(".fill")) {
            d.fill();
            p.drawPath(raisedHandPath());
        } else {
            d.stroke(1.4);
            p.drawPath(raisedHandPath());
        }
    } else if (s == "hand.point.up.left") {
        d.stroke(1.5);
        QPainterPath hand;
        hand.addRoundedRect(QRectF(6.5, 2.5, 3.2, 12), 1.6, 1.6);
        hand.addRoundedRect(QRectF(6.5, 10.5, 12.5, 11), 4, 4);
        for (double x : {10.2, 13.0, 15.8}) hand.addRoundedRect(QRectF(x, 8.5, 3, 5), 1.5, 1.5);
        p.drawPath(hand.simplified());
    } else if (s == "keyboard.fill") {
        d.fill();
        p.drawRoundedRect(QRectF(2, 5.5, 20, 13), 2.5, 2.5);
        d.clear();
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 5; ++c) p.drawRect(QRectF(5 + c * 3.1, 8.5 + r * 2.8, 1.6, 1.5));
        p.drawRoundedRect(QRectF(7.5, 14.3, 9, 1.6), 0.6, 0.6);
        d.normal();
    } else if (s == "folder") {
        d.stroke(1.6);
        QPainterPath folder;
        folder.moveTo(2.5, 18.5);
        folder.lineTo(2.5, 6);
        folder.quadTo(2.5, 4.5, 4, 4.5);
        folder.lineTo(9, 4.5);
        folder.lineTo(11, 7);
        folder.lineTo(20, 7);
        folder.quadTo(21.5, 7, 21.5, 8.5);
        folder.lineTo(21.5, 18.5);
        folder.quadTo(21.5, 20, 20, 20);
        folder.lineTo(4, 20);
        folder.quadTo(2.5, 20, 2.5, 18.5);
        p.drawPath(folder);
        p.drawLine(QPointF(2.5, 10), QPointF(21.5, 10));
    } else if (s == "doc.on.doc") {
        d.stroke(1.5);
        p.drawRoundedRect(QRectF(8.5, 2.5, 11, 14), 2, 2);
        d.clear(3.5);
        p.drawRoundedRect(QRectF(4.5, 7.5, 11, 14), 2, 2);
        d.normal();
        d.stroke(1.5);
        p.drawRoundedRect(QRectF(4.5, 7.5, 11, 14), 2, 2);
    } else if (s == "shippingbox") {
        d.stroke(1.5);
        QPainterPath box;
        box.moveTo(12, 2.5);
        box.lineTo(20.5, 7);
        box.lineTo(20.5, 17);
        box.lineTo(12, 21.5);
        box.lineTo(3.5, 17);
        box.lineTo(3.5, 7);
        box.closeSubpath();
        p.drawPath(box);
        p.drawPolyline(QPolygonF({QPointF(3.5, 7), QPointF(12, 11.5), QPointF(20.5, 7)}));
        p.drawLine(QPointF(12, 11.5), QPointF(12, 21.5));
        p.drawLine(QPointF(7.7, 4.7), QPointF(16.3, 9.3));
    } else if (s == "clock.arrow.circlepath") {
        d.stroke(1.7);
        p.drawArc(QRectF(3.5, 3.5, 17, 17), 200 * 16, -290 * 16);
        d.fill();
        p.drawPath(arrowHead(QPointF(4.2, 14.5), 100, 4));
        d.stroke(1.7);
        p.drawPolyline(QPolygonF({QPointF(12, 7.5), QPointF(12, 12), QPointF(15, 14)}));
    } else if (s == "door.left.hand.open") {
        d.stroke(1.5);
        p.drawPolyline(QPolygonF({QPointF(3, 21), QPointF(21, 21)}));
        p.drawPolyline(QPolygonF({QPointF(8, 21), QPointF(8, 3), QPointF(18.5, 3), QPointF(18.5, 21)}));
        QPainterPath door;
        door.moveTo(8, 3);
        door.lineTo(14, 5);
        door.lineTo(14, 22.5);
        door.lineTo(8, 21);
        door.closeSubpath();
        p.drawPath(door);
        d.fill();
        p.drawEllipse(QPointF(12.3, 13), 0.9, 0.9);
    } else if (s == "tray.2") {
        d.stroke(1.5);
        for (double top : {3.5, 12.5}) {
            p.drawRoundedRect(QRectF(3, top, 18, 8), 2, 2);
            p.drawPolyline(QPolygonF({QPointF(3, top + 4), QPointF(8, top + 4), QPointF(9.5, top + 6), QPointF(14.5, top + 6),
                                      QPointF(16, top + 4), QPointF(21, top + 4)}));
        }
    } else if (s == "heart" || s == "heart.fill") {
        if (s.endsWith(".fill"))
            d.fill();
        else
            d.stroke(1.7);
        p.drawPath(heartPath());
    } else if (s == "lock" || s == "lock.fill") {
        d.stroke(2.0);
        p.drawArc(QRectF(7.5, 3, 9, 10), 0, 180 * 16);
        p.drawLine(QPointF(7.5, 8), QPointF(7.5, 10.5));
        p.drawLine(QPointF(16.5, 8), QPointF(16.5, 10.5));
        if (s == "lock.fill") {
            d.fill();
            p.drawRoundedRect(QRectF(4.5, 10.5, 15, 11), 2.5, 2.5);
        } else {
            d.stroke(1.6);
            p.drawRoundedRect(QRectF(5, 10.5, 14, 10.5), 2.5, 2.5);
        }
    } else if (s == "eye.slash.fill" || s == "eye.fill") {
        d.fill();
        p.drawPath(eyePath());
        d.clear();
        p.drawEllipse(QPointF(12, 12), 3, 3);
        if (s == "eye.slash.fill") {
            p.setPen(QPen(Qt::black, 4.2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(4, 3.5), QPointF(20, 20.5));
            d.normal();
            d.stroke(1.9);
            p.drawLine(QPointF(4, 3.5), QPointF(20, 20.5));
        }
        d.normal();
    } else if (s == "macwindow.badge.plus") {
        window(d, QRectF(2.5, 3.5, 16, 13));
        badge(d, QPointF(18, 17.5), 4.5);
        d.clear(1.6);
        p.drawLine(QPointF(18, 15), QPointF(18, 20));
        p.drawLine(QPointF(15.5, 17.5), QPointF(20.5, 17.5));
        d.normal();
    } else if (s == "accessibility") {
        d.stroke(1.6);
        p.drawEllipse(QRectF(2.5, 2.5, 19, 19));
        d.fill();
        p.drawEllipse(QPointF(12, 7), 1.7, 1.7);
        d.stroke(1.7);
        p.drawLine(QPointF(6.5, 10), QPointF(17.5, 10));
        p.drawLine(QPointF(12, 10), QPointF(12, 14));
        p.drawPolyline(QPolygonF({QPointF(8.8, 18.5), QPointF(12, 14), QPointF(15.2, 18.5)}));
    } else if (s == "waveform") {
        d.stroke(1.7);
        waveform(p, 4, 20, 12, 1.4);
    } else if (s == "waveform.badge.mic") {
        d.stroke(1.6);
        waveform(p, 3, 15, 10, 1.2);
        d.clear(6);
        p.drawRoundedRect(QRectF(15, 10, 5, 8), 2.5, 2.5);
        d.normal();
        d.stroke(1.4);
        microphone(d, 11.5, 9.5, 0.55);
    } else if (s == "mic") {
        d.stroke(1.7);
        microphone(d, 0, 0, 1.0);
    } else if (s == "checklist") {
        d.stroke(1.6);
        for (double y : {5.5, 12.0, 18.5}) {
            p.drawPolyline(QPolygonF({QPointF(3, y), QPointF(4.8, y + 1.8), QPointF(8, y - 1.8)}));
            p.drawLine(QPointF(11, y), QPointF(21, y));
        }
    } else if (s == "bell.badge" || s == "bell") {
        d.stroke(1.6);
        p.drawPath(bellPath());
        p.drawArc(QRectF(10, 17.5, 4, 3.5), 180 * 16, 180 * 16);
        if (s == "bell.badge") badge(d, QPointF(18, 5.5), 3.2);
    } else if (s == "cup.and.saucer.fill") {
        d.fill();
        QPainterPath cup;
        cup.moveTo(4.5, 8);
        cup.lineTo(16.5, 8);
        cup.lineTo(16, 14);
        cup.quadTo(15.5, 17, 12.5, 17);
        cup.lineTo(8.5, 17);
        cup.quadTo(5.5, 17, 5, 14);
        cup.closeSubpath();
        p.drawPath(cup);
        d.stroke(1.6);
        p.drawArc(QRectF(14.5, 8.5, 6, 5), -90 * 16, 180 * 16);
        p.drawLine(QPointF(3, 20), QPointF(18, 20));
        p.drawLine(QPointF(8.5, 3.5), QPointF(8.5, 5.5));
        p.drawLine(QPointF(12.5, 3.5), QPointF(12.5, 5.5));
    } else if (s == "computermouse.fill") {
        d.fill();
        p.drawPath(mousePath());
        d.clear(1.6);
        p.drawLine(QPointF(12, 5.5), QPointF(12, 9));
        d.normal();
    } else if (s == "rectangle.and.hand.point.up.left.fill") {
        d.fill();
        p.drawRoundedRect(QRectF(2.5, 3, 14, 11), 2, 2);
        QPainterPath hand;
        hand.moveTo(11, 21);
        hand.lineTo(8, 15.5);
        hand.quadTo(7.5, 13.5, 9.5, 14);
        hand.lineTo(11, 15.5);
        hand.lineTo(11, 7.5);
        hand.quadTo(12.25, 6, 13.5, 7.5);
        hand.lineTo(13.5, 12.5);
        hand.lineTo(19, 13.5);
        hand.quadTo(20.5, 14, 20, 16);
        hand.lineTo(18.5, 21);
        hand.closeSubpath();
        d.clear(3.2);
        p.drawPath(hand);
        d.normal();
        d.fill();
        p.drawPath(hand);
    } else if (s == "airpods") {
        d.stroke(1.6);
        for (auto [cx, dir] : {std::pair{7.5, 1.0}, {16.5, -1.0}}) {
            p.drawEllipse(QPointF(cx, 7.5), 3.5, 4);
            p.drawLine(QPointF(cx + 1.6 * dir, 11), QPointF(cx + 1.6 * dir, 20));
        }
    } else if (s == "headphones") {
        d.stroke(1.7);
        p.drawArc(QRectF(3.5, 3.5, 17, 17), 0, 180 * 16);
        p.drawLine(QPointF(3.5, 12), QPointF(3.5, 15));
        p.drawLine(QPointF(20.5, 12), QPointF(20.5, 15));
        d.fill();
        p.drawRoundedRect(QRectF(3, 13, 5, 8), 2, 2);
        p.drawRoundedRect(QRectF(16, 13, 5, 8), 2, 2);
    } else if (s == "hifispeaker.fill") {
        d.fill();
        p.drawRoundedRect(QRectF(5.5, 2.5, 13, 19), 2.5, 2.5);
        d.clear();
        p.drawEllipse(QPointF(12, 7), 1.8, 1.8);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(12, 15), 3.6, 3.6);
        d.normal();
    } else if (s == "gamecontroller.fill") {
        d.fill();
        QPainterPath pad;
        pad.addRoundedRect(QRectF(2, 7, 20, 10), 5, 5);
        pad.addEllipse(QPointF(6.5, 15.5), 4, 4.5);
        pad.addEllipse(QPointF(17.5, 15.5), 4, 4.5);
        p.drawPath(pad.simplified());
        d.clear(1.5);
        p.drawLine(QPointF(5, 11.5), QPointF(9, 11.5));
        p.drawLine(QPointF(7, 9.5), QPointF(7, 13.5));
        p.drawEllipse(QPointF(16, 10.5), 0.9, 0.9);
        p.drawEllipse(QPointF(18, 12.8), 0.9, 0.9);
        d.normal();
    } else if (s == "applepencil") {
        d.stroke(1.6);
        p.save();
        p.translate(12, 12);
        p.rotate(45);
        QPainterPath pencil;
        pencil.moveTo(-10, 0);
        pencil.lineTo(-6, -2.2);
        pencil.lineTo(9.5, -2.2);
        pencil.lineTo(9.5, 2.2);
        pencil.lineTo(-6, 2.2);
        pencil.closeSubpath();
        p.drawPath(pencil);
        p.restore();
    } else if (s == "iphone" || s == "ipad") {
        d.stroke(1.6);
        const QRectF body = s == "iphone" ? QRectF(7, 2.5, 10, 19) : QRectF(4, 2.5, 16, 19);
        p.drawRoundedRect(body, 2.5, 2.5);
        p.drawLine(QPointF(10.5, 5), QPointF(13.5, 5));
    } else if (s == "applewatch") {
        d.stroke(1.6);
        p.drawRoundedRect(QRectF(6, 6, 12, 12), 3, 3);
        p.drawLine(QPointF(8.5, 6), QPointF(9.5, 2.5));
        p.drawLine(QPointF(15.5, 6), QPointF(14.5, 2.5));
        p.drawLine(QPointF(9.5, 21.5), QPointF(8.5, 18));
        p.drawLine(QPointF(14.5, 21.5), QPointF(15.5, 18));
        p.drawLine(QPointF(9.5, 2.5), QPointF(14.5, 2.5));
        p.drawLine(QPointF(9.5, 21.5), QPointF(14.5, 21.5));
    } else if (s == "dot.radiowaves.left.and.right") {
        d.fill();
        p.drawEllipse(QPointF(12, 12), 2, 2);
        d.stroke(1.6);
        for (double r : {5.0, 8.5}) {
            p.drawArc(QRectF(12 - r, 12 - r, 2 * r, 2 * r), 135 * 16, 90 * 16);
            p.drawArc(QRectF(12 - r, 12 - r, 2 * r, 2 * r), -45 * 16, 90 * 16);
        }
    } else {
        return false;
    }
    return true;
}

} // namespace vantrel
