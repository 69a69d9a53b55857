#pragma once

#include <QPointF>

namespace vantrel {

// The cursor itself: where it is drawn, whether mouse movement drives it and
// whether it shows. Hiding works from a background app only where the
// system lets it (`canHideInBackground`).
class CursorControl {
public:
    virtual ~CursorControl() = default;
    // Moves the cursor (global coordinates) without an event. Any thread.
    virtual void warp(QPointF global) = 0;
    // Ties mouse movement to the cursor again after a warp. Any thread.
    virtual void associateMouse() = 0;
    // Main thread. Hide and show nest as the system counts them.
    virtual void hide() = 0;
    virtual void show() = 0;
    virtual bool isHidden() const = 0;
    virtual bool canHideInBackground() const = 0;
};

} // namespace vantrel
