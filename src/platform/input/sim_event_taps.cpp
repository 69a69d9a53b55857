#include "platform/input/sim_event_taps.h"

#include "platform/input/sim_hot_key_service.h"
#include "platform/permissions/system_permissions.h"
#include "platform/input/tap_run_loop.h"

#include <chrono>
#include <future>
#include <thread>
#include <unistd.h>

namespace vantrel {

SimEventTaps::SimEventTaps(SimHotKeyService* hotKeys)
    : m_hotKeys(hotKeys), m_entries(std::make_shared<const EntryList>()) {}

SimEventTaps::~SimEventTaps() {
    for (const auto& entry : *snapshot()) entry->valid = false;
}

std::shared_ptr<const SimEventTaps::EntryList> SimEventTaps::snapshot() const {
    std::lock_guard lock(m_mutex);
    return m_entries;
}

std::shared_ptr<SimEventTaps::Entry> SimEventTaps::find(TapId tap) const {
    for (const auto& entry : *snapshot())
        if (entry->id == tap) return entry;
    return nullptr;
}

std::optional<TapId> SimEventTaps::createTap(TapSpec setup) {
    if (!setup.callback) return std::nullopt;
    bool inputMonitoring = m_inputMonitoring;
    bool accessibility = m_accessibility;
    if (const SystemPermissions* permissions = m_permissions.load()) {
        inputMonitoring = permissions->preflightListenEvent();
        accessibility = permissions->isAccessibilityTrusted();
    }
    const bool allowed = setup.listenOnly ? (inputMonitoring || accessibility) : accessibility;
    if (!allowed) return std::nullopt;
    auto entry = std::make_shared<Entry>();
    entry->setup = std::move(setup);
    std::lock_guard lock(m_mutex);
    entry->id = m_nextId++;
    auto list = std::make_shared<EntryList>(*m_entries);
    if (entry->setup.placement == TapPlacement::Head) list->insert(list->begin(), entry);
    else list->push_back(entry);
    m_entries = std::move(list);
    return entry->id;
}

void SimEventTaps::setTapEnabled(TapId tap, bool enabled) {
    if (auto entry = find(tap)) entry->enabled = enabled;
}

bool SimEventTaps::isTapEnabled(TapId tap) const {
    auto entry = find(tap);
    return entry && entry->enabled;
}

void SimEventTaps::removeTap(TapId tap) {
    std::lock_guard lock(m_mutex);
    auto list = std::make_shared<EntryList>();
    for (const auto& entry : *m_entries) {
        if (entry->id == tap) entry->valid = false;
        else list->push_back(entry);
    }
    m_entries = std::move(list);
}

std::size_t SimEventTaps::tapCount() const { return snapshot()->size(); }

void SimEventTaps::setDeliverySink(std::function<void(const PlatformEvent&)> sink) {
    std::lock_guard lock(m_mutex);
    m_sink = sink ? std::make_shared<const std::function<void(const PlatformEvent&)>>(std::move(sink)) : nullptr;
}

void SimEventTaps::setMonitorSink(std::function<void(const PlatformEvent&)> sink) {
    std::lock_guard lock(m_mutex);
    m_monitorSink = sink ? std::make_shared<const std::function<void(const PlatformEvent&)>>(std::move(sink)) : nullptr;
}

std::optional<PlatformEvent> SimEventTaps::call(const std::shared_ptr<Entry>& entry, EventType type,
                                                const PlatformEvent& event) {
    TapRunLoop* runLoop = entry->setup.runLoop;
    if (entry->setup.listenOnly) {
        if (runLoop && !runLoop->isCurrent()) {
            runLoop->post([entry, type, event] {
                if (entry->valid) entry->setup.callback(type, event);
            });
        } else {
            entry->setup.callback(type, event);
        }
        return event;
    }
    if (runLoop && !runLoop->isCurrent()) {
        auto answer = std::make_shared<std::promise<std::optional<PlatformEvent>>>();
        auto future = answer->get_future();
        const bool queued = runLoop->post([entry, type, event, answer] {
            answer->set_value(entry->valid ? entry->setup.callback(type, event) : std::optional(event));
        });
        if (!queued) return event;
        // The answer usually comes within microseconds: spin briefly before sleeping on it.
        for (int spin = 0; spin < 4000 && future.wait_for(std::chrono::seconds(0)) != std::future_status::ready; ++spin)
            std::this_thread::yield();
        try {
            return future.get();
        } catch (const std::future_error&) {
            // The tap's thread ended before answering: the event goes on unchanged.
            return event;
        }
    }
    return entry->setup.callback(type, event);
}

namespace {

int buttonBit(EventType type, std::int64_t button) {
    switch (type) {
    case EventType::LeftMouseDown:
    case EventType::LeftMouseUp: return 0;
    case EventType::RightMouseDown:
    case EventType::RightMouseUp: return 1;
    case EventType::OtherMouseDown:
    case EventType::OtherMouseUp: return button >= 2 && button < 32 ? int(button) : -1;
    default: return -1;
    }
}

} // namespace

std::optional<PlatformEvent> SimEventTaps::inject(const PlatformEvent& input) {
    PlatformEvent event = input;
    // The hardware state changes whatever the taps make of the event.
    if (input.sourcePid == 0) {
        const int bit = buttonBit(input.type, input.buttonNumber);
        const bool down = input.type == EventType::LeftMouseDown || input.type == EventType::RightMouseDown ||
                          input.type == EventType::OtherMouseDown;
        if (bit >= 0) {
            if (down) m_buttons |= 1u << bit;
            else m_buttons &= ~(1u << bit);
        }
        if (input.type == EventType::FlagsChanged) m_flags = input.flags;
    }
    const EventMask bit = eventMaskBit(event.type);
    const bool isKey = event.type == EventType::KeyDown || event.type == EventType::KeyUp;
    const bool hidden = isKey && m_secureInput;
    const auto entries = snapshot();
    for (const auto& entry : *entries) {
        if (!entry->valid || !entry->enabled || !(entry->setup.mask & bit) || hidden) continue;
        auto result = call(entry, event.type, event);
        if (!entry->setup.listenOnly) {
            if (!result) return std::nullopt;
            event = *result;
        }
    }
    if (m_hotKeys && (event.type == EventType::KeyDown || event.type == EventType::KeyUp) &&
        m_hotKeys->routeKeyEvent(event))
        return std::nullopt;
    ++m_delivered;
    std::shared_ptr<const std::function<void(const PlatformEvent&)>> sink;
    std::shared_ptr<const std::function<void(const PlatformEvent&)>> monitors;
    {
        std::lock_guard lock(m_mutex);
        sink = m_sink;
        monitors = m_monitorSink;
    }
    if (monitors) (*monitors)(event);
    if (sink) (*sink)(event);
    return event;
}

void SimEventTaps::drainTapThreads() {
    for (const auto& entry : *snapshot()) {
        TapRunLoop* runLoop = entry->setup.runLoop;
        if (!runLoop || runLoop->isCurrent()) continue;
        // Owned by the queued work: a loop stopped meanwhile breaks the promise instead of hanging.
        auto done = std::make_shared<std::promise<void>>();
        auto future = done->get_future();
        if (!runLoop->post([done] { done->set_value(); })) continue;
        try {
            future.get();
        } catch (const std::future_error&) {
        }
    }
}

void SimEventTaps::postEvent(const PlatformEvent& event) {
    // Posted events carry the poster's process id, so watchers can tell them from the user's.
    PlatformEvent posted = event;
    posted.sourcePid = ::getpid();
    std::shared_ptr<const std::function<void(const PlatformEvent&)>> sink;
    {
        std::lock_guard lock(m_mutex);
        m_posted.push_back(posted);
        sink = m_postedSink;
    }
    if (sink) (*sink)(posted);
    inject(posted);
}

std::vector<PlatformEvent> SimEventTaps::postedEvents() const {
    std::lock_guard lock(m_mutex);
    return m_posted;
}

void SimEventTaps::clearPostedEvents() {
    std::lock_guard lock(m_mutex);
    m_posted.clear();
}

void SimEventTaps::setPostedSink(std::function<void(const PlatformEvent&)> sink) {
    std::lock_guard lock(m_mutex);
    m_postedSink = sink ? std::make_shared<const std::function<void(const PlatformEvent&)>>(std::move(sink)) : nullptr;
}

void SimEventTaps::disableTapBySystem(TapId tap, EventType reason) {
    auto entry = find(tap);
    if (!entry) return;
    entry->enabled = false;
    PlatformEvent notice;
    notice.type = reason;
    call(entry, reason, notice);
}

} // namespace vantrel
