#include "kit/ui/symbols.h"

#include <QFile>
#include <QHash>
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
        {"gear", "gearshape"},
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

// The file's text, or empty when there is none; read once per file.
const QByteArray& fileText(const QString& path) {
    static QHash<QString, QByteArray> texts;
    if (auto it = texts.constFind(path); it != texts.constEnd()) return *it;
    QByteArray text;
    if (QFile file(path); file.open(QIODevice::ReadOnly)) text = file.readAll();
    return *texts.insert(path, text);
}

// A parsed file with its black ink ("#000") turned into `ink`, or as drawn when
// `ink` is invalid. Parsed once per file and colour; null when the file is
// missing or unreadable. Symbols paint on the GUI thread.
QSvgRenderer* rendererFor(const QString& symbol, const QColor& ink = QColor()) {
    static QHash<QString, std::shared_ptr<QSvgRenderer>> cache;
    const QString path = resourceFor(symbol);
    const QString key = ink.isValid() ? path + u'#' + QString::number(ink.rgb(), 16) : path;
    if (auto it = cache.constFind(key); it != cache.constEnd()) return it->get();
    if (cache.size() > 4000) cache.clear(); // a guard against a caller cycling through colours
    std::shared_ptr<QSvgRenderer> renderer;
    QByteArray text = fileText(path);
    if (!text.isEmpty()) {
        if (ink.isValid()) text.replace(QByteArrayLiteral("\"#000\""), QByteArray('"' + ink.name(QColor::HexRgb).toLatin1() + '"'));
        renderer = std::make_shared<QSvgRenderer>(text);
        if (!renderer->isValid()) renderer.reset();
    }
    cache.insert(key, renderer);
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

void paintInSquare(QPainter& painter, const QRectF& rect, const QString& symbol, const QColor& color, bool tint) {
    const double side = std::min(rect.width(), rect.height());
    const QRectF square(rect.center().x() - side / 2.0, rect.center().y() - side / 2.0, side, side);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (QSvgRenderer* renderer = rendererFor(symbol, tint ? color : QColor())) {
        // Drawn straight onto the target, so it stays sharp at any pixel ratio.
        if (tint && color.alpha() < 255) painter.setOpacity(painter.opacity() * color.alphaF());
        renderer->render(&painter, square);
    } else {
        painter.translate(square.topLeft());
        painter.scale(side / 24.0, side / 24.0);
        drawGenericGlyph(painter, symbol, color);
    }
    painter.restore();
}

} // namespace

QString symbolResource(const QString& symbol) { return rendererFor(symbol) ? resourceFor(symbol) : QString(); }

bool hasDrawnSymbol(const QString& symbol) { return rendererFor(symbol) != nullptr; }

void paintDrawnSymbol(QPainter& painter, const QRectF& rect, const QString& symbol, const QColor& color) {
    paintInSquare(painter, rect, symbol, color, true);
}

void paintSymbol(QPainter& painter, const QRectF& rect, const QString& symbol, const QColor& color, bool multicolor) {
    paintInSquare(painter, rect, symbol, color, !multicolor);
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
