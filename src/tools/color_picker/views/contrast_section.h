#pragma once

#include "tools/color_picker/model/color_value.h"

#include <QString>
#include <QWidget>
#include <map>
#include <optional>

class QVBoxLayout;

namespace vantrel {

class ColorPickerStore;

// Committing a slot's typed text: the new colour, or the message under the slot.
struct SlotCommit {
    std::optional<ColorValue> color;
    std::optional<QString> problem;
};
SlotCommit commitSlotEntry(const QString& input);

// The contrast checker: the three colour slots, the preview, the WCAG 2 and APCA readings and the fix card.
class ContrastSection final : public QWidget {
    Q_OBJECT
public:
    explicit ContrastSection(ColorPickerStore& store, QWidget* parent = nullptr);

    struct SlotState {
        QString input;
        std::optional<QString> problem;
        std::optional<ColorValue> shownColor; // the colour `input` was last filled from
    };
    // Commits the slot's typed text (Return).
    void commitSlot(const QString& title, const QString& input);

private:
    void rebuild();
    QWidget* slot(const QString& title, const ColorValue& color, std::function<void(const ColorValue&)> write);
    QWidget* slotsCard();
    QWidget* preview();
    QWidget* wcagCard();
    QWidget* apcaCard();
    QWidget* fixCard();

    ColorPickerStore& m_store;
    QVBoxLayout* m_layout;
    QWidget* m_body = nullptr;
    std::map<QString, SlotState> m_slots;
    bool m_pending = false;
    QString m_focused; // the slot whose field had the keyboard
};

} // namespace vantrel
