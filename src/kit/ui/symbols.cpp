#include "kit/ui/symbols.h"

#include <QFile>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QtMath>
#include <memory>

namespace vantrel {

namespace {

// Names drawn by another name's file. Every other name is drawn by its own
// file, ":/symbols/<name>.svg"; a name listed here must not have one. The
// Apple and Safari marks are others' trademarks: a plain app square and a
// globe stand for them.
const QHash<QString, QString>& aliasTable() {
    static const QHash<QString, QString> table = {
        {"apple.logo", "app"},
        {"arrow.up.forward", "arrow.up.right"},
        {"arrow.uturn.backward.circle.fill", "arrow.uturn.backward.circle"},
        {"battery.100.bolt", "battery.100percent.bolt"},
        {"battery.25", "battery.25percent"},
        {"battery.75", "battery.75percent"},
        {"beats.headphones", "headphones"},
        {"bolt", "bolt.fill"},
        {"clock.arrow.2.circlepath", "clock.arrow.circlepath"},
        {"clock.badge.exclamationmark", "clock"},
        {"clock.badge.xmark", "clock"},
        {"display.2", "display"},
        {"doc.text.magnifyingglass", "doc.text"},
        {"doc.text.viewfinder", "doc.viewfinder"},
        {"exclamationmark.arrow.circlepath", "arrow.triangle.2.circlepath"},
        {"exclamationmark.bubble.fill", "exclamationmark.bubble"},
        {"flame", "flame.fill"},
        {"folder.badge.gearshape", "folder"},
        {"folder.badge.questionmark", "questionmark.folder"},
        {"gobackward.5", "gobackward"},
        {"gobackward.10", "gobackward"},
        {"goforward.5", "goforward"},
        {"goforward.10", "goforward"},
        {"hifispeaker", "hifispeaker.fill"},
        {"light.max", "sun.max"},
        {"line.3.horizontal.decrease.circle.fill", "line.3.horizontal.decrease.circle"},
        {"magicmouse", "computermouse"},
        {"menubar.dock.rectangle", "dock.rectangle"},
        {"mic.slash.fill", "mic.slash"},
        {"moon.fill", "moon"},
        {"pause.rectangle.fill", "pause.fill"},
        {"pencil.tip.crop.circle", "pencil.tip"},
        {"photo.stack.fill", "photo.stack"},
        {"questionmark.app.dashed", "questionmark.square.dashed"},
        {"rectangle.portrait.and.arrow.forward.fill", "rectangle.portrait.and.arrow.right"},
        {"rectangle.portrait.and.arrow.right.fill", "rectangle.portrait.and.arrow.right"},
        {"safari.fill", "globe"},
        {"slider.horizontal.below.rectangle", "slider.horizontal.3"},
        {"speaker.fill", "speaker"},
        {"speaker.slash.fill", "speaker.slash"},
        {"speaker.wave.2.circle.fill", "speaker.wave.2"},
        {"speaker.wave.2.fill", "speaker.wave.2"},
        {"speaker.wave.3.fill", "speaker.wave.3"},
        {"square.and.arrow.down.on.square", "square.and.arrow.down"},
        {"square.and.arrow.up.on.square", "square.and.arrow.up"},
        {"square.stack.3d.down.forward", "square.stack.3d.up"},
        {"square.stack.3d.up.fill", "square.3.layers.3d.top.filled"},
        {"terminal.fill", "terminal"},
        {"tray.and.arrow.down.fill", "tray.and.arrow.down"},
        {"waveform.badge.plus", "waveform"},
    };
    return table;
}

QString resourceFor(const QString& symbol) {
    return QStringLiteral(":/symbols/") + aliasTable().value(symbol, symbol) + QStringLiteral(".svg");
}

// Parsed files, kept for the life of the process; a missing or unreadable file
// is remembered as null so it is looked for once. Symbols paint on the GUI thread.
QSvgRenderer* rendererFor(const QString& symbol) {
    static QHash<QString, std::shared_ptr<QSvgRenderer>> cache;
    const QString path = resourceFor(symbol);
    if (auto it = cache.constFind(path); it != cache.constEnd()) return it->get();
    std::shared_ptr<QSvgRenderer> renderer;
    if (QFile::exists(path)) {
        renderer = std::make_shared<QSvgRenderer>(path);
        if (!renderer->isValid()) renderer.reset();
    }
    cache.insert(path, renderer);
    return renderer.get();
}

// A rounded frame with the name's first letter, in a 24-unit box.
void drawGenericGlyph(QPainter& p, const QString& symbol, const QColor& color) {
    p.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(3, 3, 18, 18), 5, 5);
    QFont f = p.font();
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(3, 3, 18, 18), Qt::AlignCenter, symbol.left(1).toUpper());
}

void paintLayer(QPainter& painter, const QRectF& rect, const QString& symbol, const QColor& color, bool tint) {
    // Drawn on a layer of its own so tinting touches only the symbol's pixels.
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize px(std::max(1, int(std::ceil(rect.width() * dpr))), std::max(1, int(std::ceil(rect.height() * dpr))));
    QImage layer(px, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        const double side = std::min(px.width(), px.height());
        const QRectF square((px.width() - side) / 2.0, (px.height() - side) / 2.0, side, side);
        if (QSvgRenderer* renderer = rendererFor(symbol)) {
            renderer->render(&p, square);
            if (tint) {
                p.setCompositionMode(QPainter::CompositionMode_SourceIn);
                p.fillRect(layer.rect(), color);
            }
        } else {
            p.translate(square.topLeft());
            p.scale(side / 24.0, side / 24.0);
            drawGenericGlyph(p, symbol, color);
        }
    }
    layer.setDevicePixelRatio(dpr);
    painter.drawImage(rect.topLeft(), layer);
}

} // namespace

QString symbolResource(const QString& symbol) { return rendererFor(symbol) ? resourceFor(symbol) : QString(); }

bool hasDrawnSymbol(const QString& symbol) { return rendererFor(symbol) != nullptr; }

void paintDrawnSymbol(QPainter& painter, const QRectF& rect, const QString& symbol, const QColor& color) {
    paintLayer(painter, rect, symbol, color, true);
}

void paintSymbol(QPainter& painter, const QRectF& rect, const QString& symbol, const QColor& color, bool multicolor) {
    paintLayer(painter, rect, symbol, color, !multicolor);
}

QPixmap symbolPixmap(const QString& symbol, double points, const QColor& color, qreal devicePixelRatio,
                     bool multicolor) {
    const int px = std::max(1, int(std::ceil(points * devicePixelRatio)));
    QPixmap pixmap(px, px);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    paintSymbol(p, QRectF(0, 0, points, points), symbol, color, multicolor);
    return pixmap;
}

} // namespace vantrel
