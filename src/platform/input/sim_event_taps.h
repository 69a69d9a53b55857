#pragma once

#include "platform/input/event_taps.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace vantrel {

class SimHotKeyService;
class SystemPermissions;

// The session's event pipeline on the simulated Mac. Tests inject key, flag,
// mouse, scroll and media-key events; each passes the enabled taps in order
// (head-placed taps first), then the hot keys, then reaches the front app.
//
// A tap without a run loop of its own runs on the main run loop: events are
// injected on the main thread and such taps are called right there. A tap
// with its own run loop gets the event on that thread: a listen-only tap is
// handed a copy and never waited for; an active tap is waited for.
class SimEventTaps final : public EventTaps {
public:
    explicit SimEventTaps(SimHotKeyService* hotKeys = nullptr);
    ~SimEventTaps() override;

    std::optional<TapId> createTap(TapSpec setup) override;
    void setTapEnabled(TapId tap, bool enabled) override;
    bool isTapEnabled(TapId tap) const override;
    void removeTap(TapId tap) override;
    void postEvent(const PlatformEvent& event) override;
    bool isSecureInputEnabled() const override { return m_secureInput.load(); }
    unsigned pressedMouseButtons() const override { return m_buttons.load(); }
    std::uint64_t currentModifierFlags() const override { return m_flags.load(); }
    bool canCreateEvents() const override { return m_canCreateEvents.load(); }

    // Sends one event from the hardware through the pipeline. Returns the
    // event as it reached the front app, or nothing when a tap or a hot key
    // took it.
    std::optional<PlatformEvent> inject(const PlatformEvent& event);

    // When set, tap creation asks the privacy permissions instead of the flags below.
    void setPermissions(const SystemPermissions* permissions) { m_permissions = permissions; }

    // Test controls.
    void setInputMonitoringAllowed(bool allowed) { m_inputMonitoring = allowed; }
    void setAccessibilityAllowed(bool allowed) { m_accessibility = allowed; }
    void setSecureInput(bool on) { m_secureInput = on; }
    // The system disables a tap (a callback took too long, or user input) and tells it so.
    void disableTapBySystem(TapId tap, EventType reason);
    // Receives every event that reaches the front app (called on the injecting thread).
    void setDeliverySink(std::function<void(const PlatformEvent&)> sink);
    // Receives every event that reaches an app, beside the delivery sink: the
    // pointer's global monitors watch here.
    void setMonitorSink(std::function<void(const PlatformEvent&)> sink);
    // The combined session state follows the injected events; tests may set it.
    void setPressedMouseButtons(unsigned buttons) { m_buttons = buttons; }
    void setModifierFlags(std::uint64_t flags) { m_flags = flags; }
    void setCanCreateEvents(bool can) { m_canCreateEvents = can; }
    // Every event the app posted, in order, with all its fields.
    std::vector<PlatformEvent> postedEvents() const;
    void clearPostedEvents();
    // Also told of every posted event (on the posting thread).
    void setPostedSink(std::function<void(const PlatformEvent&)> sink);
    std::uint64_t deliveredCount() const { return m_delivered.load(); }
    // Waits until every tap thread has handled the events handed to it so far.
    void drainTapThreads();
    std::size_t tapCount() const;

private:
    struct Entry {
        TapId id = 0;
        TapSpec setup;
        std::atomic<bool> enabled{true};
        std::atomic<bool> valid{true};
    };
    using EntryList = std::vector<std::shared_ptr<Entry>>;

    std::shared_ptr<const EntryList> snapshot() const;
    std::shared_ptr<Entry> find(TapId tap) const;
    static std::optional<PlatformEvent> call(const std::shared_ptr<Entry>& entry, EventType type,
                                             const PlatformEvent& event);

    SimHotKeyService* m_hotKeys;
    std::atomic<const SystemPermissions*> m_permissions{nullptr};
    mutable std::mutex m_mutex;
    std::shared_ptr<const EntryList> m_entries;
    TapId m_nextId = 1;
    std::atomic<bool> m_inputMonitoring{true};
    std::atomic<bool> m_accessibility{true};
    std::atomic<bool> m_secureInput{false};
    std::atomic<std::uint64_t> m_delivered{0};
    std::shared_ptr<const std::function<void(const PlatformEvent&)>> m_sink;
    std::shared_ptr<const std::function<void(const PlatformEvent&)>> m_monitorSink;
    std::shared_ptr<const std::function<void(const PlatformEvent&)>> m_postedSink;
    std::vector<PlatformEvent> m_posted;
    std::atomic<unsigned> m_buttons{0};
    std::atomic<std::uint64_t> m_flags{0};
    std::atomic<bool> m_canCreateEvents{true};
};

} // namespace vantrel
