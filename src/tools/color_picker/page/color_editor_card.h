#pragma once

#include "tools/color_picker/model/color_history.h"
#include "tools/color_picker/model/color_value.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QLineEdit;
class QMimeData;
class QVBoxLayout;

namespace vantrel {

class ColorPickerStore;
class ColorSliders;
class UndoManager;
class UserDefaults;
struct FormatChoice;

// Where the editor's colour came from, in one sentence.
QString originText(const ColorOrigin& origin, const ColorValue& color);

// The editor's typed text read: the colour to take, and the message under the field.
struct EditorInput {
    std::optional<MappedColor> parsed;
    std::optional<QString> problem;
};
EditorInput readEditorInput(const QString& input);

// The editor swatch's drag item: the colour's exact CSS text.
QMimeData* editorSwatchDragData(const ColorValue& color);

// Copies the colour in a format (the settings' format when none) as every copy of the card does.
void copyInFormat(ColorPickerStore& store, const ColorValue& color, const std::optional<FormatChoice>& format);

// The colour the tool works on: large swatch, name, origin, its text in the chosen format, the
// value field, the sliders, the actions and every format.
class ColorEditorCard final : public QWidget {
    Q_OBJECT
public:
    ColorEditorCard(ColorPickerStore& store, UndoManager* undo, UserDefaults* defaults,
                    std::function<std::optional<QString>()> readClipboard, QWidget* parent = nullptr);

    // Return in the value field.
    void commitInput();
    void pasteInput();
    void setInput(const QString& text);
    void setShowsAllFormats(bool shows);
    QLineEdit* field() const { return m_field; }
    // The open panel of "Pick from Image": a picture's path, or none when cancelled.
    void setChooseImage(std::function<std::optional<QString>()> choose) { m_chooseImage = std::move(choose); }
    // "Pick from Image": the chosen picture is left on the store for the page, which opens it.
    void pickFromImage();

private:
    void rebuild();

    ColorPickerStore& m_store;
    UndoManager* m_undo;
    UserDefaults* m_defaults;
    std::function<std::optional<QString>()> m_readClipboard;
    std::function<std::optional<QString>()> m_chooseImage;
    QVBoxLayout* m_layout;
    QWidget* m_body = nullptr;
    QLineEdit* m_field = nullptr;
    // Kept across rebuilds: it remembers the hue of greys and must not vanish under a drag.
    ColorSliders* m_sliders = nullptr;
    QString m_input;
    std::optional<QString> m_problem;
    bool m_showsAllFormats = false;
    bool m_pending = false;
    ColorValue m_lastColor;
};

} // namespace vantrel
