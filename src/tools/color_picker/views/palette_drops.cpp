#include "tools/color_picker/views/palette_drops.h"

#include "tools/color_picker/model/color_parser.h"
#include "tools/color_picker/picking/color_picker_store.h"

#include <QRegularExpression>
#include <algorithm>

namespace vantrel {
namespace {

std::optional<QUuid> uuidString(const QString& text) {
    static const QRegularExpression form(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    return QUuid::fromString(text);
}

// In front of the target when the palette holds it, else the end (none).
std::optional<std::size_t> insertionPoint(const PaletteLibrary& library, const QUuid& palette,
                                          const std::optional<QUuid>& target) {
    if (!target)
        return std::nullopt;
    const auto p = library.palette(palette);
    if (!p)
        return std::nullopt;
    const auto it = std::find_if(p->swatches.begin(), p->swatches.end(), [&](const Swatch& s) { return s.id == *target; });
    if (it == p->swatches.end())
        return std::nullopt;
    return std::size_t(it - p->swatches.begin());
}

void insert(ColorPickerStore& store, const QString& action, UndoManager* undo, const QUuid& palette,
            const std::optional<QUuid>& target, const NewSwatch& swatch) {
    const auto at = insertionPoint(store.library(), palette, target);
    store.library().update(action, undo, [&](std::vector<Palette>& palettes) {
        modifyPalette(palettes, palette, [&](Palette& p) { p.addSwatches({swatch}, at); });
    });
}

} // namespace

QString swatchDragText(const QUuid& palette, const QUuid& swatch) {
    return QStringLiteral("swatch:") + palette.toString(QUuid::WithoutBraces).toUpper() + QLatin1Char(':') +
           swatch.toString(QUuid::WithoutBraces).toUpper();
}

bool acceptPaletteDrop(const QStringList& items, const QUuid& palette, const std::optional<QUuid>& target,
                       ColorPickerStore& store, UndoManager* undo) {
    bool taken = false;
    PaletteLibrary& library = store.library();
    for (const QString& item : items) {
        if (item.startsWith(QStringLiteral("swatch:"))) {
            const QStringList pieces = item.split(QLatin1Char(':'), Qt::SkipEmptyParts);
            if (pieces.size() != 3)
                continue;
            const auto source = uuidString(pieces[1]);
            const auto swatchID = uuidString(pieces[2]);
            if (!source || !swatchID)
                continue;
            if (*source != palette) {
                if (const auto from = library.palette(*source)) {
                    const auto it = std::find_if(from->swatches.begin(), from->swatches.end(),
                                                 [&](const Swatch& s) { return s.id == *swatchID; });
                    if (it != from->swatches.end())
                        insert(store, QStringLiteral("Copy Colour"), undo, palette, target, {it->name, it->note, it->color});
                }
                taken = true;
                continue;
            }
            if (target == swatchID)
                continue; // dropped on itself
            library.update(QStringLiteral("Move Colour"), undo, [&](std::vector<Palette>& palettes) {
                modifyPalette(palettes, palette, [&](Palette& p) { p.moveSwatch(*swatchID, target); });
            });
            taken = true;
            continue;
        }
        const auto parsed = ColorParser::parse(item);
        if (!parsed)
            continue;
        const ColorValue color = parsed.value().color;
        insert(store, QStringLiteral("Add Colour"), undo, palette, target, {suggestedSwatchName(color), QString(), color});
        taken = true;
    }
    return taken;
}

} // namespace vantrel

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

namespace vantrel {

QStringList droppedTexts(const QString& text) {
    QStringList items;
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (!line.trimmed().isEmpty())
            items << line.trimmed();
    return items;
}

TextDropTarget::TextDropTarget(Handler handler, QWidget* parent) : QWidget(parent), m_handler(std::move(handler)) {
    setAcceptDrops(true);
}

void TextDropTarget::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
}

void TextDropTarget::dropEvent(QDropEvent* event) {
    if (drop(droppedTexts(event->mimeData()->text())))
        event->acceptProposedAction();
    else
        event->ignore();
}

} // namespace vantrel
