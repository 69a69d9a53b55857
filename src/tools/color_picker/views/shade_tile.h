#pragma once

#include "model/seam/menu_entry.h"
#include "tools/color_picker/model/shade_scale.h"
#include "tools/color_picker/model/vision_deficiency.h"

#include <QColor>
#include <QImage>
#include <QWidget>
#include <optional>
#include <vector>

class QAbstractButton;

namespace vantrel {

class ColorPickerStore;
class SwatchView;
class SymbolView;
class TextLabel;

// WCAG 2 ratio of the shade (composited) on opaque white or black.
double shadeContrast(const ColorValue& shade, bool onWhite);
// "AAA", "AA", "AA Large" or "Fails", from the exact ratio.
QString shadeLevelWord(double ratio);
// "White 4.5 · AA": one decimal, cut down.
QString shadeContrastRowText(const QString& name, double ratio);
// "Contrast with white text or background: 4.53:1".
QString shadeContrastHelp(const QString& name, double ratio);
// "On black: 4.60:1, AA".
QString shadeContrastAccessible(const QString& name, double ratio);
// "Shade 500, the seed: Vivid Blue, #1A68EA".
QString shadeButtonAccessibleName(const ShadeScale::Shade& shade, const QString& valueText);
// The star on the seed is white when white contrasts more than black.
bool seedStarIsWhite(const ColorValue& shade);

void showShadeInEditor(ColorPickerStore& store, const ShadeScale::Shade& shade);
// Appends the shade to the active palette (or a new "My Colours"), saved without an undo step.
void addShadeToPalette(ColorPickerStore& store, const ShadeScale::Shade& shade);
std::vector<MenuEntry> shadeTileMenu(ColorPickerStore& store, const ShadeScale::Shade& shade);

// One step of the shade scale: picture (shows it in the editor), step, marks, value and contrast on white and black.
class ShadeTile final : public QWidget {
    Q_OBJECT
public:
    ShadeTile(ColorPickerStore& store, const ShadeScale::Shade& shade, std::optional<VisionDeficiency> vision,
              QWidget* parent = nullptr);
    const ShadeScale::Shade& shade() const { return m_shade; }
    // Shows another shade in the same widgets, as a slider step does.
    void setShade(const ShadeScale::Shade& shade, std::optional<VisionDeficiency> vision);

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    struct ContrastRow {
        QWidget* row;
        SymbolView* mark;
        TextLabel* text;
    };
    ContrastRow makeContrastRow();
    void showContrast(const ContrastRow& row, const QString& name, double ratio);

    ColorPickerStore& m_store;
    ShadeScale::Shade m_shade;
    QAbstractButton* m_button;
    SwatchView* m_picture;
    SymbolView* m_star;
    TextLabel* m_step;
    SymbolView* m_mapped;
    TextLabel* m_value;
    ContrastRow m_white;
    ContrastRow m_black;
    QImage m_backdrop;
    QColor m_backdropColor;
};

} // namespace vantrel
