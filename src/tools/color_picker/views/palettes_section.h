#pragma once

#include "tools/color_picker/model/palette_library.h"

#include <QSet>
#include <QWidget>
#include <functional>

class QCheckBox;

namespace vantrel {

class ColorPickerStore;
struct ColorPickerSettings;
class PaletteDetail;
class UndoManager;

// Each swatch's name padded to the longest (in user-perceived characters), two spaces, its value.
QString paletteCopyText(const ColorPickerSettings& settings, const Palette& palette);
// "Blues · 3 colours".
QString paletteCopyDetail(const Palette& palette);
QString deletePaletteTitle(const Palette& palette);
QString deletePaletteMessage(const Palette& palette);
// "Blues, 3 colours".
QString paletteRowAccessibleName(const Palette& palette);

// What the section opens over itself; the page fills them.
struct PalettesSectionServices {
    std::function<void(QWidget* parent)> openImport;
    std::function<void(QWidget* parent, const Palette& palette)> openExport;
    // True when the user confirms deleting the palette; none: the standard dialog.
    std::function<bool(QWidget* parent, const Palette& palette)> confirmDelete;
};

// The palettes toolbar above the empty state, or the palette list beside the active palette's detail.
class PalettesSection final : public QWidget {
    Q_OBJECT
public:
    PalettesSection(ColorPickerStore& store, UndoManager* undo, PalettesSectionServices services = {},
                    QWidget* parent = nullptr);

    void newPalette();
    void copyPalette();
    void exportActive();
    void importColours();
    void setFloatingPalette(bool on);
    void duplicate(const QUuid& id);
    void exportPalette(const Palette& palette);
    // Asks first; deletes on confirmation.
    void requestDelete(const Palette& palette);
    bool dropOnEmptyState(const QStringList& items);
    bool dropOnRow(const QUuid& palette, const QStringList& items);
    // Moves the palettes at `offsets` to stand before the one at `destination` (the end at the count).
    void movePalettes(const QSet<std::size_t>& offsets, std::size_t destination);
    void select(const std::optional<QUuid>& id);
    PaletteDetail* detail() const { return m_detail; }

private:
    void rebuild();
    QWidget* makeList();
    QWidget* makeEmptyState();

    ColorPickerStore& m_store;
    UndoManager* m_undo;
    PalettesSectionServices m_services;
    QWidget* m_emptyState = nullptr;
    QWidget* m_main = nullptr;
    QWidget* m_list = nullptr;
    PaletteDetail* m_detail = nullptr;
    QCheckBox* m_floating = nullptr;
    QWidget* m_export = nullptr;
    QWidget* m_copy = nullptr;
    bool m_pending = false;
};

} // namespace vantrel
