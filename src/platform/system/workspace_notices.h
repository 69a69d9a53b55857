#pragma once

#include <cstdint>
#include <functional>

namespace vantrel {

using WorkspaceObserverToken = std::uint64_t;

// What the desktop tells apps about the workspace: the user's Reduce Motion
// accessibility setting and a switch to another Space (virtual desktop).
class WorkspaceNotices {
public:
    enum class Notice { displayOptionsChanged, activeSpaceChanged };

    virtual ~WorkspaceNotices() = default;
    virtual bool reduceMotion() const = 0;
    // Whether translucent windows are composited over others. Without it a
    // translucent full-screen overlay would paint the screen black.
    virtual bool drawsTranslucentWindows() const { return true; }
    // Whether the screen reader (VoiceOver) runs now.
    virtual bool voiceOverRunning() const { return false; }
    // Calls `handler` on the main thread each time the notice is posted. Main thread only.
    virtual WorkspaceObserverToken observe(Notice notice, std::function<void()> handler) = 0;
    // Unknown or removed tokens are ignored.
    virtual void removeObserver(WorkspaceObserverToken token) = 0;
};

} // namespace vantrel
