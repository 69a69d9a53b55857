#pragma once

#include "tools/color_picker/model/palette_library.h"
#include "tools/color_picker/model/vision_deficiency.h"

#include <QWidget>
#include <optional>
#include <vector>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace vantrel {

class ColorPickerStore;
class SwatchTile;
class TextLabel;
class UndoManager;
enum class PickMode;

// "Protanopia" …, and "No red cones (about 1% of men)" …
QString visionTitle(VisionDeficiency vision);
QString visionDescription(VisionDeficiency vision);
// The caption under the palette's toolbar while a simulation is chosen.
QString paletteSimulationCaption(VisionDeficiency vision);
// The "Preview" picker: Normal Vision, a divider, then the four simulations.
QComboBox* makeVisionPicker(std::optional<VisionDeficiency> chosen);
std::optional<VisionDeficiency> pickedVision(const QComboBox* picker);

// One palette in place: name and notes, Add Colour, Pick, Pick Several, the Preview picker and the
// grid of swatch tiles (or the empty box), all of which take dropped colours.
class PaletteDetail final : public QWidget {
    Q_OBJECT
public:
    PaletteDetail(ColorPickerStore& store, UndoManager* undo, QWidget* parent = nullptr);
    // The parent hands the palette in on every update.
    void setPalette(const Palette& palette);
    const std::optional<Palette>& palette() const { return m_palette; }

    void commitName();
    void commitNotes();
    void addEditorColor();
    void pick(PickMode mode);
    void setVision(std::optional<VisionDeficiency> vision);
    std::optional<VisionDeficiency> vision() const { return m_vision; }
    bool dropOnGrid(const QStringList& items);

    QLineEdit* nameField() const { return m_name; }
    QPlainTextEdit* notesField() const { return m_notes; }
    std::vector<SwatchTile*> tiles() const;

protected:
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void syncFields();
    void setNotesText(const QString& text);
    void rebuildSwatches();
    void fitNotes();

    ColorPickerStore& m_store;
    UndoManager* m_undo;
    std::optional<Palette> m_palette;
    std::optional<VisionDeficiency> m_vision;
    QLineEdit* m_name;
    QPlainTextEdit* m_notes;
    QComboBox* m_picker;
    TextLabel* m_caption;
    QWidget* m_swatches = nullptr;
    bool m_pending = false;
};

} // namespace vantrel
