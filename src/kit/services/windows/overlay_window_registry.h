#pragma once

#include <cstdint>
#include <mutex>
#include <set>

namespace vantrel {

// The window numbers of the app's own screen overlays (spotlight, keystrokes,
// dimming shades), which screen captures leave out. One per process; capture
// work reads it from background threads, so every access takes the lock.
class OverlayWindowRegistry {
public:
    static OverlayWindowRegistry& shared();

    // Numbers of 0 (a window not on screen) are ignored.
    void insert(std::uint64_t window);
    void remove(std::uint64_t window);
    std::set<std::uint64_t> copy() const;

private:
    mutable std::mutex m_mutex;
    std::set<std::uint64_t> m_windows;
};

} // namespace vantrel
