#include "tools/audio_switcher/page/audio_page_views.h"

#include "tools/audio_switcher/controls/app_controls.h"
#include "tools/audio_switcher/editor/mixer_app_editor.h"
#include "tools/audio_switcher/page/audio_switcher_view.h"
#include "tools/audio_switcher/panel/audio_panel.h"

namespace vantrel {

QWidget* makeAudioPage(AudioSwitcherStore& store, const ViewEnvironment& environment, QWidget* parent, Alerts* alerts) {
    auto* view = new AudioSwitcherView(store, environment, nullptr, parent);
    view->setAlerts(alerts);
    return view;
}

QWidget* makeAudioVolumeBar(AudioSwitcherStore& store, const MixerApp& app, bool muted, QWidget* parent) {
    QPointer<AudioSwitcherStore> weak(&store);
    const QString id = app.id;
    return new VolumeBar(store, app.id, app.settings.volume, muted, false,
                         [weak, id](float v) {
                             if (weak) weak->setVolume(v, id);
                         },
                         parent);
}

QWidget* makeAudioProblemRow(AudioSwitcherStore& store, const AppAudioProblem& problem, QWidget* parent) {
    return new AppAudioProblemRow(store, problem, false, std::nullopt, parent);
}

} // namespace vantrel
