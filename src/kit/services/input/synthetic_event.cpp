#include "kit/services/input/synthetic_event.h"

#include "platform/input/event_taps.h"

namespace vantrel {

void postSyntheticEvent(EventTaps& taps, PlatformEvent event) {
    event.sourceUserData = kSyntheticEventMarker;
    taps.postEvent(event);
}

} // namespace vantrel
