#include "platform/input/sim_cursor_control.h"

#include "platform/input/sim_pointer_monitor.h"

namespace vantrel {

void SimCursorControl::warp(QPointF global) {
    ++m_warps;
    m_pointer.warp(global);
}

void SimCursorControl::hide() {
    // A background app hides nothing where the system does not allow it.
    if (!m_background) return;
    if (m_hideCount++ == 0 && m_sink) m_sink(true);
}

void SimCursorControl::show() {
    if (m_hideCount == 0) return;
    if (--m_hideCount == 0 && m_sink) m_sink(false);
}

} // namespace vantrel
