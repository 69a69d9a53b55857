#pragma once

#include "platform/system/workspace_notices.h"

#include <map>
#include <nlohmann/json_fwd.hpp>

namespace vantrel {

// The simulated Mac's workspace: Reduce Motion from the scenario's
// "accessibility" section ("reduceMotion": bool); tests change it and switch Spaces.
class SimWorkspaceNotices final : public WorkspaceNotices {
public:
    explicit SimWorkspaceNotices(bool reduceMotion = false) : m_reduceMotion(reduceMotion) {}
    static bool reduceMotionOf(const nlohmann::json& accessibilitySection);

    bool reduceMotion() const override { return m_reduceMotion; }
    bool voiceOverRunning() const override { return m_voiceOver; }
    // The "accessibility" section's "voiceOver": bool.
    static bool voiceOverOf(const nlohmann::json& accessibilitySection);
    void setVoiceOverRunning(bool on) { m_voiceOver = on; }
    WorkspaceObserverToken observe(Notice notice, std::function<void()> handler) override;
    void removeObserver(WorkspaceObserverToken token) override;

    // Test controls: each posts its notice (a Reduce Motion write always does, like the system).
    void setReduceMotion(bool on);
    void switchSpace();
    std::size_t observerCount() const { return m_observers.size(); }

private:
    void post(Notice notice);

    bool m_reduceMotion;
    bool m_voiceOver = false;
    WorkspaceObserverToken m_next = 1;
    std::map<WorkspaceObserverToken, std::pair<Notice, std::function<void()>>> m_observers;
};

} // namespace vantrel
