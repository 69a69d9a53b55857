#pragma once

#include "kit/base/main_loop.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>

namespace vantrel {

class Pasteboard;

// Turns the pasteboard's change count into change reports: polls it twice a
// second while running and remembers the counts of the app's own writes.
// Main thread.
class PasteboardWatcher {
public:
    static constexpr double kPollInterval = 0.5;
    static constexpr double kRecheckDelay = 0.05;
    static constexpr std::size_t kOwnWriteMemory = 20;

    PasteboardWatcher(MainLoop& loop, Pasteboard& pasteboard);

    std::function<void(std::int64_t)> onChange;

    void start();
    void stop();
    bool isRunning() const { return m_timer.isActive(); }
    void poll();
    void recheckSoon();
    void noteOwnWrite(std::int64_t count);
    bool isOwnWrite(std::int64_t count) const { return m_ownWrites.contains(count); }

    std::int64_t lastSeen = 0;

private:
    MainLoop& m_loop;
    Pasteboard& m_pasteboard;
    ScopedTimer m_timer;
    ScopedTimer m_recheck;
    std::set<std::int64_t> m_ownWrites;
};

} // namespace vantrel
