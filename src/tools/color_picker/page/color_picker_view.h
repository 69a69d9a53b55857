#pragma once

#include "kit/ui/view_environment.h"
#include "tools/color_picker/picking/color_picker_settings.h"
#include "tools/color_picker/picking/color_picker_store.h"
#include "tools/color_picker/views/palettes_section.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>

class QVBoxLayout;

namespace vantrel {

class AppLookup;
class ColorImportSheet;
class ImagePickSheet;
class TemplateEditorSheet;
struct CopyTemplate;
class KeyboardLayouts;
class PageTabMemory;
class ShortcutRegistry;
class ToolPage;
class UndoManager;
class UserDefaults;

// The header's status: "Off", "On", or "On · " and the pick shortcut while it is registered.
QString colorPickerStatus(const ColorPickerSettings& settings, const std::map<ColorShortcut, QString>& problems);
ColorPickerSection storedSection(const UserDefaults* defaults);
void storeSection(UserDefaults* defaults, ColorPickerSection section);

// Carries out a section request left on the store: the store field is emptied, the section stored
// and the Colours tab selected. Returns the section shown, when there was a request.
std::optional<ColorPickerSection> takeSectionRequest(ColorPickerStore& store, UserDefaults* defaults,
                                                     PageTabMemory* tabs);

struct ColorPickerPageServices {
    ViewEnvironment environment;
    UndoManager* undo = nullptr;
    UserDefaults* defaults = nullptr;
    std::function<std::optional<QString>()> readClipboard;
    // Asks for Screen Recording (or opens its settings).
    std::function<void()> requestScreenRecording;
    // The clear confirmation of the history section; none: the standard dialog.
    std::function<bool(QWidget* parent, int count)> confirmClearHistory;
    // The shortcut recorders' keyboard and the app-wide clash check.
    const KeyboardLayouts* layouts = nullptr;
    const ShortcutRegistry* owners = nullptr;
    // App rules: names and icons, and the app chooser (bundle identifiers; empty when cancelled).
    const AppLookup* apps = nullptr;
    std::function<QStringList()> chooseApps;
    // Your Formats: the reset confirmation; none: the standard dialog.
    std::function<bool(QWidget* parent)> confirmResetFormats;
    // Open panels, a path or none when cancelled: a picture for "Pick from Image", a file to import colours from.
    std::function<std::optional<QString>()> chooseImage;
    std::function<std::optional<QString>()> chooseImportFile;
    // The clipboard's text for the import sheet.
    std::function<std::optional<QString>()> readImportText;
    // Runs the import sheet's colour extraction off the main thread; none: the shared thread pool.
    std::function<void(std::function<void()>)> runInBackground;
    // The palettes section's sheets and delete confirmation; the export sheet when none is given.
    PalettesSectionServices palettes;
};

// The Color Picker page: header, tabs, notices, the editor card and the chosen section.
class ColorPickerView final : public QWidget {
    Q_OBJECT
public:
    ColorPickerView(ColorPickerStore& store, ColorPickerPageServices services, QWidget* parent = nullptr);
    ToolPage* page() const { return m_page; }
    ColorPickerSection section() const;
    void setSection(ColorPickerSection section);
    // The import sheet over `over` (this page when none), reading a picture file when given.
    ColorImportSheet* openImportSheet(const std::optional<QString>& imagePath, QWidget* over = nullptr);
    // The template editor for a template; "Add Format" passes a new one.
    TemplateEditorSheet* editFormat(const CopyTemplate& format);
    // The image pick sheet of the last picture handed to the page, while it is open.
    ImagePickSheet* imagePickSheet() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void takeRequests();
    QWidget* sectionView();
    PalettesSectionServices palettesServices() const;

    ColorPickerStore& m_store;
    ColorPickerPageServices m_services;
    UserDefaults* m_defaults;
    QVBoxLayout* m_layout;
    ToolPage* m_page = nullptr;
    QWidget* m_editor = nullptr;
    QWidget* m_settingsBlocks = nullptr;
    bool m_pending = false;
    std::optional<ColorPickerSection> m_lastRequest;
    QPointer<ImagePickSheet> m_imagePick;
};

} // namespace vantrel
