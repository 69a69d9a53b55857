#include "tools/gestures/gestures.h"

#include "kit/services/touch/trackpad_monitor.h"
#include "model/seam/tool_seam.h"
#include "platform/platform.h"
#include "tools/gestures/gestures_page.h"
#include "tools/gestures/gestures_store.h"
#include "tools/audio_switcher/audio_switcher.h"

#include <QPointer>

namespace vantrel {

std::unique_ptr<QObject> joinGestures(ToolSeam& seam) {
    const ToolContext& context = seam.context();
    if (!context.trackpads || !context.platform || !context.loop) return nullptr;
    // Audio Control joins later and may be off: asked at each gesture.
    QPointer<ToolSeam> weakSeam(&seam);
    TrackpadGesturesStore::AudioHooks audio;
    audio.nudgeAppVolume = [weakSeam](double by) {
        const AudioControlSource* a = weakSeam ? weakSeam->find<AudioControlSource>() : nullptr;
        return a && a->nudgeFrontAppVolume && a->nudgeFrontAppVolume(by);
    };
    audio.cycleOutput = [weakSeam](int by) {
        const AudioControlSource* a = weakSeam ? weakSeam->find<AudioControlSource>() : nullptr;
        if (a && a->cycleOutput) a->cycleOutput(by);
    };
    auto store = std::make_unique<TrackpadGesturesStore>(*context.platform, *context.loop, *context.trackpads, std::move(audio));
    TrackpadGesturesStore* s = store.get();
    ToolHooks hooks;
    hooks.isOn = [s] { return s->settings().isOn; };
    hooks.setOn = [s](bool on) { s->setOn(on); };
    seam.join(ToolID::gestures, std::move(hooks), s);
    UserDefaults* defaults = context.platform->defaults;
    seam.setPage(ToolID::gestures, [s, defaults] { return makeGesturesPage(*s, defaults); });
    TrackpadGesturesMenuSource menu;
    menu.isOn = [s] { return s->settings().isOn; };
    menu.backlightEdge = [s] { return s->settings().backlightEdge; };
    menu.haptics = [s] { return int(s->settings().haptics); };
    menu.setOn = [s](bool on) { s->setOn(on); };
    menu.setBacklightEdge = [s](bool on) {
        auto settings = s->settings();
        settings.backlightEdge = on;
        s->setSettings(settings);
    };
    menu.setHaptics = [s](int strength) {
        if (strength < 0 || strength > int(HapticStrength::strong)) return;
        auto settings = s->settings();
        settings.haptics = HapticStrength(strength);
        s->setSettings(settings);
    };
    seam.provide(ToolID::gestures, std::move(menu));
    return store;
}

} // namespace vantrel
