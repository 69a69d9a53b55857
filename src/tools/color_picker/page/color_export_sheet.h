#pragma once

#include "tools/color_picker/model/color_format.h"
#include "tools/color_picker/model/export_format.h"
#include "tools/color_picker/model/palette_library.h"

#include <QDialog>
#include <functional>
#include <optional>

namespace vantrel {

class ColorPickerStore;
class UserDefaults;

// A text format, or the Apple colour list (none).
struct ExportChoice {
    std::optional<ExportFormat> text;
    bool operator==(const ExportChoice&) const = default;
};

QString exportTitle(ExportChoice choice);
struct ExportState {
    ExportChoice choice;
    ColorFormat valueFormat = ColorFormat::hex;
};
// The sheet as it opens after the last export; an unknown stored name gives CSS variables with HEX.
ExportState restoreExport(const QString& storedName);
// What a new choice stores, and the value format it starts with (OKLCH for Tailwind v4, else HEX).
QString rememberedName(ExportChoice choice);
ExportState chosen(const ExportState& before, ExportChoice choice);
// The save panel's proposal. A colour list keeps the palette's name, with path separators and
// control characters replaced, since a name can come from an imported file.
QString proposedExportName(ExportChoice choice, const QString& paletteName);

// Exports one palette as text or as a colour list.
class ColorExportSheet final : public QDialog {
    Q_OBJECT
public:
    using ChooseSavePath = std::function<std::optional<QString>(const QString& proposedName)>;
    ColorExportSheet(ColorPickerStore& store, UserDefaults* defaults, Palette palette, ChooseSavePath choose = {},
                     QWidget* parent = nullptr);

    void choose(ExportChoice choice);
    void setValueFormat(ColorFormat format);
    void setPrefixes(bool on);
    QString exportText() const;
    void copy();
    void save();
    const std::optional<QString>& problem() const { return m_problem; }

private:
    void rebuild();

    ColorPickerStore& m_store;
    UserDefaults* m_defaults;
    Palette m_palette;
    ChooseSavePath m_choose;
    ExportState m_state;
    bool m_prefixes = true;
    std::optional<QString> m_problem;
    QWidget* m_body = nullptr;
};

} // namespace vantrel
