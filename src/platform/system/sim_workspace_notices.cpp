#include "platform/system/sim_workspace_notices.h"

#include "kit/base/json.h"

#include <vector>

namespace vantrel {

bool SimWorkspaceNotices::reduceMotionOf(const nlohmann::json& section) {
    bool on = false;
    json::read(section, "reduceMotion", on);
    return on;
}

bool SimWorkspaceNotices::voiceOverOf(const nlohmann::json& section) {
    bool on = false;
    json::read(section, "voiceOver", on);
    return on;
}

WorkspaceObserverToken SimWorkspaceNotices::observe(Notice notice, std::function<void()> handler) {
    const WorkspaceObserverToken token = m_next++;
    m_observers[token] = {notice, std::move(handler)};
    return token;
}

void SimWorkspaceNotices::removeObserver(WorkspaceObserverToken token) { m_observers.erase(token); }

void SimWorkspaceNotices::setReduceMotion(bool on) {
    m_reduceMotion = on;
    post(Notice::displayOptionsChanged);
}

void SimWorkspaceNotices::switchSpace() { post(Notice::activeSpaceChanged); }

void SimWorkspaceNotices::post(Notice notice) {
    // An observer may remove itself or others while being told.
    std::vector<WorkspaceObserverToken> due;
    for (const auto& [token, entry] : m_observers)
        if (entry.first == notice) due.push_back(token);
    for (WorkspaceObserverToken token : due) {
        auto it = m_observers.find(token);
        if (it == m_observers.end()) continue;
        auto handler = it->second.second;
        handler();
    }
}

} // namespace vantrel
