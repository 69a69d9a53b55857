#pragma once

#include "tools/color_picker/model/image_palette.h"
#include "tools/color_picker/model/palette_importer.h"
#include "tools/color_picker/model/palette_library.h"

#include <QDialog>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vantrel {

class ColorPickerStore;
class TextLabel;
class UndoManager;

// A text file is read whole, so only up to this size.
inline constexpr qint64 kMaxImportTextSize = 10LL * 1024 * 1024;

enum class ImportAction { add, skip, replace };
QString rawValue(ImportAction action);
QString title(ImportAction action);

struct ImportRow {
    QUuid id;
    QString name;
    QString note;
    ColorValue color;
    bool wasMapped = false;
    ImportAction action = ImportAction::add;
};

// Everything the import sheet decides, without a window.
struct ImportSheetState {
    static constexpr int kMinImageCount = 2;
    static constexpr int kMaxImageCount = 12;

    QString text;
    std::vector<ImportRow> rows;
    QStringList problems;
    QString kind;
    std::optional<QUuid> destination;
    QString newName = QStringLiteral("Imported Colours");
    std::optional<PixelImage> image;
    QString imageName;
    int imageCount = 6;
    bool hasParsed = false;

    void apply(const PaletteImporter::Result& result, const PaletteLibrary& library);
    void setDestination(const std::optional<QUuid>& id, const PaletteLibrary& library);
    void resetActions(const PaletteLibrary& library);
    std::optional<Palette> destinationPalette(const PaletteLibrary& library) const;
    std::optional<Swatch> swatchNamed(const PaletteLibrary& library, const QString& name) const;
    std::optional<QString> rowNote(const PaletteLibrary& library, const ImportRow& row) const;
    // The row's status line, and whether it is a note (shown in orange).
    std::pair<QString, bool> rowStatus(const PaletteLibrary& library, const ImportRow& row) const;
    QString importTitle() const;
    bool canImport() const;
    // "Found 3 colours (CSS variables).", or empty when there is nothing to announce.
    QString header() const;

    // Reads a chosen file. True when an image was loaded and its main colours are to be extracted.
    bool importFile(const QString& path, const PaletteLibrary& library);
    // The extraction's colours as a reading, named after the sheet's palette name.
    PaletteImporter::Result extractionResult(const ImagePalette::Result& extracted) const;
};

// "brand-colours" → "Brand Colours".
QString suggestedPaletteName(const QString& name);
// Applies the rows to import to an existing palette: Replace recolours a swatch of that name, else a new swatch.
void mergeRows(Palette& palette, const std::vector<ImportRow>& rows);
// Imports the rows not skipped as one undo step; true when something was imported.
bool importColours(ColorPickerStore& store, const ImportSheetState& state, UndoManager* undo);

// Turns colours from text, files and pictures into palette swatches.
class ColorImportSheet final : public QDialog {
    Q_OBJECT
public:
    struct Services {
        UndoManager* undo = nullptr;
        std::function<std::optional<QString>()> readClipboard;
        // The open panel: a file path, or none when cancelled.
        std::function<std::optional<QString>()> chooseFile;
        // Runs the colour extraction off the main thread; none: the shared thread pool.
        std::function<void(std::function<void()>)> runInBackground;
    };

    ColorImportSheet(ColorPickerStore& store, Services services, std::optional<QString> imagePath = std::nullopt,
                     QWidget* parent = nullptr);

    const ImportSheetState& state() const { return m_state; }
    void setText(const QString& text);
    void pasteText();
    void findColours();
    void chooseFile();
    void importFile(const QString& path);
    void setImageCount(int count);
    void setDestination(const std::optional<QUuid>& id);
    void setRowName(std::size_t row, const QString& name);
    void setRowAction(std::size_t row, ImportAction action);
    void importAndClose();
    // Extractions started and not yet applied.
    int pendingExtractions() const { return m_pending; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void startExtraction();
    void rebuild();
    void refreshRow(std::size_t row);
    void refreshFooter();

    struct RowWidgets {
        TextLabel* status = nullptr;
        QComboBox* action = nullptr;
    };

    ColorPickerStore& m_store;
    Services m_services;
    std::optional<QString> m_imagePath;
    ImportSheetState m_state;
    bool m_shown = false;
    int m_generation = 0;
    int m_pending = 0;
    QWidget* m_body = nullptr;
    QPlainTextEdit* m_textEdit = nullptr;
    QPushButton* m_find = nullptr;
    QPushButton* m_import = nullptr;
    std::vector<RowWidgets> m_rowWidgets;
};

} // namespace vantrel
