#include "tools/color_picker/views/shades_section.h"

#include "kit/ui/adaptive_grid.h"
#include "kit/ui/page_card.h"
#include "kit/ui/widgets.h"
#include "tools/color_picker/model/color_format.h"
#include "tools/color_picker/picking/color_picker_store.h"
#include "tools/color_picker/views/palette_detail.h"
#include "tools/color_picker/views/shade_tile.h"
#include "tools/color_picker/views/swatch_view.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace vantrel {
namespace {

constexpr int kSliderSteps = 1000;

struct SliderRow {
    const char* title;
    const char* accessible;
    double lower, upper;
    int decimals;
    double ShadeScale::Settings::*field;
};
const std::array<SliderRow, 3> kSliderRows{{
    {"Lightest (50)", "Lightest shade", 0.85, 0.99, 1, &ShadeScale::Settings::lightest},
    {"Darkest (950)", "Darkest shade", 0.12, 0.45, 1, &ShadeScale::Settings::darkest},
    {"Chroma", "Chroma", 0.3, 1.5, 0, &ShadeScale::Settings::chromaScale},
}};

} // namespace

QString shadesCopyText(const ColorPickerSettings& settings, const Shades& shades) {
    QStringList lines;
    for (const auto& shade : shades)
        lines << QString::number(shade.step) + QStringLiteral("  ") + settings.render(shade.color, settings.format);
    return lines.join(QLatin1Char('\n'));
}

Palette shadesPalette(const ColorPickerSettings& settings, const ColorValue& seed, const Shades& shades) {
    Palette p;
    p.id = QUuid::createUuid();
    p.created = QDateTime::currentDateTimeUtc();
    p.name = suggestedSwatchName(seed) + QStringLiteral(" Shades");
    p.notes = QStringLiteral("OKLCH scale from ") + settings.render(seed, FormatChoice::builtIn(ColorFormat::hex));
    for (const auto& shade : shades)
        p.swatches.push_back({QUuid::createUuid(), QString::number(shade.step),
                              shade.isSeed ? QStringLiteral("Seed") : QString(), shade.color});
    return p;
}

QString shadeValueText(double value, int decimals) { return formatDecimal(decimals, true, value * 100) + QStringLiteral("%"); }

QString shadesSimulationText(VisionDeficiency vision) {
    return QStringLiteral("Simulation preview (") + visionDescription(vision).toLower() +
           QStringLiteral("). Values and exports are unchanged.");
}

QString shadesMappingNoteTail(RGBSpace space) {
    return QStringLiteral(" had their chroma lowered to fit ") +
           (space == RGBSpace::displayP3 ? QStringLiteral("Display P3") : QStringLiteral("sRGB")) +
           QStringLiteral(". Choose Display P3 to keep more of it.");
}

ShadesSection::ShadesSection(ColorPickerStore& store, UndoManager* undo, QWidget* parent)
    : QWidget(parent), m_store(store), m_undo(undo) {
    setObjectName(QStringLiteral("shadesSection"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    connect(&store, &ColorPickerStore::changed, this, [this] {
        if (m_pending)
            return;
        m_pending = true;
        QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
    });
    build();
    rebuild();
}

void ShadesSection::copyAll() {
    const Shades shades = ShadeScale::shades(m_store.shadeSeed(), m_store.settings().shades);
    m_store.copyToClipboard(shadesCopyText(m_store.settings(), shades), QStringLiteral("11 shades"), m_store.shadeSeed());
}

void ShadesSection::saveAsPalette() {
    const Shades shades = ShadeScale::shades(m_store.shadeSeed(), m_store.settings().shades);
    const Palette made = shadesPalette(m_store.settings(), m_store.shadeSeed(), shades);
    Palette saved;
    saved.id = QUuid::createUuid();
    saved.name = m_store.library().uniqueName(made.name);
    saved.swatches = made.swatches;
    saved.created = QDateTime::currentDateTimeUtc();
    m_store.library().update(QStringLiteral("New Palette"), m_undo,
                             [&](std::vector<Palette>& palettes) { palettes.push_back(saved); });
    m_store.library().setActiveID(saved.id);
    m_store.setRequestedSection(ColorPickerSection::palettes);
}

void ShadesSection::exportShades() {
    const Shades shades = ShadeScale::shades(m_store.shadeSeed(), m_store.settings().shades);
    if (m_openExport)
        m_openExport(this, shadesPalette(m_store.settings(), m_store.shadeSeed(), shades));
}

void ShadesSection::setVision(std::optional<VisionDeficiency> vision) {
    if (m_vision == vision)
        return;
    m_vision = vision;
    if (pickedVision(m_picker) != vision) {
        const QSignalBlocker quiet(m_picker);
        m_picker->setCurrentIndex(vision ? m_picker->findData(int(*vision)) : 0);
    }
    rebuild();
}

void ShadesSection::build() {
    ColorPickerStore* s = &m_store;
    const ShadeScale::Settings scale = m_store.settings().shades;
    m_body = new QWidget;
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    // Settings card: seed block and scale grid.
    auto* card = new QWidget;
    auto* cardRow = new QHBoxLayout(card);
    cardRow->setContentsMargins(0, 0, 0, 0);
    cardRow->setSpacing(24);
    auto* seedBlock = new QVBoxLayout;
    seedBlock->setSpacing(8);
    seedBlock->addWidget(new TextLabel(QStringLiteral("Seed"), TextStyle::headline));
    auto* seedRow = new QHBoxLayout;
    seedRow->setSpacing(10);
    m_seedSwatch = new SwatchView(m_store.shadeSeed(), 8);
    m_seedSwatch->setFixedSize(48, 48);
    seedRow->addWidget(m_seedSwatch);
    auto* seedText = new QVBoxLayout;
    seedText->setSpacing(4);
    m_seedText = new TextLabel(QString(), TextStyle::callout);
    m_seedText->setObjectName(QStringLiteral("seedText"));
    QFont mono = textFont(TextStyle::callout);
    mono.setFamily(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    m_seedText->setFontExplicit(mono);
    m_seedText->setTextFormat(Qt::PlainText);
    m_seedText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    seedText->addWidget(m_seedText);
    auto* links = new QHBoxLayout;
    links->setSpacing(10);
    auto* useEditor = new KitButton(QStringLiteral("Use Editor Colour"), ButtonStyle::link);
    connect(useEditor, &QPushButton::clicked, this, [s] {
        ColorValue c = s->editorColor();
        c.alpha = 1;
        s->setShadeSeed(c);
    });
    links->addWidget(useEditor);
    auto* pick = new KitButton(QStringLiteral("Pick"), ButtonStyle::link);
    pick->setSymbol(QStringLiteral("eyedropper"), Tone::primary);
    connect(pick, &QPushButton::clicked, this, [s] {
        s->startPick(PickMode::copy, true, [s](std::optional<ColorValue> c) {
            if (c)
                s->setShadeSeed(*c);
        });
    });
    links->addWidget(pick);
    links->addStretch(1);
    seedText->addLayout(links);
    seedRow->addLayout(seedText);
    seedBlock->addLayout(seedRow);
    seedBlock->addStretch(1);
    cardRow->addLayout(seedBlock);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    auto write = [s](const std::function<void(ShadeScale::Settings&)>& edit) {
        ColorPickerSettings next = s->settings();
        edit(next.shades);
        s->setSettings(next);
    };
    for (int r = 0; r < 3; ++r) {
        const SliderRow row = kSliderRows[std::size_t(r)];
        grid->addWidget(new TextLabel(QString::fromLatin1(row.title)), r, 0);
        auto* slider = new QSlider(Qt::Horizontal);
        slider->setMinimumWidth(140);
        slider->setRange(0, kSliderSteps);
        slider->setAccessibleName(QString::fromLatin1(row.accessible));
        auto* value = new TextLabel(QString(), TextStyle::body, Tone::secondary);
        // The scale follows the slider at once: each step is a settings change, shown in place.
        connect(slider, &QSlider::valueChanged, this, [write, row](int v) {
            const double x = row.lower + (row.upper - row.lower) * v / kSliderSteps;
            write([&](ShadeScale::Settings& sc) { sc.*(row.field) = x; });
        });
        grid->addWidget(slider, r, 1);
        grid->addWidget(value, r, 2);
        m_sliders[std::size_t(r)] = slider;
        m_sliderValues[std::size_t(r)] = value;
    }
    grid->addWidget(new TextLabel(QStringLiteral("Fit in")), 3, 0);
    auto* spaces = new QWidget;
    spaces->setAccessibleName(QStringLiteral("Fit in"));
    auto* spaceRow = new QHBoxLayout(spaces);
    spaceRow->setContentsMargins(0, 0, 0, 0);
    spaceRow->setSpacing(0);
    m_spaces = new QButtonGroup(spaces);
    for (RGBSpace space : {RGBSpace::sRGB, RGBSpace::displayP3}) {
        auto* b = new QPushButton(space == RGBSpace::sRGB ? QStringLiteral("sRGB") : QStringLiteral("Display P3"));
        b->setCheckable(true);
        m_spaces->addButton(b, int(space));
        spaceRow->addWidget(b);
    }
    connect(m_spaces, &QButtonGroup::idClicked, this, [write](int id) {
        write([id](ShadeScale::Settings& sc) { sc.space = RGBSpace(id); });
    });
    grid->addWidget(spaces, 3, 1, Qt::AlignLeft);
    m_pins = new QCheckBox(QStringLiteral("Keep the seed as one of the shades"));
    connect(m_pins, &QCheckBox::toggled, this, [write](bool on) { write([on](ShadeScale::Settings& sc) { sc.pinsSeed = on; }); });
    grid->addWidget(m_pins, 4, 1, 1, 2);
    cardRow->addLayout(grid, 1);
    auto* settingsCard = new PageCard(16, card);
    settingsCard->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    column->addWidget(settingsCard);

    // Toolbar.
    auto* toolbar = new QHBoxLayout;
    toolbar->addWidget(new TextLabel(QStringLiteral("Preview")));
    m_picker = makeVisionPicker(m_vision);
    connect(m_picker, &QComboBox::currentIndexChanged, this, [this] { setVision(pickedVision(m_picker)); });
    toolbar->addWidget(m_picker);
    m_simulation = new TextLabel(QString(), TextStyle::caption, Tone::secondary);
    m_simulation->setObjectName(QStringLiteral("simulationText"));
    toolbar->addWidget(m_simulation);
    toolbar->addStretch(1);
    auto* copy = new KitButton(QStringLiteral("Copy All"), ButtonStyle::standard);
    connect(copy, &QPushButton::clicked, this, [this] { copyAll(); });
    toolbar->addWidget(copy);
    auto* exportButton = new KitButton(QStringLiteral("Export"), ButtonStyle::standard);
    connect(exportButton, &QPushButton::clicked, this, [this] { exportShades(); });
    toolbar->addWidget(exportButton);
    auto* save = new KitButton(QStringLiteral("Save as Palette"), ButtonStyle::prominent);
    save->setSymbol(QStringLiteral("square.and.arrow.down.on.square"), Tone::primary);
    connect(save, &QPushButton::clicked, this, [this] { saveAsPalette(); });
    toolbar->addWidget(save);
    column->addLayout(toolbar);

    // Tiles: always eleven, shown in place.
    auto* tiles = new QWidget;
    tiles->setObjectName(QStringLiteral("shadeTiles"));
    auto* tileGrid = new AdaptiveGridLayout(136, 8, 8, tiles);
    const Shades shades = ShadeScale::shades(m_store.shadeSeed(), scale);
    for (std::size_t i = 0; i < shades.size(); ++i) {
        m_tiles[i] = new ShadeTile(m_store, shades[i], m_vision);
        tileGrid->addWidget(m_tiles[i]);
    }
    column->addWidget(tiles);

    m_note = new QWidget;
    m_note->setObjectName(QStringLiteral("mappingNote"));
    auto* noteRow = new QHBoxLayout(m_note);
    noteRow->setContentsMargins(0, 0, 0, 0);
    noteRow->setSpacing(4);
    const double points = double(textFont(TextStyle::caption).pixelSize());
    auto* info = new SymbolView(QStringLiteral("info.circle"), points);
    info->setTone(Tone::secondary);
    noteRow->addWidget(info);
    noteRow->addWidget(new TextLabel(QStringLiteral("Shades marked with"), TextStyle::caption, Tone::secondary));
    auto* mark = new SymbolView(QStringLiteral("arrow.down.right.and.arrow.up.left"), points);
    mark->setTone(Tone::secondary);
    noteRow->addWidget(mark);
    m_noteTail = new TextLabel(QString(), TextStyle::caption, Tone::secondary);
    m_noteTail->setObjectName(QStringLiteral("mappingNoteTail"));
    noteRow->addWidget(m_noteTail, 1);
    column->addWidget(m_note);
    column->addStretch(1);
    m_layout->addWidget(m_body);
}

void ShadesSection::rebuild() {
    m_pending = false;
    const ColorPickerSettings& settings = m_store.settings();
    const ShadeScale::Settings scale = settings.shades;
    const ColorValue seed = m_store.shadeSeed();
    const Shades shades = ShadeScale::shades(seed, scale);

    m_seedSwatch->setColor(seed);
    m_seedSwatch->setAccessibleName(QStringLiteral("Seed: ") + descriptiveName(seed));
    m_seedText->setText(settings.render(seed, FormatChoice::builtIn(ColorFormat::oklch)));
    for (std::size_t r = 0; r < kSliderRows.size(); ++r) {
        const SliderRow& row = kSliderRows[r];
        const double value = scale.*(row.field);
        m_sliderValues[r]->setText(shadeValueText(value, row.decimals));
        m_sliders[r]->setAccessibleDescription(shadeValueText(value, 0));
        if (!m_sliders[r]->isSliderDown()) {
            const QSignalBlocker quiet(m_sliders[r]);
            m_sliders[r]->setValue(int(std::lround((value - row.lower) / (row.upper - row.lower) * kSliderSteps)));
        }
    }
    if (auto* b = m_spaces->button(int(scale.space)))
        b->setChecked(true);
    {
        const QSignalBlocker quiet(m_pins);
        m_pins->setChecked(scale.pinsSeed);
    }
    m_simulation->setVisible(m_vision.has_value());
    if (m_vision)
        m_simulation->setText(shadesSimulationText(*m_vision));
    for (std::size_t i = 0; i < shades.size(); ++i)
        m_tiles[i]->setShade(shades[i], m_vision);
    const bool mapped = std::any_of(shades.begin(), shades.end(), [](const auto& sh) { return sh.wasMapped; });
    m_note->setVisible(mapped);
    m_noteTail->setText(shadesMappingNoteTail(scale.space).mid(1));
    m_note->setAccessibleName(QStringLiteral("Shades marked with the mapped mark") + shadesMappingNoteTail(scale.space));
}

} // namespace vantrel
