#pragma once

#include "platform/input/cursor_control.h"

#include <atomic>
#include <functional>

namespace vantrel {

class SimPointerMonitor;

// The simulated Mac's cursor: warps move the simulated pointer, hide and show
// are counted and reported to a sink (the effects log).
class SimCursorControl final : public CursorControl {
public:
    explicit SimCursorControl(SimPointerMonitor& pointer) : m_pointer(pointer) {}

    void warp(QPointF global) override;
    void associateMouse() override { ++m_associations; }
    void hide() override;
    void show() override;
    bool isHidden() const override { return m_hideCount > 0; }
    bool canHideInBackground() const override { return m_background; }

    void setCanHideInBackground(bool can) { m_background = can; }
    // Called with the new state each time the cursor's visibility changes.
    void setVisibilitySink(std::function<void(bool hidden)> sink) { m_sink = std::move(sink); }
    int warps() const { return m_warps; }
    int associations() const { return m_associations; }

private:
    SimPointerMonitor& m_pointer;
    std::atomic<int> m_warps{0};
    std::atomic<int> m_associations{0};
    int m_hideCount = 0;
    bool m_background = true;
    std::function<void(bool)> m_sink;
};

} // namespace vantrel
