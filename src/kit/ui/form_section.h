#pragma once

// A section of a grouped form: an optional header view, rows in a rounded box,
// and an optional footer note.

#include "kit/ui/widgets.h"

class QVBoxLayout;

namespace vantrel {

class FormSection : public QWidget {
    Q_OBJECT
public:
    explicit FormSection(QWidget* header = nullptr, QWidget* parent = nullptr);
    void addRow(QWidget* row);
    void setFooter(const QString& text);
    TextLabel* footerLabel() const { return m_footer; }
    RoundedSurface* box() const { return m_box; }

private:
    QVBoxLayout* m_layout;
    RoundedSurface* m_box;
    QVBoxLayout* m_rows;
    TextLabel* m_footer = nullptr;
    int m_rowCount = 0;
};

// A form's column of sections.
class GroupedForm : public QWidget {
    Q_OBJECT
public:
    explicit GroupedForm(QWidget* parent = nullptr);
    void addSection(FormSection* section);

private:
    QVBoxLayout* m_layout;
};

} // namespace vantrel
