#pragma once

#include "platform/input/event_taps.h"

#include <QString>
#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace vantrel {

enum class DisplayMediaKey { brightnessUp, brightnessDown, volumeUp, volumeDown, mute };

// Lets tools take over the brightness, volume and mute keys. Handlers are
// asked in ascending order; the first that takes a key consumes it so macOS
// does not act on it too. The tap exists only while a handler is registered.
// One per app; main thread only.
class MediaKeyTap {
public:
    // The key and whether the press is an automatic repeat; true when taken.
    using Handle = std::function<bool(DisplayMediaKey, bool)>;

    explicit MediaKeyTap(EventTaps& taps);
    ~MediaKeyTap();
    MediaKeyTap(const MediaKeyTap&) = delete;
    MediaKeyTap& operator=(const MediaKeyTap&) = delete;

    // Replaces the owner's entry (no handle: removes it), then starts or
    // stops the tap. False when the system refused the tap; the handler stays
    // registered so a later call tries again.
    bool setHandler(const QString& id, int order, std::optional<Handle> handle);

    bool isRunning() const { return m_tap.has_value(); }
    const std::set<int>& swallowedKeys() const { return m_swallowedKeys; }
    std::vector<QString> handlerIDs() const;

    // True when the event is to be consumed.
    bool handleEvent(EventType type, const PlatformEvent& event);

private:
    struct Entry {
        QString id;
        int order;
        Handle handle;
    };
    bool start();
    void stop();
    bool askHandlers(DisplayMediaKey key, bool isRepeat, int identifier);

    EventTaps& m_taps;
    std::vector<Entry> m_handlers;
    std::optional<TapId> m_tap;
    std::set<int> m_swallowedKeys;
};

} // namespace vantrel
