#include "tools/color_picker/views/palette_detail.h"

#include "kit/ui/adaptive_grid.h"
#include "kit/ui/look.h"
#include "kit/ui/widgets.h"
#include "tools/color_picker/picking/color_picker_store.h"
#include "tools/color_picker/views/palette_drops.h"
#include "tools/color_picker/views/swatch_tile.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QVBoxLayout>

namespace vantrel {
namespace {

// The box an empty palette shows, on the quinary fill.
class EmptyPaletteBox final : public TextDropTarget {
public:
    using TextDropTarget::TextDropTarget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(roundedRectPath(QRectF(rect()), 10), fillColor(FillLevel::quinary, colorScheme(this)));
    }
};

// The swatch grid, built lazily: tiles are made only for the rows that are painted, so a palette of
// thousands of colours costs what the screen shows. Every row is as tall as the tallest tile can be.
class SwatchGrid final : public TextDropTarget {
public:
    static constexpr int kMinimumColumn = 156;
    static constexpr int kSpacing = 10;
    static constexpr int kInset = 4;

    SwatchGrid(ColorPickerStore& store, UndoManager* undo, Palette palette, std::optional<VisionDeficiency> vision,
               Handler handler)
        : TextDropTarget(std::move(handler)), m_store(store), m_undo(undo), m_palette(std::move(palette)), m_vision(vision),
          m_tiles(m_palette.swatches.size(), nullptr) {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        // The tallest tile: one whose note fills its two lines, when any swatch has a note.
        const bool notes = std::any_of(m_palette.swatches.begin(), m_palette.swatches.end(),
                                       [](const Swatch& sw) { return !sw.note.isEmpty(); });
        Swatch sample = m_palette.swatches.front();
        sample.note = notes ? QStringLiteral("Mg\nMg") : QString();
        SwatchTile probe(store, nullptr, m_palette, sample, 0, std::nullopt);
        probe.resize(kMinimumColumn, 200);
        m_rowHeight = probe.sizeHint().height();
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        const int rows = rowCount(width);
        return rows == 0 ? 0 : 2 * kInset + rows * m_rowHeight + (rows - 1) * kSpacing;
    }
    QSize sizeHint() const override { return {kMinimumColumn + 2 * kInset, heightForWidth(640)}; }
    QSize minimumSizeHint() const override { return {kMinimumColumn + 2 * kInset, 0}; }
    std::vector<SwatchTile*> tiles() const {
        std::vector<SwatchTile*> out;
        for (SwatchTile* t : m_tiles)
            if (t)
                out.push_back(t);
        return out;
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        TextDropTarget::resizeEvent(event);
        for (std::size_t i = 0; i < m_tiles.size(); ++i)
            if (m_tiles[i])
                m_tiles[i]->setGeometry(cell(i));
    }
    void paintEvent(QPaintEvent* event) override {
        // Tiles made here are painted in this same pass, after their parent.
        const QRect area = event->rect();
        const int columns = columnCount(width());
        const int rowStep = m_rowHeight + kSpacing;
        const int first = std::max(0, (area.top() - kInset) / rowStep);
        const int last = std::max(0, (area.bottom() - kInset) / rowStep);
        for (int row = first; row <= last; ++row)
            for (int column = 0; column < columns; ++column) {
                const std::size_t i = std::size_t(row * columns + column);
                if (i >= m_tiles.size())
                    return;
                if (m_tiles[i])
                    continue;
                auto* tile = new SwatchTile(m_store, m_undo, m_palette, m_palette.swatches[i], int(i), m_vision, this);
                tile->setGeometry(cell(i));
                tile->show();
                m_tiles[i] = tile;
            }
    }

private:
    static int columnCount(int width) {
        return AdaptiveGridLayout::columnCount(width - 2 * kInset, kMinimumColumn, kSpacing);
    }
    int rowCount(int width) const {
        const int columns = columnCount(width);
        return int((m_palette.swatches.size() + std::size_t(columns) - 1) / std::size_t(columns));
    }
    QRect cell(std::size_t i) const {
        const int columns = columnCount(width());
        const int columnWidth = (width() - 2 * kInset - (columns - 1) * kSpacing) / columns;
        const int row = int(i) / columns;
        const int column = int(i) % columns;
        return {kInset + column * (columnWidth + kSpacing), kInset + row * (m_rowHeight + kSpacing), columnWidth, m_rowHeight};
    }

    ColorPickerStore& m_store;
    UndoManager* m_undo;
    Palette m_palette;
    std::optional<VisionDeficiency> m_vision;
    std::vector<SwatchTile*> m_tiles;
    int m_rowHeight = 100;
};

} // namespace

QString visionTitle(VisionDeficiency vision) {
    switch (vision) {
    case VisionDeficiency::protanopia: return QStringLiteral("Protanopia");
    case VisionDeficiency::deuteranopia: return QStringLiteral("Deuteranopia");
    case VisionDeficiency::tritanopia: return QStringLiteral("Tritanopia");
    case VisionDeficiency::achromatopsia: return QStringLiteral("Achromatopsia");
    }
    return {};
}

QString visionDescription(VisionDeficiency vision) {
    switch (vision) {
    case VisionDeficiency::protanopia: return QStringLiteral("No red cones (about 1% of men)");
    case VisionDeficiency::deuteranopia: return QStringLiteral("No green cones (about 1% of men)");
    case VisionDeficiency::tritanopia: return QStringLiteral("No blue cones (rare)");
    case VisionDeficiency::achromatopsia: return QStringLiteral("No colour at all (very rare)");
    }
    return {};
}

QString paletteSimulationCaption(VisionDeficiency vision) {
    return QStringLiteral("Simulation preview: ") + visionTitle(vision).toLower() + QStringLiteral(" (") +
           visionDescription(vision).toLower() + QStringLiteral("). The palette's values are unchanged.");
}

QComboBox* makeVisionPicker(std::optional<VisionDeficiency> chosen) {
    auto* picker = new QComboBox;
    picker->setObjectName(QStringLiteral("visionPicker"));
    picker->setAccessibleName(QStringLiteral("Preview"));
    picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    picker->addItem(QStringLiteral("Normal Vision"), -1);
    picker->insertSeparator(1);
    for (VisionDeficiency v : kVisionDeficiencies)
        picker->addItem(visionTitle(v), int(v));
    picker->setCurrentIndex(chosen ? picker->findData(int(*chosen)) : 0);
    return picker;
}

std::optional<VisionDeficiency> pickedVision(const QComboBox* picker) {
    const int v = picker->currentData().toInt();
    return v < 0 ? std::nullopt : std::optional<VisionDeficiency>(VisionDeficiency(v));
}

PaletteDetail::PaletteDetail(ColorPickerStore& store, UndoManager* undo, QWidget* parent)
    : QWidget(parent), m_store(store), m_undo(undo) {
    setObjectName(QStringLiteral("paletteDetail"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("paletteName"));
    m_name->setFrame(false);
    m_name->setPlaceholderText(QStringLiteral("Palette Name"));
    m_name->setAccessibleName(QStringLiteral("Palette name"));
    m_name->setFont(textFont(TextStyle::title3, QFont::DemiBold));
    m_name->setStyleSheet(QStringLiteral("background: transparent;"));
    connect(m_name, &QLineEdit::returnPressed, this, [this] { commitName(); });
    column->addWidget(m_name);

    m_notes = new QPlainTextEdit;
    m_notes->setObjectName(QStringLiteral("paletteNotes"));
    m_notes->setFrameShape(QFrame::NoFrame);
    m_notes->setPlaceholderText(QStringLiteral("Notes"));
    m_notes->setAccessibleName(QStringLiteral("Palette notes"));
    m_notes->setTabChangesFocus(true);
    m_notes->setStyleSheet(QStringLiteral("background: transparent;"));
    QPalette notesPalette = m_notes->palette();
    notesPalette.setColor(QPalette::Text, toneColor(Tone::secondary, colorScheme(this)));
    m_notes->setPalette(notesPalette);
    m_notes->document()->setDocumentMargin(1);
    m_notes->installEventFilter(this);
    connect(m_notes, &QPlainTextEdit::textChanged, this, [this] { fitNotes(); });
    column->addWidget(m_notes);
    fitNotes();

    auto* toolbar = new QHBoxLayout;
    toolbar->setSpacing(8);
    auto* add = new KitButton(QStringLiteral("Add Colour"), ButtonStyle::standard);
    add->setSymbol(QStringLiteral("plus.square"), Tone::primary);
    add->setToolTip(QStringLiteral("Adds the colour shown in the editor above"));
    connect(add, &QPushButton::clicked, this, [this] { addEditorColor(); });
    toolbar->addWidget(add);
    auto* pickOne = new KitButton(QStringLiteral("Pick"), ButtonStyle::standard);
    pickOne->setSymbol(QStringLiteral("eyedropper"), Tone::primary);
    pickOne->setToolTip(QStringLiteral("Pick a colour from the screen into this palette"));
    connect(pickOne, &QPushButton::clicked, this, [this] { pick(PickMode::toPalette); });
    toolbar->addWidget(pickOne);
    auto* pickSeveral = new KitButton(QStringLiteral("Pick Several"), ButtonStyle::standard);
    pickSeveral->setSymbol(QStringLiteral("eyedropper.full"), Tone::primary);
    connect(pickSeveral, &QPushButton::clicked, this, [this] { pick(PickMode::multiple); });
    toolbar->addWidget(pickSeveral);
    toolbar->addStretch(1);
    toolbar->addWidget(new TextLabel(QStringLiteral("Preview")));
    m_picker = makeVisionPicker(std::nullopt);
    m_picker->setToolTip(QStringLiteral(
        "See the palette as people with colour-vision deficiencies might. The colours themselves don't change."));
    connect(m_picker, &QComboBox::currentIndexChanged, this, [this] { setVision(pickedVision(m_picker)); });
    toolbar->addWidget(m_picker);
    column->addLayout(toolbar);

    m_caption = new TextLabel(QString(), TextStyle::caption, Tone::secondary);
    m_caption->setObjectName(QStringLiteral("simulationCaption"));
    m_caption->setWraps(true);
    m_caption->hide();
    column->addWidget(m_caption);

    connect(&store, &ColorPickerStore::changed, this, [this] {
        // The selected tile and the value texts follow the editor and the copy format.
        if (m_pending)
            return;
        m_pending = true;
        QMetaObject::invokeMethod(this, [this] { rebuildSwatches(); }, Qt::QueuedConnection);
    });
}

void PaletteDetail::setPalette(const Palette& palette) {
    const std::optional<Palette> old = m_palette;
    m_palette = palette;
    if (!old || old->id != palette.id) {
        syncFields(); // text typed for the other palette is dropped
    } else {
        if (old->name != palette.name)
            m_name->setText(palette.name);
        if (old->notes != palette.notes)
            setNotesText(palette.notes);
    }
    if (!old || *old != palette)
        rebuildSwatches();
}

void PaletteDetail::syncFields() {
    if (!m_palette)
        return;
    m_name->setText(m_palette->name);
    setNotesText(m_palette->notes);
}

void PaletteDetail::setNotesText(const QString& text) {
    if (m_notes->toPlainText() != text)
        m_notes->setPlainText(text);
}

void PaletteDetail::fitNotes() {
    // One to four lines, as the text needs.
    const int lines = std::clamp(m_notes->document()->lineCount(), 1, 4);
    const int line = m_notes->fontMetrics().lineSpacing();
    m_notes->setFixedHeight(lines * line + 2 * int(m_notes->document()->documentMargin()) + 4);
}

void PaletteDetail::commitName() {
    if (!m_palette)
        return;
    const auto stored = m_store.library().palette(m_palette->id);
    const QString storedName = stored ? stored->name : m_palette->name;
    const QString trimmed = trimSwatchName(m_name->text());
    if (trimmed.isEmpty() || trimmed == storedName) {
        m_name->setText(storedName);
        return;
    }
    const QUuid id = m_palette->id;
    m_store.library().update(QStringLiteral("Rename Palette"), m_undo, [&](std::vector<Palette>& palettes) {
        modifyPalette(palettes, id, [&](Palette& p) { p.name = trimmed; });
    });
    m_name->setText(trimmed);
}

void PaletteDetail::commitNotes() {
    if (!m_palette)
        return;
    const auto stored = m_store.library().palette(m_palette->id);
    const QString notes = m_notes->toPlainText();
    if (!stored || notes == stored->notes)
        return;
    const QUuid id = m_palette->id;
    m_store.library().update(QStringLiteral("Change Notes"), m_undo, [&](std::vector<Palette>& palettes) {
        modifyPalette(palettes, id, [&](Palette& p) { p.notes = notes; });
    });
}

void PaletteDetail::addEditorColor() {
    if (!m_palette)
        return;
    const ColorValue color = m_store.editorColor();
    const QUuid id = m_palette->id;
    m_store.library().update(QStringLiteral("Add to Palette"), m_undo, [&](std::vector<Palette>& palettes) {
        modifyPalette(palettes, id, [&](Palette& p) { p.addSwatches({NewSwatch{suggestedSwatchName(color), QString(), color}}); });
    });
}

void PaletteDetail::pick(PickMode mode) {
    if (!m_palette)
        return;
    m_store.library().setActiveID(m_palette->id);
    m_store.startPick(mode, true);
}

void PaletteDetail::setVision(std::optional<VisionDeficiency> vision) {
    if (pickedVision(m_picker) != vision) {
        m_picker->setCurrentIndex(vision ? m_picker->findData(int(*vision)) : 0);
        return; // the picker's change comes back here
    }
    if (m_vision == vision)
        return;
    m_vision = vision;
    m_caption->setVisible(vision.has_value());
    if (vision)
        m_caption->setText(paletteSimulationCaption(*vision));
    rebuildSwatches();
}

bool PaletteDetail::dropOnGrid(const QStringList& items) {
    return m_palette && acceptPaletteDrop(items, m_palette->id, std::nullopt, m_store, m_undo);
}

std::vector<SwatchTile*> PaletteDetail::tiles() const {
    std::vector<SwatchTile*> out;
    if (auto* grid = dynamic_cast<SwatchGrid*>(m_swatches))
        return grid->tiles();
    return out;
}

void PaletteDetail::rebuildSwatches() {
    m_pending = false;
    if (m_swatches) {
        m_swatches->hide();
        m_swatches->setParent(nullptr);
        m_swatches->deleteLater();
        m_swatches = nullptr;
    }
    if (!m_palette)
        return;
    auto handler = [this](const QStringList& items) { return dropOnGrid(items); };
    if (m_palette->swatches.empty()) {
        auto* box = new EmptyPaletteBox(handler);
        box->setObjectName(QStringLiteral("emptyPalette"));
        box->setMinimumHeight(100);
        auto* inner = new QVBoxLayout(box);
        auto* text = new TextLabel(QStringLiteral("Drag colours here from History, or use Add Colour."), TextStyle::body,
                                   Tone::secondary);
        text->setAlignment(Qt::AlignCenter);
        text->setWraps(true);
        inner->addWidget(text);
        m_swatches = box;
    } else {
        auto* grid = new SwatchGrid(m_store, m_undo, *m_palette, m_vision, handler);
        grid->setObjectName(QStringLiteral("swatchGrid"));
        m_swatches = grid;
    }
    static_cast<QVBoxLayout*>(layout())->addWidget(m_swatches);
}

void PaletteDetail::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Text typed without Return still reaches the palette.
    commitName();
    commitNotes();
}

bool PaletteDetail::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_notes && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & Qt::ShiftModifier)) {
            commitNotes();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vantrel
