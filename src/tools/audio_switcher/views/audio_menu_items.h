#pragma once

// Audio Control's section of the app menu: output and microphone pickers,
// the app sound menu, Mute All Microphones, sound setups and the switcher.

#include "model/seam/menu_entry.h"

#include <vector>

namespace vantrel {

class AudioStatusItem;
class AudioSwitcherStore;

// Empty while the tool is off or before the first snapshot.
std::vector<MenuEntry> audioMenuItems(AudioSwitcherStore& store, AudioStatusItem* statusItem);

// The key a stored combo shows beside a menu entry: only with a menu key, and
// only the command, shift, option and control bits.
std::optional<KeyCombo> menuShortcut(const std::optional<KeyCombo>& combo);

} // namespace vantrel
