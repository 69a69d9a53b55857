#include "tools/color_picker/views/shade_tile.h"

#include "kit/ui/brand_colors.h"
#include "kit/ui/look.h"
#include "kit/ui/widgets.h"
#include "tools/color_picker/model/color_format.h"
#include "tools/color_picker/model/contrast.h"
#include "tools/color_picker/picking/color_picker_store.h"
#include "tools/color_picker/views/color_picker_menu_items.h"
#include "tools/color_picker/views/history_tile.h"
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

// A contrast row: mark and "White 4.5 · AA".
QWidget* contrastRow(const QString& name, double ratio) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("contrastRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    auto* mark = new SymbolView(ratio >= 3 ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("xmark.circle"),
                                double(textFont(TextStyle::caption2).pixelSize()));
    mark->setColor(ratio >= 4.5 ? brand::success() : ratio >= 3 ? brand::warning() : brand::danger());
    layout->addWidget(mark);
    auto* text = new TextLabel(shadeContrastRowText(name, ratio), TextStyle::caption2);
    text->setTextFormat(Qt::PlainText);
    text->setOneLine(Qt::ElideRight);
    layout->addWidget(text, 1);
    row->setToolTip(shadeContrastHelp(name, ratio));
    row->setAccessibleName(shadeContrastAccessible(name, ratio));
    return row;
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
    const ColorPickerSettings& settings = store.settings();
    const QString text = settings.render(shade.color, settings.format);
    const QString stepText = QString::number(shade.step);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(7, 7, 7, 7);
    column->setSpacing(5);

    auto* button = new QPushButton;
    button->setObjectName(QStringLiteral("tileSwatch"));
    button->setFlat(true);
    button->setFixedHeight(48);
    button->setStyleSheet(QStringLiteral("border: none; padding: 0;"));
    auto* picture = new SwatchView(vision ? simulate(*vision, shade.color) : shade.color, 8, button);
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* pictureLayout = new QVBoxLayout(button);
    pictureLayout->setContentsMargins(0, 0, 0, 0);
    pictureLayout->addWidget(picture);
    if (shade.isSeed) {
        auto* star = new SymbolView(QStringLiteral("star.fill"), double(textFont(TextStyle::caption2).pixelSize()), picture);
        star->setObjectName(QStringLiteral("seedStar"));
        star->setColor(DynamicColor::fixed(seedStarIsWhite(shade.color) ? QColor(Qt::white) : QColor(Qt::black)));
        star->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* starRow = new QHBoxLayout(picture);
        starRow->setContentsMargins(4, 4, 4, 4);
        starRow->addStretch(1);
        starRow->addWidget(star, 0, Qt::AlignTop);
    }
    button->setAccessibleName(shadeButtonAccessibleName(shade, text));
    button->setAccessibleDescription(QStringLiteral("Shows it in the editor"));
    ColorPickerStore* s = &store;
    connect(button, &QPushButton::clicked, this, [s, shade] { showShadeInEditor(*s, shade); });
    column->addWidget(button);

    auto* header = new QHBoxLayout;
    header->setSpacing(4);
    auto* step = new TextLabel(stepText, TextStyle::callout);
    step->setTextStyle(TextStyle::callout, QFont::DemiBold);
    header->addWidget(step);
    if (shade.wasMapped) {
        auto* mapped = new SymbolView(QStringLiteral("arrow.down.right.and.arrow.up.left"),
                                      double(textFont(TextStyle::caption2).pixelSize()));
        mapped->setObjectName(QStringLiteral("mappedMark"));
        mapped->setColor(brand::warning());
        mapped->setToolTip(QStringLiteral("Chroma lowered to fit ") + (settings.shades.space == RGBSpace::displayP3
                                                                            ? QStringLiteral("Display P3")
                                                                            : QStringLiteral("sRGB")));
        mapped->setAccessibleName(QStringLiteral("Mapped to fit"));
        header->addWidget(mapped);
    }
    header->addStretch(1);
    auto* copy = new KitButton(QStringLiteral("Copy"), ButtonStyle::standard);
    copy->setSmall(true);
    connect(copy, &QPushButton::clicked, this,
            [s, c = shade.color] { s->copyColor(c, std::nullopt, std::nullopt, ColorPickerStore::typedOrigin()); });
    header->addWidget(copy);
    column->addLayout(header);

    auto* value = new TextLabel(text, TextStyle::caption2, Tone::secondary);
    value->setObjectName(QStringLiteral("shadeValue"));
    value->setTextFormat(Qt::PlainText);
    QFont mono = textFont(TextStyle::caption2);
    mono.setFamily(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    value->setFontExplicit(mono);
    value->setOneLine(Qt::ElideMiddle);
    column->addWidget(value);
    column->addWidget(contrastRow(QStringLiteral("White"), shadeContrast(shade.color, true)));
    column->addWidget(contrastRow(QStringLiteral("Black"), shadeContrast(shade.color, false)));
    setAccessibleName(QStringLiteral("Shade ") + stepText + (shade.isSeed ? QStringLiteral(", the seed") : QString()) +
                      QStringLiteral(", ") + text);
}

void ShadeTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(roundedRectPath(QRectF(rect()), 10), fillColor(FillLevel::quinary, colorScheme(this)));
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
