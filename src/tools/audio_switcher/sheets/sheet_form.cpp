#include "tools/audio_switcher/sheets/sheet_form.h"

#include "kit/ui/widgets.h"

#include <QHBoxLayout>

namespace vantrel {

QWidget* sheetFormRow(const QString& title, QWidget* control, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(12);
    auto* label = new TextLabel(title, TextStyle::body, Tone::primary, row);
    h->addWidget(label);
    if (control) {
        control->setParent(row);
        h->addWidget(control, 1);
    }
    return row;
}

void relayoutUpwards(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (w->layout()) w->layout()->invalidate();
}

void presentSheet(QDialog* sheet) {
    sheet->setWindowModality(sheet->parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

SheetButtons makeSheetButtons(QDialog* sheet, const QString& confirmTitle, QWidget* leading) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(20, 0, 20, 16);
    if (leading) row->addWidget(leading);
    row->addStretch(1);
    auto* cancel = new KitButton(QStringLiteral("Cancel"), ButtonStyle::standard, sheet);
    cancel->setObjectName(QStringLiteral("cancel"));
    // Return belongs to the confirming button even while Cancel has focus; Escape rejects the dialog.
    cancel->setAutoDefault(false);
    QObject::connect(cancel, &QPushButton::clicked, sheet, &QDialog::reject);
    auto* confirm = new KitButton(confirmTitle, ButtonStyle::prominent, sheet);
    confirm->setObjectName(QStringLiteral("confirm"));
    confirm->setDefault(true);
    row->addWidget(cancel);
    row->addWidget(confirm);
    return {row, cancel, confirm};
}

} // namespace vantrel
