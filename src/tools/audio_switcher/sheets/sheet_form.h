#pragma once

// Pieces both editor sheets are made of: a titled row of a grouped form and
// the row of buttons at the sheet's foot.

#include <QDialog>

class QBoxLayout;
class QHBoxLayout;

namespace vantrel {

class KitButton;

// A form row: the title at the leading edge, the control after it.
QWidget* sheetFormRow(const QString& title, QWidget* control, QWidget* parent = nullptr);

// Marks every layout from `widget` up to its window for a new pass, so the sheet
// takes its new size at once rather than one layout pass per level later.
void relayoutUpwards(QWidget* widget);

// Presents a sheet over `over` (window-modal, deleted once closed).
void presentSheet(QDialog* sheet);

// "Cancel" (Escape) and the confirming button (Return, only while enabled),
// padded 20 points left and right and 16 below; `leading` goes before the space.
struct SheetButtons {
    QHBoxLayout* row;
    KitButton* cancel;
    KitButton* confirm;
};
SheetButtons makeSheetButtons(QDialog* sheet, const QString& confirmTitle, QWidget* leading = nullptr);

} // namespace vantrel
