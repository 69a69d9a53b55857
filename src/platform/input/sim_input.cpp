#include "platform/input/sim_input.h"

#include "kit/base/json.h"
#include "platform/platform.h"
#include "platform/sim/sim_mac.h"

namespace vantrel {

namespace {

QPointF startOf(const SimInputState& state, const std::function<QRectF()>& primaryBounds) {
    if (state.pointer) return *state.pointer;
    return primaryBounds ? primaryBounds().center() : QPointF();
}

} // namespace

SimInput::SimInput(MainLoop& loop, const SimInputState& state, const SystemPermissions* permissions,
                   std::function<QRectF()> primaryBounds)
    : m_hotKeys(loop, state), m_taps(&m_hotKeys), m_layouts(loop, state.inputSource),
      m_pointer(loop, m_taps, startOf(state, primaryBounds), [primaryBounds] {
          return primaryBounds ? primaryBounds().height() : 0.0;
      }) {
    m_taps.setSecureInput(state.secureInput);
    m_taps.setInputMonitoringAllowed(state.inputMonitoring);
    m_taps.setAccessibilityAllowed(state.accessibility);
    m_taps.setPermissions(permissions);
}

SimInputState SimInput::stateOf(const SimMac& mac) {
    SimInputState state = SimInputState::fromJson(mac.section("input"));
    const auto& permissions = mac.section("permissions");
    QString grant;
    if (json::read(permissions, "inputMonitoring", grant)) state.inputMonitoring = grant == QStringLiteral("allowed");
    if (json::read(permissions, "accessibility", grant)) state.accessibility = grant == QStringLiteral("allowed");
    return state;
}

void SimInput::fill(Platform& platform) {
    platform.eventTaps = &m_taps;
    platform.hotKeys = &m_hotKeys;
    platform.keyboardLayouts = &m_layouts;
    platform.pointer = &m_pointer;
    platform.cursor = &m_cursor;
}

} // namespace vantrel
