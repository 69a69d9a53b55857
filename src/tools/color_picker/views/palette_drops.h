#pragma once

#include <QStringList>
#include <QUuid>
#include <optional>

namespace vantrel {

class ColorPickerStore;
class UndoManager;

// "swatch:<PALETTE>:<SWATCH>", both ids upper case: what a dragged swatch carries.
QString swatchDragText(const QUuid& palette, const QUuid& swatch);

// Every drop onto a palette goes here: a swatch of another palette is copied, one of this palette
// moved in front of `target` (the end without one), any colour text added. One undo step per
// item that changes something; true when at least one item was taken.
bool acceptPaletteDrop(const QStringList& items, const QUuid& palette, const std::optional<QUuid>& target,
                       ColorPickerStore& store, UndoManager* undo);

} // namespace vantrel

#include <QWidget>
#include <functional>

namespace vantrel {

// A widget that takes dropped text (one item per line) and hands it on; nothing is highlighted meanwhile.
class TextDropTarget : public QWidget {
    Q_OBJECT
public:
    using Handler = std::function<bool(const QStringList& items)>;
    explicit TextDropTarget(Handler handler, QWidget* parent = nullptr);
    bool drop(const QStringList& items) { return m_handler && m_handler(items); }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    Handler m_handler;
};

// The items of a text drop: one per line, blank lines left out.
QStringList droppedTexts(const QString& text);

} // namespace vantrel
