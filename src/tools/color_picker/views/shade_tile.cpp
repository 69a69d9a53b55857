#include "tools/color_picker/views/shade_tile.h"

#include "kit/ui/brand_colors.h"
#include "kit/ui/look.h"
#include "kit/ui/widgets.h"
#include "tools/color_picker/model/color_format.h"
#include "tools/color_picker/model/contrast.h"
#include "tools/color_picker/picking/color_picker_store.h"
#include "tools/color_picker/views/color_picker_menu_items.h"
#include "tools/color_picker/views/history_tile.h"
#include "tools/color_picker/views/swatch_tile.h"
#include "tools/color_picker/views/swatch_view.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace vantrel {
namespace {

const ColorValue kWhite{RGBSpace::sRGB, 1, 1, 1, 1};
const ColorValue kBlack{RGBSpace::sRGB, 0, 0, 0, 1};

double cutDown(double ratio, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::floor(ratio * scale) / scale;
}

ColorOrigin generatedOrigin() {
    ColorOrigin origin = ColorPickerStore::typedOrigin();
    origin.kind = ColorOrigin::Kind::generated;
    return origin;
}

} // namespace

double shadeContrast(const ColorValue& shade, bool onWhite) {
    const ColorValue& background = onWhite ? kWhite : kBlack;
    const ColorValue over = shade.alpha >= 1 ? shade : shade.composited(background);
    return contrastRatio(std::max(0.0, relativeLuminance(over)), std::max(0.0, relativeLuminance(background)));
}

QString shadeLevelWord(double ratio) {
    if (ratio >= 7)
        return QStringLiteral("AAA");
    if (ratio >= 4.5)
        return QStringLiteral("AA");
    if (ratio >= 3)
        return QStringLiteral("AA Large");
    return QStringLiteral("Fails");
}

QString shadeContrastRowText(const QString& name, double ratio) {
    return name + QLatin1Char(' ') + formatDecimal(1, true, cutDown(ratio, 1)) + QStringLiteral(" · ") + shadeLevelWord(ratio);
}

QString shadeContrastHelp(const QString& name, double ratio) {
    return QStringLiteral("Contrast with ") + name.toLower() + QStringLiteral(" text or background: ") +
           formatDecimal(2, false, cutDown(ratio, 2)) + QStringLiteral(":1");
}

QString shadeContrastAccessible(const QString& name, double ratio) {
    return QStringLiteral("On ") + name.toLower() + QStringLiteral(": ") + formatDecimal(2, false, cutDown(ratio, 2)) +
           QStringLiteral(":1, ") + shadeLevelWord(ratio);
}

QString shadeButtonAccessibleName(const ShadeScale::Shade& shade, const QString& valueText) {
    return QStringLiteral("Shade ") + QString::number(shade.step) + (shade.isSeed ? QStringLiteral(", the seed") : QString()) +
           QStringLiteral(": ") + descriptiveName(shade.color) + QStringLiteral(", ") + valueText;
}

bool seedStarIsWhite(const ColorValue& shade) { return shadeContrast(shade, true) > shadeContrast(shade, false); }

void showShadeInEditor(ColorPickerStore& store, const ShadeScale::Shade& shade) { store.setEditor(shade.color, generatedOrigin()); }

void addShadeToPalette(ColorPickerStore& store, const ShadeScale::Shade& shade) {
    const QUuid id = store.library().activeOrNewPalette();
    const QString name = QString::number(shade.step);
    store.library().update(QStringLiteral("Add to Palette"), nullptr, [&](std::vector<Palette>& palettes) {
        modifyPalette(palettes, id, [&](Palette& p) { p.addSwatches({NewSwatch{name, QString(), shade.color}}); });
    });
}

std::vector<MenuEntry> shadeTileMenu(ColorPickerStore& store, const ShadeScale::Shade& shade) {
    ColorPickerStore* s = &store;
    const QString text = store.settings().render(shade.color, store.settings().format);
    std::vector<MenuEntry> items;
    items.push_back(MenuEntry::button(QStringLiteral("Copy ") + text, [s, c = shade.color] {
        s->copyColor(c, std::nullopt, std::nullopt, ColorPickerStore::typedOrigin());
    }));
    items.push_back(copyAsMenu(store, shade.color, QString::number(shade.step)));
    items.push_back(MenuEntry::button(QStringLiteral("Edit in Editor"), [s, shade] { showShadeInEditor(*s, shade); }));
    items.push_back(MenuEntry::button(QStringLiteral("Add to Palette"), [s, shade] { addShadeToPalette(*s, shade); }));
    return items;
}

ShadeTile::ShadeTile(ColorPickerStore& store, const ShadeScale::Shade& shade, std::optional<VisionDeficiency> vision,
                     QWidget* parent)
    : QWidget(parent), m_store(store), m_shade(shade) {
    setObjectName(QStringLiteral("shadeTile"));
    const double small = double(textFont(TextStyle::caption2).pixelSize());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(7, 7, 7, 7);
    column->setSpacing(5);

    m_button = new PlainSwatchButton;
    m_button->setObjectName(QStringLiteral("tileSwatch"));
    m_button->setFixedHeight(48);
    m_picture = new SwatchView(shade.color, 8, m_button);
    m_picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* pictureLayout = new QVBoxLayout(m_button);
    pictureLayout->setContentsMargins(0, 0, 0, 0);
    pictureLayout->addWidget(m_picture);
    m_star = new SymbolView(QStringLiteral("star.fill"), small, m_picture);
    m_star->setObjectName(QStringLiteral("seedStar"));
    m_star->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* starRow = new QHBoxLayout(m_picture);
    starRow->setContentsMargins(4, 4, 4, 4);
    starRow->addStretch(1);
    starRow->addWidget(m_star, 0, Qt::AlignTop);
    m_button->setAccessibleDescription(QStringLiteral("Shows it in the editor"));
    connect(m_button, &QAbstractButton::clicked, this, [this] { showShadeInEditor(m_store, m_shade); });
    column->addWidget(m_button);

    auto* header = new QHBoxLayout;
    header->setSpacing(4);
    m_step = new TextLabel(QString(), TextStyle::callout);
    m_step->setTextStyle(TextStyle::callout, QFont::DemiBold);
    header->addWidget(m_step);
    m_mapped = new SymbolView(QStringLiteral("arrow.down.right.and.arrow.up.left"), small);
    m_mapped->setObjectName(QStringLiteral("mappedMark"));
    m_mapped->setColor(brand::warning());
    m_mapped->setAccessibleName(QStringLiteral("Mapped to fit"));
    header->addWidget(m_mapped);
    header->addStretch(1);
    auto* copy = new KitButton(QStringLiteral("Copy"), ButtonStyle::standard);
    copy->setSmall(true);
    connect(copy, &QPushButton::clicked, this,
            [this] { m_store.copyColor(m_shade.color, std::nullopt, std::nullopt, ColorPickerStore::typedOrigin()); });
    header->addWidget(copy);
    column->addLayout(header);

    m_value = new TextLabel(QString(), TextStyle::caption2, Tone::secondary);
    m_value->setObjectName(QStringLiteral("shadeValue"));
    m_value->setTextFormat(Qt::PlainText);
    QFont mono = textFont(TextStyle::caption2);
    mono.setFamily(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    m_value->setFontExplicit(mono);
    m_value->setOneLine(Qt::ElideMiddle);
    column->addWidget(m_value);
    m_white = makeContrastRow();
    column->addWidget(m_white.row);
    m_black = makeContrastRow();
    column->addWidget(m_black.row);
    setShade(shade, vision);
}

ShadeTile::ContrastRow ShadeTile::makeContrastRow() {
    ContrastRow r;
    r.row = new QWidget;
    r.row->setObjectName(QStringLiteral("contrastRow"));
    auto* layout = new QHBoxLayout(r.row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    r.mark = new SymbolView(QStringLiteral("xmark.circle"), double(textFont(TextStyle::caption2).pixelSize()));
    layout->addWidget(r.mark);
    r.text = new TextLabel(QString(), TextStyle::caption2);
    r.text->setTextFormat(Qt::PlainText);
    r.text->setOneLine(Qt::ElideRight);
    layout->addWidget(r.text, 1);
    return r;
}

void ShadeTile::showContrast(const ContrastRow& r, const QString& name, double ratio) {
    r.mark->setSymbol(ratio >= 3 ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("xmark.circle"));
    r.mark->setColor(ratio >= 4.5 ? brand::success() : ratio >= 3 ? brand::warning() : brand::danger());
    r.text->setText(shadeContrastRowText(name, ratio));
    r.row->setToolTip(shadeContrastHelp(name, ratio));
    r.row->setAccessibleName(shadeContrastAccessible(name, ratio));
}

void ShadeTile::setShade(const ShadeScale::Shade& shade, std::optional<VisionDeficiency> vision) {
    m_shade = shade;
    const ColorPickerSettings& settings = m_store.settings();
    const QString text = settings.render(shade.color, settings.format);
    const QString stepText = QString::number(shade.step);
    m_picture->setColor(vision ? simulate(*vision, shade.color) : shade.color);
    m_star->setVisible(shade.isSeed);
    if (shade.isSeed)
        m_star->setColor(DynamicColor::fixed(seedStarIsWhite(shade.color) ? QColor(Qt::white) : QColor(Qt::black)));
    m_button->setAccessibleName(shadeButtonAccessibleName(shade, text));
    m_step->setText(stepText);
    m_mapped->setVisible(shade.wasMapped);
    m_mapped->setToolTip(QStringLiteral("Chroma lowered to fit ") +
                         (settings.shades.space == RGBSpace::displayP3 ? QStringLiteral("Display P3") : QStringLiteral("sRGB")));
    m_value->setText(text);
    showContrast(m_white, QStringLiteral("White"), shadeContrast(shade.color, true));
    showContrast(m_black, QStringLiteral("Black"), shadeContrast(shade.color, false));
    setAccessibleName(QStringLiteral("Shade ") + stepText + (shade.isSeed ? QStringLiteral(", the seed") : QString()) +
                      QStringLiteral(", ") + text);
    update();
}

void ShadeTile::paintEvent(QPaintEvent*) {
    // The rounded backdrop only changes with the size and scheme: drawn once, then a plain blend (a path fill
    // this large goes through Qt's fill threads, which a slider step would wait on eleven times).
    const QColor fill = fillColor(FillLevel::quinary, colorScheme(this));
    const qreal ratio = devicePixelRatioF();
    const QSize pixels(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio)));
    if (m_backdrop.size() != pixels || m_backdropColor != fill || m_backdrop.devicePixelRatio() != ratio) {
        m_backdrop = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_backdrop.setDevicePixelRatio(ratio);
        m_backdrop.fill(Qt::transparent);
        QPainter b(&m_backdrop);
        b.setRenderHint(QPainter::Antialiasing);
        b.fillPath(roundedRectPath(QRectF(rect()), 10), fill);
        m_backdropColor = fill;
    }
    QPainter p(this);
    p.drawImage(0, 0, m_backdrop);
    p.setRenderHint(QPainter::Antialiasing);
    if (isTileSelected(m_store.editorColor(), m_shade.color))
        if (auto* picture = findChild<QWidget*>(QStringLiteral("tileSwatch"))) {
            const QRectF ring = QRectF(picture->geometry()).adjusted(-4, -4, 4, 4);
            p.setPen(QPen(palette().highlight().color(), 2.5));
            p.drawPath(roundedRectPath(ring.adjusted(1.25, 1.25, -1.25, -1.25), 11 - 1.25));
        }
}

void ShadeTile::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    fillColourMenu(&menu, shadeTileMenu(m_store, m_shade));
    menu.exec(event->globalPos());
}

} // namespace vantrel
