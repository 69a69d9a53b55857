#pragma once

#include "tools/color_picker/model/copy_template.h"

#include <QWidget>
#include <functional>

namespace vantrel {

class ColorPickerStore;
struct ColorPickerSettings;

// A template row's detail: the template filled in for the editor's colour, with no name.
QString formatRowPreview(const ColorPickerSettings& settings, const CopyTemplate& format, const ColorValue& color);
// "Delete": the template goes, then its favourite; the copy format and app rules keep naming it.
void deleteFormat(ColorPickerStore& store, const QUuid& id);
// Confirmed "Reset to Examples": the example templates, and no favourite of a template that was there.
void resetFormatsToExamples(ColorPickerStore& store);
// What "Add Format" opens the editor with.
CopyTemplate newFormat();

struct YourFormatsActions {
    // Opens the template editor for a template.
    std::function<void(const CopyTemplate&)> edit;
    // The reset confirmation; true when "Reset to Examples" was chosen.
    std::function<bool()> confirmReset;
};

// "Your Formats": each copy template with its preview, Edit and Delete; Add Format and Reset to Examples.
QWidget* makeYourFormatsBlock(ColorPickerStore& store, YourFormatsActions actions);

} // namespace vantrel
