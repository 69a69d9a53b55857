#pragma once

#include "platform/displays/display_server.h"

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

namespace vantrel {

// The text of the multi-pick bar for a count and a palette name.
QString multiPickBarText(int count, const QString& paletteName);

// The bar at the bottom of the screen during a multi-pick: the count and palette, "Undo Last
// Pick" and "Done". Never takes the keyboard, so keys keep going to the pick; a click acts at
// once. Stays on the screen it was made for.
class MultiPickBar final : public QWidget {
    Q_OBJECT
public:
    // `primaryHeight` turns the screen's y-up frame into window coordinates.
    MultiPickBar(const Screen& screen, double primaryHeight);

    void update(int count, const QString& paletteName);
    void undo();
    void done();

    std::function<void()> onUndo;
    std::function<void()> onDone;

    QLabel* label() const { return m_label; }
    QPushButton* undoButton() const { return m_undo; }
    QPushButton* doneButton() const { return m_done; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void place();

    Screen m_screen;
    double m_primaryHeight;
    QLabel* m_label = nullptr;
    QPushButton* m_undo = nullptr;
    QPushButton* m_done = nullptr;
};

} // namespace vantrel
