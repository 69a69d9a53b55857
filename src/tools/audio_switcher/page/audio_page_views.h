#pragma once

// What the Audio Control store hands out of its views: the page, the compact
// panel, the mixer's editor, volume bar and problem row.

#include "tools/audio_switcher/store/audio_switcher_store.h"

#include "kit/ui/view_environment.h"

class QWidget;

namespace vantrel {

class Alerts;

// The page root for the main window (the shared page state keeps its section under `defaults`).
// `alerts` asks about a setup that can be applied only in part while the panel is closed.
QWidget* makeAudioPage(AudioSwitcherStore& store, const ViewEnvironment& environment, QWidget* parent = nullptr,
                       Alerts* alerts = nullptr);
// The compact panel of the menu-bar item.
QWidget* makeAudioPanel(AudioSwitcherStore& store, QWidget* parent = nullptr);
// The mixer's editor for one app.
QWidget* makeAudioAppEditor(AudioSwitcherStore& store, const MixerApp& app, QWidget* parent = nullptr);
QWidget* makeAudioVolumeBar(AudioSwitcherStore& store, const MixerApp& app, bool muted, QWidget* parent = nullptr);
QWidget* makeAudioProblemRow(AudioSwitcherStore& store, const AppAudioProblem& problem, QWidget* parent = nullptr);

} // namespace vantrel
