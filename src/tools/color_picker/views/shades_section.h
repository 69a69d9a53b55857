#pragma once

#include "tools/color_picker/model/palette_library.h"
#include "tools/color_picker/model/shade_scale.h"

#include "tools/color_picker/model/vision_deficiency.h"

#include <QWidget>
#include <array>
#include <functional>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QSlider;
class QVBoxLayout;

namespace vantrel {

class ColorPickerStore;
class ShadeTile;
class SwatchView;
class TextLabel;
struct ColorPickerSettings;
class UndoManager;

using Shades = std::array<ShadeScale::Shade, 11>;
// "50  #F2F6FE" lines in the copy format, joined by line feeds.
QString shadesCopyText(const ColorPickerSettings& settings, const Shades& shades);
// The scale as a palette named after the seed (not in the library).
Palette shadesPalette(const ColorPickerSettings& settings, const ColorValue& seed, const Shades& shades);
// "97%", "92.5%", "100%".
QString shadeValueText(double value, int decimals);
// "Simulation preview (no red cones (about 1% of men)). Values and exports are unchanged."
QString shadesSimulationText(VisionDeficiency vision);
// "Shades marked with ", the mark, then this.
QString shadesMappingNoteTail(RGBSpace space);

// The seed, the scale's settings and its eleven shades, with Copy All, Export and Save as Palette.
class ShadesSection final : public QWidget {
    Q_OBJECT
public:
    ShadesSection(ColorPickerStore& store, UndoManager* undo, QWidget* parent = nullptr);
    void copyAll();
    void saveAsPalette();
    // Export opens the export sheet for the scale as a palette; the page gives it.
    void setOpenExport(std::function<void(QWidget* parent, const Palette& palette)> open) { m_openExport = std::move(open); }
    void exportShades();
    void setVision(std::optional<VisionDeficiency> vision);
    std::optional<VisionDeficiency> vision() const { return m_vision; }

private:
    void build();
    // Shows the store's seed, settings and scale in the widgets made once.
    void rebuild();

    ColorPickerStore& m_store;
    UndoManager* m_undo;
    QVBoxLayout* m_layout;
    QWidget* m_body = nullptr;
    bool m_pending = false;
    SwatchView* m_seedSwatch = nullptr;
    TextLabel* m_seedText = nullptr;
    std::array<QSlider*, 3> m_sliders{};
    std::array<TextLabel*, 3> m_sliderValues{};
    QButtonGroup* m_spaces = nullptr;
    QCheckBox* m_pins = nullptr;
    QComboBox* m_picker = nullptr;
    TextLabel* m_simulation = nullptr;
    std::array<ShadeTile*, 11> m_tiles{};
    QWidget* m_note = nullptr;
    TextLabel* m_noteTail = nullptr;
    std::optional<VisionDeficiency> m_vision;
    std::function<void(QWidget*, const Palette&)> m_openExport;
};

} // namespace vantrel
