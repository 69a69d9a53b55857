#pragma once

#include "platform/input/platform_event.h"

#include <cstdint>

namespace vantrel {

class EventTaps;

// Written into the source-user-data field of every keyboard and mouse event
// the app posts, so the app's own filtering taps can skip them.
inline constexpr std::int64_t kSyntheticEventMarker = 0x56544E4C4B4559; // "VTNLKEY"

inline bool isSyntheticEvent(const PlatformEvent& event) { return event.sourceUserData == kSyntheticEventMarker; }

// Posts an event as the app, carrying the marker.
void postSyntheticEvent(EventTaps& taps, PlatformEvent event);

} // namespace vantrel
