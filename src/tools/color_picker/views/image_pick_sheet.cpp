#include "tools/color_picker/views/image_pick_sheet.h"

#include "kit/ui/widgets.h"
#include "tools/color_picker/picking/color_picker_store.h"
#include "tools/color_picker/picking/pick_session.h"
#include "tools/color_picker/views/image_file.h"
#include "tools/color_picker/views/swatch_view.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace vantrel {

QRectF displayedImageRect(const QSizeF& area, const QSize& image) {
    if (image.isEmpty() || area.isEmpty())
        return {};
    const double scale = std::min(area.width() / image.width(), area.height() / image.height());
    const double w = image.width() * scale, h = image.height() * scale;
    return {(area.width() - w) / 2, (area.height() - h) / 2, w, h};
}

std::optional<ImagePixel> pixelAt(const QPointF& point, const QRectF& displayed, const QSize& image) {
    if (image.isEmpty() || displayed.isEmpty())
        return std::nullopt;
    if (point.x() < displayed.left() || point.y() < displayed.top() || point.x() >= displayed.right() ||
        point.y() >= displayed.bottom())
        return std::nullopt;
    const int x = int(std::floor((point.x() - displayed.left()) / displayed.width() * image.width()));
    const int y = int(std::floor((point.y() - displayed.top()) / displayed.height() * image.height()));
    return ImagePixel{std::clamp(x, 0, image.width() - 1), std::clamp(y, 0, image.height() - 1)};
}

ImagePixel movedPixel(ImagePixel pixel, int key, bool shift, const QSize& image) {
    const int step = shift ? 10 : 1;
    switch (key) {
    case Qt::Key_Left: pixel.x -= step; break;
    case Qt::Key_Right: pixel.x += step; break;
    case Qt::Key_Up: pixel.y -= step; break;
    case Qt::Key_Down: pixel.y += step; break;
    default: break;
    }
    pixel.x = std::clamp(pixel.x, 0, std::max(0, image.width() - 1));
    pixel.y = std::clamp(pixel.y, 0, std::max(0, image.height() - 1));
    return pixel;
}

QRectF pixelMarkerRect(ImagePixel pixel, const QRectF& displayed, const QSize& image) {
    if (image.isEmpty())
        return {};
    const double cell = displayed.width() / image.width();
    const double side = std::max(6.0, cell);
    return {(pixel.x + 0.5) * cell + displayed.left() - side / 2, (pixel.y + 0.5) * cell + displayed.top() - side / 2, side,
            side};
}

bool drawsSmoothly(const QRectF& displayed, const QSize& image) { return displayed.width() <= image.width(); }

std::optional<PixelReading> readPixel(const PixelImage& image, ImagePixel pixel) {
    const auto sample = PixelReader::sample(image, pixel.x, pixel.y);
    if (!sample)
        return std::nullopt;
    const PixelReader::Fitted fitted = PixelReader::color(*sample, ColorOrigin::Kind::image, false);
    return PixelReading{fitted.color, fitted.origin};
}

QString pixelCaption(ImagePixel pixel, const ColorOrigin& origin) {
    const QString where = QString::number(pixel.x) + QStringLiteral(", ") + QString::number(pixel.y) + QStringLiteral(" · ");
    if (origin.isProfileVerified)
        return where + QStringLiteral("read in ") + origin.profile.value_or(QStringLiteral("its profile"));
    return where + QStringLiteral("no profile, read as sRGB");
}

void copyImagePixel(ColorPickerStore& store, const PixelImage& image, std::optional<ImagePixel> pixel) {
    if (!pixel)
        return;
    const auto reading = readPixel(image, *pixel);
    if (!reading)
        return;
    const ColorPickerSettings& settings = store.settings();
    // The user's own format: an app rule belongs to picks from other apps.
    const QString text = settings.render(reading->color, settings.format);
    if (!store.copySilently(text)) {
        store.reportClipboardFailure();
        return;
    }
    if (settings.keepsHistory)
        store.history().add(reading->color, reading->origin, settings.historyLimit);
    if (settings.showsConfirmation && store.toast())
        store.toast()->show(text, reading->color, QStringLiteral("Copied"), false, store.pointerLocation());
    store.setEditor(reading->color, reading->origin);
}

// The picture over a checkerboard, with the chosen pixel marked; follows the pointer and the arrow keys.
class ImagePickArea final : public QWidget {
public:
    ImagePickArea(ImagePickSheet& sheet) : m_sheet(sheet) {
        setObjectName(QStringLiteral("imageArea"));
        setMinimumSize(480, 360);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(QStringLiteral("Image"));
        setAccessibleDescription(QStringLiteral("Arrow keys move one pixel. Return copies the colour."));
    }
    QRectF displayed() const {
        return m_sheet.image() ? displayedImageRect(QSizeF(size()), m_sheet.image()->image.size()) : QRectF();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!m_sheet.image())
            return;
        QPainter p(this);
        const QRectF rect = displayed();
        const QImage& image = m_sheet.image()->image;
        paintCheckerboard(p, rect, 8);
        if (drawsSmoothly(rect, image.size())) {
            // Scaled down once per size: the pointer repaints the area at every move.
            const QSize target = rect.size().toSize();
            if (m_scaled.size() != target || m_scaledFrom != image.cacheKey()) {
                m_scaled = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                m_scaledFrom = image.cacheKey();
            }
            p.drawImage(rect, m_scaled);
        } else {
            p.setRenderHint(QPainter::SmoothPixmapTransform, false);
            p.drawImage(rect, image);
        }
        if (const auto& pixel = m_sheet.pixel()) {
            const QRectF marker = pixelMarkerRect(*pixel, rect, image.size());
            p.setRenderHint(QPainter::Antialiasing, false);
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            p.drawRect(marker.adjusted(1.5, 1.5, -1.5, -1.5));
            p.setPen(QPen(Qt::white, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            p.drawRect(marker.adjusted(0.5, 0.5, -0.5, -0.5));
        }
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        const auto pixel = pixelUnder(event->position());
        setCrosshair(pixel.has_value());
        if (pixel)
            m_sheet.setPixel(pixel);
    }
    void leaveEvent(QEvent*) override { setCrosshair(false); }
    void mousePressEvent(QMouseEvent* event) override {
        setFocus(Qt::MouseFocusReason);
        if (event->button() != Qt::LeftButton)
            return;
        // A click in the letterbox changes nothing.
        if (const auto pixel = pixelUnder(event->position())) {
            m_sheet.setPixel(pixel);
            m_sheet.copyPixel();
        }
    }
    void keyPressEvent(QKeyEvent* event) override {
        const auto& pixel = m_sheet.pixel();
        const int key = event->key();
        const bool arrow = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (!pixel || !m_sheet.image() || (!arrow && !enter)) {
            QWidget::keyPressEvent(event);
            return;
        }
        if (arrow)
            m_sheet.setPixel(movedPixel(*pixel, key, event->modifiers() & Qt::ShiftModifier, m_sheet.image()->image.size()));
        else
            m_sheet.copyPixel();
        event->accept();
    }

private:
    std::optional<ImagePixel> pixelUnder(const QPointF& point) const {
        return m_sheet.image() ? pixelAt(point, displayed(), m_sheet.image()->image.size()) : std::nullopt;
    }
    void setCrosshair(bool on) {
        if (on == m_crosshair)
            return;
        m_crosshair = on;
        on ? setCursor(Qt::CrossCursor) : unsetCursor();
    }

    ImagePickSheet& m_sheet;
    bool m_crosshair = false;
    QImage m_scaled;
    qint64 m_scaledFrom = 0;
};

namespace {

// The 11 × 11 pixels around the chosen one, 18 points each, with the centre framed.
class ZoomView final : public QWidget {
public:
    explicit ZoomView(QImage patch) : m_patch(std::move(patch)) {
        setObjectName(QStringLiteral("imageZoom"));
        setFixedSize(198, 198);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setClipPath(roundedRectPath(QRectF(rect()), 10));
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawImage(QRectF(rect()), m_patch);
        p.setClipping(false);
        p.setRenderHint(QPainter::Antialiasing, false);
        const QRectF centre(90, 90, 18, 18);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.drawRect(centre.adjusted(1.5, 1.5, -1.5, -1.5));
        p.setPen(QPen(Qt::white, 1.5, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.drawRect(centre.adjusted(0.75, 0.75, -0.75, -0.75));
    }

private:
    QImage m_patch;
};

QFont monospaced(TextStyle style) {
    QFont f = textFont(style);
    f.setFamily(QStringLiteral("monospace"));
    f.setStyleHint(QFont::Monospace);
    return f;
}

} // namespace

ImagePickSheet::ImagePickSheet(ColorPickerStore& store, QString path, std::function<void(const QString&)> extractPalette,
                               QWidget* parent)
    : QDialog(parent), m_store(store), m_path(std::move(path)), m_extractPalette(std::move(extractPalette)) {
    setObjectName(QStringLiteral("imagePickSheet"));
    setWindowTitle(QFileInfo(m_path).fileName());
    setMinimumSize(760, 520);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    rebuild();
}

QWidget* ImagePickSheet::area() const { return m_area; }

void ImagePickSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_loaded)
        load();
}

void ImagePickSheet::load() {
    m_loaded = true;
    m_image = readImageFile(m_path);
    m_pixel.reset();
    if (m_image)
        m_pixel = ImagePixel{m_image->width() / 2, m_image->height() / 2};
    rebuild();
    if (m_area)
        m_area->setFocus();
}

void ImagePickSheet::setPixel(const std::optional<ImagePixel>& pixel) {
    if (pixel == m_pixel)
        return;
    m_pixel = pixel;
    if (m_area)
        m_area->update();
    refreshReadout();
}

void ImagePickSheet::copyPixel() {
    if (m_image)
        copyImagePixel(m_store, *m_image, m_pixel);
}

void ImagePickSheet::rebuild() {
    if (m_body) {
        m_body->hide();
        m_body->setParent(nullptr);
        m_body->deleteLater();
    }
    m_area = nullptr;
    m_readout = nullptr;
    m_body = new QWidget;
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* header = new QHBoxLayout;
    auto* name = new TextLabel(QFileInfo(m_path).fileName(), TextStyle::title3);
    name->setTextStyle(TextStyle::title3, QFont::DemiBold);
    name->setOneLine(Qt::ElideMiddle);
    header->addWidget(name, 1);
    auto* extract = new KitButton(QStringLiteral("Extract Palette"), ButtonStyle::standard);
    extract->setEnabled(m_image.has_value());
    connect(extract, &QPushButton::clicked, this, [this] {
        if (m_extractPalette)
            m_extractPalette(m_path);
    });
    header->addWidget(extract);
    auto* done = new KitButton(QStringLiteral("Done"), ButtonStyle::standard);
    done->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(done, &QPushButton::clicked, this, &QDialog::reject);
    header->addWidget(done);
    column->addLayout(header);

    if (!m_image) {
        auto* missing = new TextLabel(QStringLiteral("That image couldn't be opened."), TextStyle::body, Tone::secondary);
        missing->setObjectName(QStringLiteral("imageMissing"));
        missing->setAlignment(Qt::AlignCenter);
        missing->setMinimumHeight(200);
        column->addWidget(missing, 1);
    } else {
        auto* row = new QHBoxLayout;
        row->setSpacing(16);
        m_area = new ImagePickArea(*this);
        row->addWidget(m_area, 1);
        m_readout = new QWidget;
        m_readout->setObjectName(QStringLiteral("imageReadout"));
        m_readout->setFixedWidth(210);
        auto* readout = new QVBoxLayout(m_readout);
        readout->setContentsMargins(0, 0, 0, 0);
        readout->setSpacing(10);
        row->addWidget(m_readout, 0, Qt::AlignTop);
        column->addLayout(row, 1);
        auto* hint = new TextLabel(
            QStringLiteral("Hover over the image, then click to copy. Arrow keys move one pixel (Shift: ten); Return copies."),
            TextStyle::caption, Tone::secondary);
        hint->setWraps(true);
        column->addWidget(hint);
        refreshReadout();
    }
    layout()->addWidget(m_body);
}

void ImagePickSheet::refreshReadout() {
    if (!m_readout || !m_image)
        return;
    auto* readout = static_cast<QVBoxLayout*>(m_readout->layout());
    while (QLayoutItem* item = readout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
    QString value;
    if (m_pixel) {
        const QImage patch = PickSession::patch(m_image->image, m_pixel->x, m_pixel->y, 11);
        if (!patch.isNull())
            readout->addWidget(new ZoomView(patch));
        if (const auto reading = readPixel(*m_image, *m_pixel)) {
            value = QStringLiteral("Pixel ") + QString::number(m_pixel->x) + QStringLiteral(", ") +
                    QString::number(m_pixel->y) + QStringLiteral(": ") + descriptiveName(reading->color);
            auto* line = new QWidget;
            auto* colour = new QHBoxLayout(line);
            colour->setContentsMargins(0, 0, 0, 0);
            colour->setSpacing(8);
            auto* swatch = new SwatchView(reading->color, 5);
            swatch->setFixedSize(24, 24);
            colour->addWidget(swatch);
            const ColorPickerSettings& settings = m_store.settings();
            auto* text = new TextLabel(settings.render(reading->color, settings.format));
            text->setObjectName(QStringLiteral("pixelValue"));
            text->setFontExplicit(monospaced(TextStyle::callout));
            text->setMaximumLines(2);
            text->setTextInteractionFlags(Qt::TextSelectableByMouse);
            colour->addWidget(text, 1);
            readout->addWidget(line);
            auto* caption = new TextLabel(pixelCaption(*m_pixel, reading->origin), TextStyle::caption, Tone::secondary);
            caption->setObjectName(QStringLiteral("pixelCaption"));
            caption->setWraps(true);
            readout->addWidget(caption);
            auto* copy = new KitButton(QStringLiteral("Copy"), ButtonStyle::prominent);
            copy->setSymbol(QStringLiteral("doc.on.doc"), Tone::primary);
            copy->setFocusPolicy(Qt::NoFocus);
            connect(copy, &QPushButton::clicked, this, [this] { copyPixel(); });
            readout->addWidget(copy, 0, Qt::AlignLeft);
        }
    }
    if (m_area)
        m_area->setAccessibleDescription(QStringLiteral("Arrow keys move one pixel. Return copies the colour.") +
                                         (value.isEmpty() ? QString() : QStringLiteral(" ") + value));
    m_readout->show();
}

} // namespace vantrel
