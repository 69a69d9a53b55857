#include "tools/clipboard_history/engine/pasteboard_watcher.h"

#include "platform/pasteboard/pasteboard.h"

namespace vantrel {

PasteboardWatcher::PasteboardWatcher(MainLoop& loop, Pasteboard& pasteboard)
    : lastSeen(pasteboard.changeCount()), m_loop(loop), m_pasteboard(pasteboard) {}

void PasteboardWatcher::start() {
    if (m_timer.isActive()) return;
    // Content that arrived while stopped is never reported.
    lastSeen = m_pasteboard.changeCount();
    m_timer.every(m_loop, kPollInterval, [this] { poll(); });
}

void PasteboardWatcher::stop() {
    m_timer.reset();
    m_recheck.reset();
}

void PasteboardWatcher::poll() {
    const std::int64_t count = m_pasteboard.changeCount();
    if (count == lastSeen) return;
    lastSeen = count;
    if (onChange) onChange(count);
}

void PasteboardWatcher::recheckSoon() {
    m_recheck.after(m_loop, kRecheckDelay, [this] {
        lastSeen = m_pasteboard.changeCount();
        if (onChange) onChange(lastSeen);
    });
}

void PasteboardWatcher::noteOwnWrite(std::int64_t count) {
    m_ownWrites.insert(count);
    // The oldest count goes first: own writes only grow.
    while (m_ownWrites.size() > kOwnWriteMemory) m_ownWrites.erase(m_ownWrites.begin());
}

} // namespace vantrel
