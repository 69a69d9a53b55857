#pragma once

#include "tools/color_picker/model/copy_template.h"

#include <QDialog>
#include <QStringList>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace vantrel {

class ColorPickerStore;
struct ColorPickerSettings;

// The preview of a template body for a colour, named "Brand Blue", under the settings' format options.
QString templatePreview(const ColorPickerSettings& settings, const QString& body, const ColorValue& color);
// The settings with the template saved: a blank name becomes "Format"; an existing template keeps its place.
ColorPickerSettings withSavedTemplate(ColorPickerSettings settings, const CopyTemplate& original, const QString& name,
                                      const QString& body);

// Writes or changes one copy template, with its problems or a live preview.
class TemplateEditorSheet final : public QDialog {
    Q_OBJECT
public:
    TemplateEditorSheet(ColorPickerStore& store, CopyTemplate original, QWidget* parent = nullptr);

    bool isExisting() const;
    QString name() const;
    QString body() const;
    void setName(const QString& name);
    void setBody(const QString& body);
    QStringList problems() const;
    // A grid button: the placeholder goes at the end, wherever the cursor is.
    void insertPlaceholder(const QString& key);
    void save();

private:
    void refresh();

    ColorPickerStore& m_store;
    CopyTemplate m_template;
    QLineEdit* m_name = nullptr;
    QPlainTextEdit* m_body = nullptr;
    QWidget* m_feedback = nullptr;
    QVBoxLayout* m_feedbackLayout = nullptr;
    QPushButton* m_save = nullptr;
};

} // namespace vantrel
