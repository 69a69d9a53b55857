#include "tools/color_picker/views/palettes_section.h"

#include "kit/ui/look.h"
#include "kit/ui/page_card.h"
#include "kit/ui/widgets.h"
#include "tools/color_picker/picking/color_picker_store.h"
#include "tools/color_picker/views/history_tile.h"
#include "tools/color_picker/views/palette_detail.h"
#include "tools/color_picker/views/palette_drops.h"
#include "tools/color_picker/views/swatch_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDrag>
#include <QHBoxLayout>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

namespace vantrel {
namespace {

constexpr char kRowMime[] = "application/x-vantrel-palette-row";

int perceivedLength(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() >= 0)
        ++count;
    return count;
}

Palette freshPalette(const QString& name) {
    return Palette{QUuid::createUuid(), name, QString(), {}, QDateTime::currentDateTimeUtc()};
}

// One palette of the list: its name and its first ten colours. Click selects it; it drags to a new
// place and takes dropped colours.
class PaletteRow final : public QWidget {
public:
    PaletteRow(PalettesSection& section, const Palette& palette, std::size_t offset, bool selected)
        : m_section(section), m_palette(palette), m_offset(offset), m_selected(selected) {
        setObjectName(QStringLiteral("paletteRow"));
        setAcceptDrops(true);
        setAccessibleName(paletteRowAccessibleName(palette));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(8, 2 + 4, 8, 2 + 4);
        column->setSpacing(4);
        auto* name = new TextLabel(palette.name);
        name->setTextFormat(Qt::PlainText);
        name->setOneLine(Qt::ElideRight);
        if (selected)
            name->setFixedColor(QColor(Qt::white));
        column->addWidget(name);
        auto* strip = new QHBoxLayout;
        strip->setSpacing(2);
        if (palette.swatches.empty()) {
            auto* empty = new TextLabel(QStringLiteral("Empty"), TextStyle::caption, Tone::secondary);
            if (selected)
                empty->setFixedColor(QColor(255, 255, 255, 200));
            strip->addWidget(empty);
        }
        for (std::size_t i = 0; i < std::min<std::size_t>(10, palette.swatches.size()); ++i) {
            auto* sample = new SwatchView(palette.swatches[i].color, 2);
            sample->setFixedSize(12, 12);
            strip->addWidget(sample);
        }
        strip->addStretch(1);
        column->addLayout(strip);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!m_selected)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(roundedRectPath(QRectF(rect()).adjusted(2, 1, -2, -1), 5), palette().highlight());
    }
    void mousePressEvent(QMouseEvent* event) override {
        m_pressAt = event->position().toPoint();
        m_section.select(m_palette.id);
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!(event->buttons() & Qt::LeftButton) ||
            (event->position().toPoint() - m_pressAt).manhattanLength() < QApplication::startDragDistance())
            return;
        auto* drag = new QDrag(this);
        auto* mime = new QMimeData;
        mime->setData(QString::fromLatin1(kRowMime), QByteArray::number(qulonglong(m_offset)));
        drag->setMimeData(mime);
        drag->exec(Qt::MoveAction);
    }
    void contextMenuEvent(QContextMenuEvent* event) override {
        QMenu menu(this);
        PalettesSection* section = &m_section;
        const Palette p = m_palette;
        menu.addAction(QStringLiteral("Duplicate"), this, [section, p] { section->duplicate(p.id); });
        menu.addAction(QStringLiteral("Export"), this, [section, p] { section->exportPalette(p); });
        menu.addSeparator();
        menu.addAction(QStringLiteral("Delete"), this, [section, p] { section->requestDelete(p); });
        menu.exec(event->globalPos());
    }
    void dragEnterEvent(QDragEnterEvent* event) override {
        if (event->mimeData()->hasFormat(QString::fromLatin1(kRowMime)) || event->mimeData()->hasText())
            event->acceptProposedAction();
    }
    void dropEvent(QDropEvent* event) override {
        const QMimeData* mime = event->mimeData();
        if (mime->hasFormat(QString::fromLatin1(kRowMime))) {
            // The upper half drops before this row, the lower half after it.
            const std::size_t from = std::size_t(mime->data(QString::fromLatin1(kRowMime)).toULongLong());
            const bool after = event->position().y() > height() / 2.0;
            event->acceptProposedAction();
            m_section.movePalettes({from}, m_offset + (after ? 1 : 0));
            return;
        }
        if (m_section.dropOnRow(m_palette.id, droppedTexts(mime->text())))
            event->acceptProposedAction();
        else
            event->ignore();
    }

private:
    PalettesSection& m_section;
    Palette m_palette;
    std::size_t m_offset;
    bool m_selected;
    QPoint m_pressAt;
};

// The list's bordered frame.
class ListFrame final : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ColorScheme scheme = colorScheme(this);
        p.fillPath(roundedRectPath(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6),
                   scheme == ColorScheme::dark ? QColor(30, 30, 30) : QColor(Qt::white));
        p.setPen(QPen(toneColor(Tone::quaternary, scheme), 1));
        p.drawPath(roundedRectPath(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6));
    }
};

} // namespace

QString paletteCopyText(const ColorPickerSettings& settings, const Palette& palette) {
    int width = 0;
    for (const Swatch& s : palette.swatches)
        width = std::max(width, perceivedLength(s.name));
    QStringList lines;
    for (const Swatch& s : palette.swatches)
        lines << s.name + QString(width - perceivedLength(s.name), QLatin1Char(' ')) + QStringLiteral("  ") +
                     settings.render(s.color, settings.format, s.name);
    return lines.join(QLatin1Char('\n'));
}

QString paletteCopyDetail(const Palette& palette) {
    return palette.name + QStringLiteral(" · ") + QString::number(palette.swatches.size()) + QStringLiteral(" colours");
}

QString deletePaletteTitle(const Palette& palette) {
    return QStringLiteral("Delete “") + palette.name + QStringLiteral("”?");
}

QString deletePaletteMessage(const Palette& palette) {
    return QStringLiteral("Its ") + QString::number(palette.swatches.size()) +
           QStringLiteral(" colours go too. You can undo this with ⌘Z.");
}

QString paletteRowAccessibleName(const Palette& palette) {
    return palette.name + QStringLiteral(", ") + QString::number(palette.swatches.size()) + QStringLiteral(" colours");
}

PalettesSection::PalettesSection(ColorPickerStore& store, UndoManager* undo, PalettesSectionServices services,
                                 QWidget* parent)
    : QWidget(parent), m_store(store), m_undo(undo), m_services(std::move(services)) {
    setObjectName(QStringLiteral("palettesSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* toolbar = new QHBoxLayout;
    toolbar->setSpacing(8);
    auto button = [&](const QString& title, const QString& symbol, auto run) {
        auto* b = new KitButton(title, ButtonStyle::standard);
        b->setSymbol(symbol, Tone::primary);
        connect(b, &QPushButton::clicked, this, run);
        toolbar->addWidget(b);
        return b;
    };
    button(QStringLiteral("New Palette"), QStringLiteral("plus"), [this] { newPalette(); });
    button(QStringLiteral("Import"), QStringLiteral("square.and.arrow.down"), [this] { importColours(); });
    m_export = button(QStringLiteral("Export"), QStringLiteral("square.and.arrow.up"), [this] { exportActive(); });
    m_copy = button(QStringLiteral("Copy Palette"), QStringLiteral("doc.on.doc"), [this] { copyPalette(); });
    toolbar->addStretch(1);
    m_floating = new QCheckBox(QStringLiteral("Floating Palette"));
    m_floating->setObjectName(QStringLiteral("floatingPalette"));
    m_floating->setToolTip(QStringLiteral("A small palette that stays on screen while you work in other apps"));
    connect(m_floating, &QCheckBox::toggled, this, [this](bool on) { setFloatingPalette(on); });
    toolbar->addWidget(m_floating);
    column->addLayout(toolbar);

    m_emptyState = makeEmptyState();
    column->addWidget(m_emptyState);
    m_main = new QWidget;
    m_main->setObjectName(QStringLiteral("palettesBody"));
    auto* row = new QHBoxLayout(m_main);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    m_detail = new PaletteDetail(store, undo);
    row->addWidget(m_detail, 1, Qt::AlignTop);
    column->addWidget(m_main);
    column->addStretch(1);
    connect(&store, &ColorPickerStore::changed, this, [this] {
        if (m_pending)
            return;
        m_pending = true;
        QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
    });
    rebuild();
}

void PalettesSection::newPalette() {
    const Palette palette = freshPalette(m_store.library().uniqueName(QStringLiteral("New Palette")));
    m_store.library().update(QStringLiteral("New Palette"), m_undo,
                             [&](std::vector<Palette>& palettes) { palettes.push_back(palette); });
    m_store.library().setActiveID(palette.id);
}

void PalettesSection::copyPalette() {
    const auto palette = m_store.library().activePalette();
    if (!palette)
        return;
    m_store.copyToClipboard(paletteCopyText(m_store.settings(), *palette), paletteCopyDetail(*palette),
                            palette->swatches.empty() ? std::nullopt
                                                      : std::optional<ColorValue>(palette->swatches.front().color));
}

void PalettesSection::exportActive() {
    if (const auto palette = m_store.library().activePalette(); palette && !palette->swatches.empty())
        exportPalette(*palette);
}

void PalettesSection::exportPalette(const Palette& palette) {
    if (m_services.openExport)
        m_services.openExport(this, palette);
}

void PalettesSection::importColours() {
    if (m_services.openImport)
        m_services.openImport(this);
}

void PalettesSection::setFloatingPalette(bool on) {
    if (on == m_store.isFloatingPaletteVisible())
        return;
    if (m_store.showFloatingPalette)
        m_store.showFloatingPalette(on);
}

void PalettesSection::duplicate(const QUuid& id) { m_store.library().duplicate(id, m_undo); }

void PalettesSection::requestDelete(const Palette& palette) {
    bool confirmed = false;
    if (m_services.confirmDelete) {
        confirmed = m_services.confirmDelete(this, palette);
    } else {
        QMessageBox box(QMessageBox::Warning, deletePaletteTitle(palette), deletePaletteTitle(palette), QMessageBox::Cancel, this);
        box.setInformativeText(deletePaletteMessage(palette));
        QPushButton* remove = box.addButton(QStringLiteral("Delete Palette"), QMessageBox::DestructiveRole);
        box.exec();
        confirmed = box.clickedButton() == remove;
    }
    if (confirmed)
        m_store.library().remove(palette.id, m_undo);
}

bool PalettesSection::dropOnEmptyState(const QStringList& items) {
    // The new palette stays even when nothing dropped was usable.
    const Palette palette = freshPalette(m_store.library().uniqueName(QStringLiteral("My Colours")));
    m_store.library().update(QStringLiteral("New Palette"), m_undo,
                             [&](std::vector<Palette>& palettes) { palettes.push_back(palette); });
    m_store.library().setActiveID(palette.id);
    return acceptPaletteDrop(items, palette.id, std::nullopt, m_store, m_undo);
}

bool PalettesSection::dropOnRow(const QUuid& palette, const QStringList& items) {
    return acceptPaletteDrop(items, palette, std::nullopt, m_store, m_undo);
}

void PalettesSection::movePalettes(const QSet<std::size_t>& offsets, std::size_t destination) {
    m_store.library().update(QStringLiteral("Move Palette"), m_undo,
                             [&](std::vector<Palette>& palettes) { vantrel::movePalettes(palettes, offsets, destination); });
}

void PalettesSection::select(const std::optional<QUuid>& id) { m_store.library().setActiveID(id); }

QWidget* PalettesSection::makeEmptyState() {
    auto* stack = new TextDropTarget([this](const QStringList& items) { return dropOnEmptyState(items); });
    stack->setObjectName(QStringLiteral("emptyState"));
    stack->setMinimumHeight(120);
    auto* column = new QVBoxLayout(stack);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addStretch(1);
    auto* title = new TextLabel(QStringLiteral("No palettes yet"), TextStyle::headline);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto* text = new TextLabel(QStringLiteral("Make one with New Palette, add colours from History by dragging them here, "
                                              "or pick several colours from the screen at once."),
                               TextStyle::body, Tone::secondary);
    text->setAlignment(Qt::AlignCenter);
    text->setWraps(true);
    column->addWidget(text);
    auto* pick = new KitButton(QStringLiteral("Pick Several Colours"), ButtonStyle::standard);
    ColorPickerStore* s = &m_store;
    connect(pick, &QPushButton::clicked, this, [s] { s->startPick(PickMode::multiple, true); });
    column->addWidget(pick, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return new PageCard(16, stack);
}

QWidget* PalettesSection::makeList() {
    auto* frame = new ListFrame;
    frame->setObjectName(QStringLiteral("paletteList"));
    frame->setFixedWidth(220);
    frame->setMinimumHeight(220);
    auto* rows = new QVBoxLayout(frame);
    rows->setContentsMargins(0, 4, 0, 4);
    rows->setSpacing(0);
    const auto active = m_store.library().activePalette();
    const auto& palettes = m_store.library().palettes();
    for (std::size_t i = 0; i < palettes.size(); ++i)
        rows->addWidget(new PaletteRow(*this, palettes[i], i, active && active->id == palettes[i].id));
    rows->addStretch(1);
    return frame;
}

void PalettesSection::rebuild() {
    m_pending = false;
    const auto active = m_store.library().activePalette();
    const bool usable = active && !active->swatches.empty();
    m_export->setEnabled(usable);
    m_copy->setEnabled(usable);
    {
        const QSignalBlocker quiet(m_floating);
        m_floating->setChecked(m_store.isFloatingPaletteVisible());
    }
    m_emptyState->setVisible(!active);
    m_main->setVisible(active.has_value());
    if (m_list) {
        m_list->hide();
        m_list->setParent(nullptr);
        m_list->deleteLater();
        m_list = nullptr;
    }
    if (!active)
        return;
    m_list = makeList();
    static_cast<QHBoxLayout*>(m_main->layout())->insertWidget(0, m_list, 0, Qt::AlignTop);
    // The detail stays the same view while the section lives.
    m_detail->setPalette(*active);
}

} // namespace vantrel
