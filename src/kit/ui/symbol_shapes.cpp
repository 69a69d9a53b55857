#include "kit/ui/symbol_shapes.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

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
        for (int i = 0; i <= 4; ++i) {
            double a = qDegreesToRadians(180.0 - i * 45.0);
            p.drawPoint(QPointF(12 + 6.5 * std::cos(a), 14 - 6.5 * std::sin(a)));
        }
        p.drawLine(QPointF(12, 14), QPointF(8.5, 9.5));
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
    } else if (s == "bolt") {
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
    } else {
        return false;
    }
    return true;
}

} // namespace vantrel
